// Choosing output phases from a minimised double-phase cover: the product of
// the alternatives of every output gives the largest set of primes that one
// phase per output lets go, and the primes that remain decide the phases.
#include <cstdio>
#include <initializer_list>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

// Recursion depth of opo_recur; the outermost product keeps only the
// largest sets.
int level = 0;

// The cubes of T that hold any of the given parts.
void remove_cubes_holding(set_t select, const set_family_t* T, const unsigned int* parts) {
    for (int k = 0; k < T->count; k++)
        if (!setp_disjoint(sf_set(T, k), parts))
            set_remove(select, k);
}

} // namespace

set_family_t* opo_leaf(set_family_t* T, const unsigned int* select, int out1, int out2) {
    int first = cube.var_first_part[cube.output_var];
    set_family_t* A = sf_new(2, T->count);
    for (int out : {out1, out2}) {
        set_t s = set_copy(sf_set(A, A->count++), select);
        for (int k = 0; k < T->count; k++)
            if (is_in_set(sf_set(T, k), first + out))
                set_remove(s, k);
    }
    return A;
}

set_family_t* opo_recur(set_family_t* T, set_family_t* D, const unsigned int* select, int offset,
                        int first, int last) {
    level++;
    set_family_t* result;
    if (first == last) {
        result = opo_leaf(T, select, first, first + offset);
    } else {
        /* both halves, then every combination of their alternatives */
        int middle = (first + last) / 2;
        set_family_t* left = opo_recur(T, D, select, offset, first, middle);
        set_family_t* right = opo_recur(T, D, select, offset, middle + 1, last);
        result = unate_intersect(left, right, level == 1);
        if (trace) {
            printf("# OPO[%d]: %4d = %4d x %4d, time = %s\n", level - 1, result->count, left->count,
                   right->count, util_print_time(util_cpu_time()));
            fflush(stdout);
        }
        sf_free(left);
        sf_free(right);
    }
    level--;
    return result;
}

set_family_t* opo(set_t phase, set_family_t* T, set_family_t* D, set_family_t* R,
                  int first_output) {
    int out_first = cube.var_first_part[cube.output_var];

    /* the primes of outputs already decided stay */
    set_t select = set_fill(set_new(T->count), T->count);
    set_t decided = new_cube();
    for (int i = 0; i < first_output; i++)
        set_insert(decided, out_first + i);
    remove_cubes_holding(select, T, decided);
    free_cube(decided);

    /* the primes one phase per output lets go */
    int offset = (cube.var_size[cube.output_var] - first_output) / 2;
    set_family_t* alternatives =
        offset > 0 ? opo_recur(T, D, select, offset, first_output, first_output + offset - 1)
                   : sf_new(0, T->count); // no output left to choose for
    set_family_t* T1 = new_cover(T->count);
    for (int k = 0; k < T->count; k++)
        if (alternatives->count == 0 || !is_in_set(sf_set(alternatives, 0), k))
            sf_addset(T1, sf_set(T, k));
    sf_free(alternatives);
    set_free(select);

    /* what T covers and T1 does not */
    set_family_t* C = complement(cube1list(T1));
    set_t not_covered = new_cube();
    set_t x = new_cube();
    for (int i = 0; i < T->count; i++)
        for (int j = 0; j < C->count; j++)
            if (cdist0(sf_set(T, i), sf_set(C, j)))
                set_or(not_covered, not_covered, set_and(x, sf_set(T, i), sf_set(C, j)));

    /* an output whose positive copy lost primes takes the negative phase */
    for (int i = first_output; i < first_output + offset; i++) {
        if (!is_in_set(not_covered, out_first + i))
            continue;
        if (is_in_set(not_covered, out_first + i + offset))
            fatal("error in output phase assignment");
        set_remove(phase, out_first + i);
    }

    free_cube(not_covered);
    free_cube(x);
    sf_free(T);
    sf_free(C);
    return T1;
}
