// Mixed-radix combinations: every vector of digits below the given counts,
// digit 0 counting fastest, optionally only the monotone ones.
#include "genlib/genlib.h"
#include "util/util.h"

gl_gen_combination_t* gl_init_gen_combination(const int* counts, int n) {
    gl_gen_combination_t* gen = ALLOC(gl_gen_combination_t, 1);
    gen->n = n;
    gen->radices = ALLOC(int, n > 0 ? n : 1);
    gen->digits = ALLOC(int, n > 0 ? n : 1);
    for (int i = 0; i < n; i++) {
        gen->radices[i] = counts[i];
        gen->digits[i] = 0;
    }
    /* the first step yields all zeros */
    if (n > 0)
        gen->digits[0] = -1;
    return gen;
}

int gl_next_combination(gl_gen_combination_t* gen, int* digits_out) {
    /* nothing to count: no digits or a digit without values */
    if (gen->n == 0)
        return 0;
    for (int i = 0; i < gen->n; i++)
        if (gen->radices[i] <= 0)
            return 0;

    /* one step with carries; past the last vector it stays there */
    int i = 0;
    while (i < gen->n && ++gen->digits[i] >= gen->radices[i]) {
        gen->digits[i] = 0;
        i++;
    }
    if (i == gen->n) {
        for (int j = 0; j < gen->n; j++)
            gen->digits[j] = gen->radices[j] - 1;
        return 0;
    }
    for (int j = 0; j < gen->n; j++)
        digits_out[j] = gen->digits[j];
    return 1;
}

namespace {

// The next vector whose neighbouring digits all stand in `order`, from
// digit 0 on.
template <typename Order>
int next_ordered_combination(gl_gen_combination_t* gen, int* digits_out, Order order) {
    while (gl_next_combination(gen, digits_out)) {
        int i = 1;
        while (i < gen->n && order(digits_out[i - 1], digits_out[i]))
            i++;
        if (i >= gen->n)
            return 1;
    }
    return 0;
}

} // namespace

int gl_next_nondecreasing_combination(gl_gen_combination_t* gen, int* digits_out) {
    return next_ordered_combination(gen, digits_out, [](int a, int b) { return a <= b; });
}

int gl_next_nonincreasing_combination(gl_gen_combination_t* gen, int* digits_out) {
    return next_ordered_combination(gen, digits_out, [](int a, int b) { return a >= b; });
}

void gl_free_gen_combination(gl_gen_combination_t* gen) {
    if (!gen)
        return;
    FREE(gen->radices);
    FREE(gen->digits);
    FREE(gen);
}
