// The column count of a cube list, which chooses the splitting variable, and
// the two splitting cubes of the unate recursive paradigm.
#include <cstdio>
#include <cstring>

#include "espresso/espresso.h"

void massive_count(const cubelist_t T) {
    const unsigned int *cof = T[0], *full = cube.full_cube;
    int* part_zero = cdata.part_zero_count;

    /* parts absent from each cube */
    memset(part_zero, 0, sizeof(int) * cube.num_parts);
    int words = set_word_count(full);
    for (set_t* pp = T + 2; *pp; pp++) {
        const unsigned int* p = *pp;
        for (int w = 1; w <= words; w++)
            for (unsigned int absent = full[w] & ~(p[w] | cof[w]); absent; absent &= absent - 1)
                part_zero[(w - 1) * 32 + __builtin_ctz(absent)]++;
    }

    /* per-variable counts and the best splitting variable */
    int best = -1, best_active = 0, best_zero = 0, best_balance = 32000;
    cdata.active_vars = cdata.unate_vars = 0;
    for (int v = 0; v < cube.num_vars; v++) {
        int active, zero, balance;
        if (v < cube.num_binary_vars) {
            int z0 = part_zero[2 * v], z1 = part_zero[2 * v + 1];
            active = (z0 > 0) + (z1 > 0);
            zero = z0 + z1;
            balance = z0 > z1 ? z0 : z1;
        } else {
            active = zero = 0;
            for (int i = cube.var_first_part[v]; i <= cube.var_last_part[v]; i++) {
                zero += part_zero[i];
                active += part_zero[i] > 0;
            }
            balance = active;
        }
        cdata.var_zero_count[v] = zero;
        cdata.var_active_parts[v] = active;
        cdata.var_is_unate[v] = active == 1;
        cdata.active_vars += active > 0;
        cdata.unate_vars += active == 1;

        /* more active parts, then more zeros, then the more even split */
        bool better = active > best_active ||
                      (active == best_active &&
                       (zero > best_zero || (zero == best_zero && balance < best_balance)));
        if (active > 0 && better) {
            best = v;
            best_active = active;
            best_zero = zero;
            best_balance = balance;
        }
    }
    cdata.split_var = best;
}

int binate_split_select(const cubelist_t T, set_t cl, set_t cr, int debug_flag) {
    int b = cdata.split_var;
    const unsigned int* cof = T[0];

    /* every other variable full, b empty */
    set_diff(cl, cube.full_cube, cube.var_parts[b]);
    set_diff(cr, cube.full_cube, cube.var_parts[b]);

    /* the first half of b's parts absent from the cofactor go left, the rest right */
    int first = cube.var_first_part[b], last = cube.var_last_part[b];
    int absent = 0;
    for (int i = first; i <= last; i++)
        absent += !is_in_set(cof, i);
    int left = absent / 2;
    for (int i = first, k = 0; i <= last; i++) {
        if (is_in_set(cof, i))
            continue;
        set_insert(k++ < left ? cl : cr, i);
    }

    if (debug & debug_flag) {
        printf("BINATE_SPLIT_SELECT: split against %d\n", b);
        if (verbose_debug)
            printf("cl=%s\ncr=%s\n", pc1(cl), pc2(cr));
    }
    return b;
}
