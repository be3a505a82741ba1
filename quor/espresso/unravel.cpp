// Unravelling: splitting cubes into one cube per combination of the values
// they hold in a range of variables.
#include <climits>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

// More cubes than this from one cube end the process.
constexpr long long largest_expansion = 1000000;

int parts_in(const unsigned int* p, int var) {
    int count = 0;
    for (int i = cube.var_first_part[var]; i <= cube.var_last_part[var]; i++)
        count += is_in_set(p, i);
    return count;
}

// The number of cubes p splits into.
long long expansion_of(const unsigned int* p, int start, int end) {
    long long expansion = 1;
    for (int var = start; var <= end; var++) {
        int parts = parts_in(p, var);
        if (parts < 2)
            continue;
        expansion *= parts;
        if (expansion > largest_expansion)
            fatal("unreasonable expansion in unravel");
    }
    return expansion;
}

// Appends the split cubes of p to R (which has room for them).
void split_cube(set_family_t* R, const unsigned int* p, int start, int end, int expansion,
                const unsigned int* base_mask) {
    /* the base: p outside the range and in the variables it does not split */
    set_t base = set_and(new_cube(), p, base_mask);
    for (int var = start; var <= end; var++)
        if (parts_in(p, var) < 2)
            for (int i = cube.var_first_part[var]; i <= cube.var_last_part[var]; i++)
                if (is_in_set(p, i))
                    set_insert(base, i);
    int first = R->count;
    for (int n = 0; n < expansion; n++)
        set_copy(sf_set(R, R->count++), base); // base has a clear header
    free_cube(base);

    /* the split variables, the first changing slowest */
    int block = expansion;
    for (int var = start; var <= end; var++) {
        int parts = parts_in(p, var);
        if (parts < 2)
            continue;
        int run = block / parts;
        int k = 0;
        for (int i = cube.var_first_part[var]; i <= cube.var_last_part[var]; i++) {
            if (!is_in_set(p, i))
                continue;
            for (int n = 0; n < expansion; n++)
                if (n % block >= k * run && n % block < (k + 1) * run)
                    set_insert(sf_set(R, first + n), i);
            k++;
        }
        block = run;
    }
}

} // namespace

set_family_t* unravel_range(set_family_t* B, int start, int end) {
    /* the parts outside the range */
    set_t base_mask = set_copy(new_cube(), cube.empty_cube);
    for (int var = 0; var < cube.num_vars; var++)
        if (var < start || var > end)
            set_or(base_mask, base_mask, cube.var_parts[var]);

    /* the exact size of the result */
    long long total = 0;
    for (int i = 0; i < B->count; i++)
        total += expansion_of(sf_set(B, i), start, end);
    if (total > INT_MAX / (words_for_size(cube.num_parts) + 1))
        fatal("unreasonable expansion in unravel");

    set_family_t* R = new_cover((int)total);
    for (int i = 0; i < B->count; i++) {
        const unsigned int* p = sf_set(B, i);
        split_cube(R, p, start, end, (int)expansion_of(p, start, end), base_mask);
    }
    free_cube(base_mask);
    sf_free(B);
    return R;
}

set_family_t* unravel(set_family_t* B, int start) {
    return unravel_range(B, start, cube.num_vars - 1);
}
