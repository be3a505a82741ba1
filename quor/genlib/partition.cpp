// Integer partitions into two or more parts, fewest parts first and, for the
// same number of parts, larger leading parts first.
#include "genlib/genlib.h"
#include "util/util.h"

namespace {

// The first partition of total into k parts: (total-k+1, 1, ..., 1).
bool first_of_parts(int* parts, int k, int total) {
    if (k > total)
        return false;
    parts[0] = total - k + 1;
    for (int i = 1; i < k; i++)
        parts[i] = 1;
    return true;
}

// The next partition of total into k parts: the rightmost part that can
// shrink by one does, and the parts after it are refilled as large as
// possible.
bool next_of_parts(int* parts, int k, int total) {
    int prefix = 0;
    for (int i = 0; i < k - 1; i++)
        prefix += parts[i];
    for (int i = k - 2; i >= 0; i--) {
        prefix -= parts[i];
        int value = parts[i] - 1;
        int rest = total - prefix - value;
        int slots = k - 1 - i;
        if (value < 1 || rest < slots || rest > slots * value)
            continue;
        parts[i] = value;
        for (int j = i + 1; j < k; j++) {
            int left = k - 1 - j;
            parts[j] = value < rest - left ? value : rest - left;
            rest -= parts[j];
        }
        return true;
    }
    return false;
}

// The next partition of gen->sum, or false when they are over.
bool step(gl_gen_partition_t* gen) {
    if (gen->count == 0) {
        gen->count = 2;
        return first_of_parts(gen->parts, 2, gen->sum);
    }
    if (next_of_parts(gen->parts, gen->count, gen->sum))
        return true;
    gen->count++;
    return first_of_parts(gen->parts, gen->count, gen->sum);
}

void hand_out(const gl_gen_partition_t* gen, int* parts_out, int* count_out) {
    for (int i = 0; i < gen->n; i++)
        parts_out[i] = i < gen->count ? gen->parts[i] : 0;
    *count_out = gen->count;
}

} // namespace

gl_gen_partition_t* gl_init_gen_partition(int n) {
    gl_gen_partition_t* gen = ALLOC(gl_gen_partition_t, 1);
    gen->n = n;
    gen->parts = ALLOC(int, n > 0 ? n : 1);
    gen->count = 0;
    gen->sum = 0;
    return gen;
}

int gl_next_partition(gl_gen_partition_t* gen, int* parts_out, int* count_out) {
    gen->sum = gen->n;
    if (gen->count > gen->n || !step(gen)) {
        gen->count = gen->n + 1;
        return 0;
    }
    hand_out(gen, parts_out, count_out);
    return 1;
}

int gl_next_partition_less_than(gl_gen_partition_t* gen, int* parts_out, int* count_out) {
    if (gen->sum == 0)
        gen->sum = 2;
    while (gen->sum <= gen->n) {
        if (gen->count <= gen->sum && step(gen)) {
            hand_out(gen, parts_out, count_out);
            return 1;
        }
        /* the next total */
        gen->sum++;
        gen->count = 0;
    }
    return 0;
}

void gl_free_gen_partition(gl_gen_partition_t* gen) {
    if (!gen)
        return;
    FREE(gen->parts);
    FREE(gen);
}
