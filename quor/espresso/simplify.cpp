// Single-pass simplification of a cube list by the unate recursive
// paradigm, alone and together with the complement.
#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"

namespace {

int simplify_level = 0;
int simp_comp_level = 0;

// Every cube of F ANDed with mask.
void restrict_cover(set_family_t* F, const unsigned int* mask) {
    for (int i = 0; i < F->count; i++) {
        set_t p = sf_set(F, i);
        set_and(p, p, mask);
    }
}

// The cases decided without splitting; T is then consumed and *F set.
bool simplify_special_cases(cubelist_t T, set_family_t** F) {
    set_t cof = T[0];

    /* no cube: nothing */
    if (T[2] == nullptr) {
        free_cubelist(T);
        *F = new_cover(1);
        return true;
    }

    /* one cube: itself */
    if (T[3] == nullptr) {
        *F = cover_of_union(cof, T[2]);
        free_cubelist(T);
        return true;
    }

    /* a full row: everything */
    if (has_full_row(T)) {
        free_cubelist(T);
        *F = full_cover();
        return true;
    }

    /* a column of zeros: simplify with it cofactored away, then restrict */
    set_t span = column_span(T, cube.scratch[0]);
    if (!setp_equal(span, cube.full_cube)) {
        set_t saved_span = set_save(span);
        add_missing_parts(T, saved_span);
        *F = simplify(T);
        restrict_cover(*F, saved_span);
        set_free(saved_span);
        return true;
    }

    massive_count(T);

    /* one active variable with every part covered: a tautology */
    if (cdata.active_vars == 1) {
        free_cubelist(T);
        *F = full_cover();
        return true;
    }

    /* a unate cover: single-cube containment is enough */
    if (cdata.unate_vars == cdata.active_vars) {
        *F = sf_contain(cubeunlist(T));
        free_cubelist(T);
        return true;
    }
    return false;
}

// The cases of simp_comp decided without splitting.
bool simp_comp_special_cases(cubelist_t T, set_family_t** S, set_family_t** C) {
    set_t cof = T[0];

    /* no cube */
    if (T[2] == nullptr) {
        free_cubelist(T);
        *S = new_cover(1);
        *C = full_cover();
        return true;
    }

    /* one cube */
    if (T[3] == nullptr) {
        set_or(cof, cof, T[2]);
        *S = cover_of_union(cof, cof);
        *C = compl_cube(cof);
        free_cubelist(T);
        return true;
    }

    /* a full row */
    if (has_full_row(T)) {
        free_cubelist(T);
        *S = full_cover();
        *C = new_cover(1);
        return true;
    }

    /* a column of zeros */
    set_t span = column_span(T, cube.scratch[0]);
    if (!setp_equal(span, cube.full_cube)) {
        set_t saved_span = set_save(span);
        add_missing_parts(T, saved_span);
        simp_comp(T, S, C);
        restrict_cover(*S, saved_span);
        *C = sf_append(*C, compl_cube(saved_span));
        set_free(saved_span);
        return true;
    }

    massive_count(T);

    /* a tautology */
    if (cdata.active_vars == 1) {
        free_cubelist(T);
        *S = full_cover();
        *C = new_cover(1);
        return true;
    }

    /* a unate cover */
    if (cdata.unate_vars == cdata.active_vars) {
        *S = sf_contain(cubeunlist(T));
        set_family_t* A = unate_compl(map_cover_to_unate(T));
        *C = map_unate_to_cover(A);
        sf_free(A);
        free_cubelist(T);
        return true;
    }
    return false;
}

} // namespace

set_family_t* simplify(cubelist_t T) {
    if (debug & COMPL_DEBUG)
        debug_print(T, "SIMPLIFY", simplify_level++);

    set_family_t* F;
    if (!simplify_special_cases(T, &F)) {
        /* split, simplify both halves, merge; never more cubes than given */
        set_t cl = new_cube(), cr = new_cube();
        int b = binate_split_select(T, cl, cr, COMPL_DEBUG);
        set_family_t* L = simplify(scofactor(T, cl, b));
        set_family_t* R = simplify(scofactor(T, cr, b));
        F = compl_merge(T, L, R, cl, cr, b, 0);
        if (F->count > cubelist_count(T)) {
            sf_free(F);
            F = cubeunlist(T);
        }
        free_cube(cl);
        free_cube(cr);
        free_cubelist(T);
    }

    if (debug & COMPL_DEBUG)
        debug1_print(F, "exit SIMPLIFY", --simplify_level);
    return F;
}

void simp_comp(cubelist_t T, set_family_t** S, set_family_t** C) {
    if (debug & COMPL_DEBUG)
        debug_print(T, "SIMPCOMP", simp_comp_level++);

    if (!simp_comp_special_cases(T, S, C)) {
        /* split, both results of both halves, merge each */
        set_t cl = new_cube(), cr = new_cube();
        int b = binate_split_select(T, cl, cr, COMPL_DEBUG);
        set_family_t *S_left, *C_left, *S_right, *C_right;
        simp_comp(scofactor(T, cl, b), &S_left, &C_left);
        simp_comp(scofactor(T, cr, b), &S_right, &C_right);
        *S = compl_merge(T, S_left, S_right, cl, cr, b, 0);
        *C = compl_merge(T, C_left, C_right, cl, cr, b, 0);
        if ((*S)->count > cubelist_count(T)) {
            sf_free(*S);
            *S = cubeunlist(T);
        }
        free_cube(cl);
        free_cube(cr);
        free_cubelist(T);
    }

    if (debug & COMPL_DEBUG) {
        debug1_print(*S, "exit SIMPCOMP (new)", --simp_comp_level);
        debug1_print(*C, "exit SIMPCOMP (compl)", simp_comp_level);
    }
}
