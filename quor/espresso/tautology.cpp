// Tautology of a cube list by the unate recursive paradigm, and containment
// of a cube in a cover through the tautology of its cofactor.
#include <cstdio>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"

int unate_reduction(cubelist_t T) {
    const unsigned int* cof = T[0];
    set_t span = set_copy(cube.scratch[0], cube.empty_cube);
    for (int v = 0; v < cube.num_vars; v++)
        if (cdata.var_is_unate[v])
            set_or(span, span, cube.var_parts[v]);

    set_t with_cof = cube.scratch[1];
    set_t* kept = T + 2;
    for (set_t* p = T + 2; *p; p++)
        if (setp_implies(span, set_or(with_cof, *p, cof)))
            *kept++ = *p;
    *kept++ = nullptr;
    cubelist_set_end(T, kept);
    return cubelist_count(T);
}

namespace {

int taut_level = 0;

enum class Answer { no, yes, split };

// The cases decided without splitting; T is then consumed.
Answer taut_special_cases(cubelist_t T) {
    /* a full row */
    if (has_full_row(T)) {
        free_cubelist(T);
        return Answer::yes;
    }

    for (;;) {
        /* a column of zeros leaves a minterm uncovered */
        if (!setp_equal(column_span(T, cube.scratch[0]), cube.full_cube)) {
            free_cubelist(T);
            return Answer::no;
        }

        massive_count(T);

        /* a unate cover without a full row */
        if (cdata.unate_vars == cdata.active_vars) {
            free_cubelist(T);
            return Answer::no;
        }

        /* one active variable whose parts are all covered */
        if (cdata.active_vars == 1) {
            free_cubelist(T);
            return Answer::yes;
        }

        if (cdata.unate_vars == 0)
            return Answer::split;
        int unate_count = cdata.unate_vars;
        int left = unate_reduction(T);
        if (debug & TAUT_DEBUG)
            printf("UNATE_REDUCTION: %d unate variables, reduced to %d\n", unate_count, left);
    }
}

// Splits T on its best binate variable; T is consumed.
int taut_split(cubelist_t T) {
    /* cubes in separate components of variables */
    int count = cubelist_count(T);
    if (cdata.var_zero_count[cdata.split_var] < count / 2) {
        cubelist_t A, B;
        if (cubelist_partition(T, &A, &B, debug & TAUT_DEBUG)) {
            free_cubelist(T);
            if (tautology(A)) {
                free_cubelist(B);
                return 1;
            }
            return tautology(B);
        }
    }

    /* both halves of the split must be tautologies */
    set_t cl = new_cube(), cr = new_cube();
    int b = binate_split_select(T, cl, cr, TAUT_DEBUG);
    int result = tautology(scofactor(T, cl, b)) && tautology(scofactor(T, cr, b));
    free_cubelist(T);
    free_cube(cl);
    free_cube(cr);
    return result;
}

} // namespace

int tautology(cubelist_t T) {
    if (debug & TAUT_DEBUG)
        debug_print(T, "TAUTOLOGY", taut_level++);

    int result;
    switch (taut_special_cases(T)) {
    case Answer::no:
        result = 0;
        break;
    case Answer::yes:
        result = 1;
        break;
    default:
        result = taut_split(T);
        break;
    }

    if (debug & TAUT_DEBUG)
        printf("exit TAUTOLOGY[%d]: %s\n", --taut_level, result ? "TRUE" : "FALSE");
    return result;
}

int cube_is_covered(const cubelist_t T, const unsigned int* c) { return tautology(cofactor(T, c)); }
