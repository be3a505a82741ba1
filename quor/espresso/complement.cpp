// Complement of a cube list by the unate recursive paradigm, and the
// complement of a single cube.
#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

int compl_level = 0;

} // namespace

int compl_special_cases(cubelist_t T, set_family_t** Tbar, int budget, const char* no_column) {
    set_t cof = T[0];

    /* no cube: everything */
    if (T[2] == nullptr) {
        free_cubelist(T);
        *Tbar = full_cover();
        return 1;
    }

    /* one cube: De Morgan */
    if (T[3] == nullptr) {
        set_or(cof, cof, T[2]);
        *Tbar = compl_cube(cof);
        free_cubelist(T);
        return 1;
    }

    /* a full row: nothing */
    if (has_full_row(T)) {
        free_cubelist(T);
        *Tbar = new_cover(1);
        return 1;
    }

    /* a column of zeros: its literal, plus the complement with it cofactored away */
    set_t span = column_span(T, cube.scratch[0]);
    if (!setp_equal(span, cube.full_cube)) {
        set_family_t* C = compl_cube(span);
        add_missing_parts(T, span);
        *Tbar = sf_append(complement(T), C);
        return 1;
    }

    massive_count(T);

    /* one active variable with every part covered: a tautology */
    if (cdata.active_vars == 1) {
        free_cubelist(T);
        *Tbar = new_cover(1);
        return 1;
    }

    /* a unate cover: through the unate complement of its literal matrix */
    if (cdata.unate_vars == cdata.active_vars) {
        set_family_t* A = map_cover_to_unate(T);
        free_cubelist(T);
        A = unate_compl_within(A, budget, no_column);
        *Tbar = map_unate_to_cover(A);
        sf_free(A);
        return 1;
    }
    return 0;
}

set_family_t* complement(cubelist_t T) {
    MMbuilding building("the complement of a cover");
    if (debug & COMPL_DEBUG)
        debug_print(T, "COMPLEMENT", compl_level++);

    set_family_t* Tbar;
    if (!compl_special_cases(T, &Tbar, UNATE_NO_BUDGET, unate_no_column_message)) {
        /* split, complement both halves, merge */
        set_t cl = new_cube(), cr = new_cube();
        int b = binate_split_select(T, cl, cr, COMPL_DEBUG);
        set_family_t* L = complement(scofactor(T, cl, b));
        set_family_t* R = complement(scofactor(T, cr, b));
        long long cubes = cubelist_count(T);
        int lifting = (long long)L->count * R->count > (long long)(L->count + R->count) * cubes;
        Tbar = compl_merge(T, L, R, cl, cr, b, lifting);
        free_cube(cl);
        free_cube(cr);
        free_cubelist(T);
    }

    if (debug & COMPL_DEBUG)
        debug1_print(Tbar, "exit COMPLEMENT", --compl_level);
    return Tbar;
}

set_family_t* compl_cube(const unsigned int* c) {
    set_family_t* R = new_cover(cube.num_vars);
    set_t literal = cube.scratch[7];
    const unsigned int* full = cube.full_cube;
    for (int v = 0; v < cube.num_vars; v++) {
        const unsigned int* mask = cube.var_parts[v];
        int first = cube.var_first_word[v], last = cube.var_last_word[v];
        bool is_full = true;
        for (int w = first; w <= last && is_full; w++)
            is_full = (c[w] & mask[w]) == mask[w];
        if (is_full)
            continue;

        /* full elsewhere; in v exactly the parts c lacks */
        set_copy(literal, full);
        for (int w = first; w <= last; w++)
            literal[w] = (full[w] & ~mask[w]) | (mask[w] & ~c[w]);
        sf_addset(R, literal);
    }
    return R;
}
