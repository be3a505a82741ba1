// Irredundant cover: the split of a cover into relatively essential, totally
// and partially redundant cubes, the covering table of the partially
// redundant ones, and the choice of the cubes to keep.
#include <cstdio>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "mincov/mincov.h"
#include "sparse/sparse.h"
#include "util/util.h"

namespace {

// Largest cover whose cube indices fit the 16-bit stamp.
constexpr int stamp_limit = 65536;

// Rows added to the table between two row-dominance passes, at most.
constexpr int rows_between_pruning = 1000;

// The table derivation in progress: the column of the cube whose rows are
// derived, and the candidate cubes with their columns.
int Rp_current = 0;
const set_family_t* Rp_cubes = nullptr;
const int* Rp_columns = nullptr;

int ftaut_level = 0;

// The column of a listed candidate cube (one with the redundant flag).
int column_of(const unsigned int* p) {
    return Rp_columns[(p - Rp_cubes->data) / Rp_cubes->set_words];
}

// A cover with its cubes' indices in the cover that was split.
struct indexed_cover_t {
    set_family_t* cover;
    int* index;
    int capacity;
};

indexed_cover_t new_indexed(int capacity) {
    indexed_cover_t A;
    A.cover = new_cover(capacity);
    A.capacity = capacity;
    A.index = ALLOC(int, capacity);
    return A;
}

void add_indexed(indexed_cover_t* A, const unsigned int* p, int index) {
    A->cover = sf_addset(A->cover, p);
    if (A->cover->count > A->capacity) {
        A->capacity = A->cover->capacity;
        A->index = REALLOC(int, A->index, A->capacity);
    }
    A->index[A->cover->count - 1] = index;
}

void print_progress(const char* format, int a, int b, int c) {
    printf(format, a, b, c, util_print_time(util_cpu_time()));
}

// One row: the current candidate and every candidate that covers the region
// of T on its own.
void add_row(const cubelist_t T, sm_matrix_t* table) {
    int row = table->last_row ? table->last_row->row_num + 1 : 0;
    sm_insert(table, row, Rp_current);
    for (set_t* p = T + 2; *p; p++)
        if (test_flag(*p, REDUND_FLAG) && full_row(*p, T[0]))
            sm_insert(table, row, column_of(*p));
}

} // namespace

void irred_split_indexed(set_family_t* F, set_family_t* D, irred_split_t* split) {
    /* the stamps hold the low 16 bits of each index; the index arrays all */
    for (int i = 0; i < F->count; i++)
        put_set_stamp(sf_set(F, i), i & 0xffff);
    indexed_cover_t E = new_indexed(10), R = new_indexed(10);
    indexed_cover_t Rt = new_indexed(10), Rp = new_indexed(10);

    /* covered by the other cubes and D, or relatively essential */
    cubelist_t FD = cube2list(F, D);
    for (int i = 0; i < F->count; i++) {
        set_t p = sf_set(F, i);
        if (cube_is_covered(FD, p))
            add_indexed(&R, p, i);
        else
            add_indexed(&E, p, i);
        if (debug & IRRED1_DEBUG)
            print_progress("IRRED1: zr=%d ze=%d to-go=%d time=%s\n", R.cover->count, E.cover->count,
                           F->count - i - 1);
    }
    free_cubelist(FD);

    /* covered by the relatively essential cubes and D, or not */
    cubelist_t ED = cube2list(E.cover, D);
    for (int i = 0; i < R.cover->count; i++) {
        set_t p = sf_set(R.cover, i);
        if (cube_is_covered(ED, p))
            add_indexed(&Rt, p, R.index[i]);
        else
            add_indexed(&Rp, p, R.index[i]);
        if (debug & IRRED1_DEBUG)
            print_progress("IRRED1: zr=%d zrt=%d to-go=%d time=%s\n", Rp.cover->count,
                           Rt.cover->count, R.cover->count - i - 1);
    }
    free_cubelist(ED);
    sf_free(R.cover);
    FREE(R.index);

    split->E = E.cover;
    split->E_index = E.index;
    split->Rt = Rt.cover;
    split->Rt_index = Rt.index;
    split->Rp = Rp.cover;
    split->Rp_index = Rp.index;
}

void free_irred_split(irred_split_t* split) {
    sf_free(split->E);
    sf_free(split->Rt);
    sf_free(split->Rp);
    FREE(split->E_index);
    FREE(split->Rt_index);
    FREE(split->Rp_index);
}

void irred_split_cover(set_family_t* F, set_family_t* D, set_family_t** E, set_family_t** Rt,
                       set_family_t** Rp) {
    if (F->count > stamp_limit)
        fatal("irredundant: a cover of more than 65536 cubes cannot be stamped");
    irred_split_t split;
    irred_split_indexed(F, D, &split);
    *E = split.E;
    *Rt = split.Rt;
    *Rp = split.Rp;
    FREE(split.E_index);
    FREE(split.Rt_index);
    FREE(split.Rp_index);
}

sm_matrix_t* irred_derive_columns(set_family_t* D, set_family_t* E, set_family_t* Rp,
                                  const int* columns) {
    /* the candidates are told apart by the redundant flag */
    for (int i = 0; i < D->count; i++)
        reset_flag(sf_set(D, i), REDUND_FLAG);
    for (int i = 0; i < E->count; i++)
        reset_flag(sf_set(E, i), REDUND_FLAG);
    for (int i = 0; i < Rp->count; i++)
        set_flag(sf_set(Rp, i), REDUND_FLAG);
    Rp_cubes = Rp;
    Rp_columns = columns;

    cubelist_t T = cube3list(D, E, Rp);
    sm_matrix_t* table = sm_allocate();
    int rows_at_pruning = 0;
    for (int i = 0; i < Rp->count; i++) {
        /* the regions of candidate i that only candidates cover */
        set_t p = sf_set(Rp, i);
        Rp_current = columns[i];
        ftautology(cofactor(T, p), table);
        reset_flag(p, REDUND_FLAG);
        if (debug & IRRED1_DEBUG)
            printf("IRRED1: %d of %d to-go=%d, table=%dx%d time=%s\n", i, Rp->count, Rp->count - i,
                   table->nrows, table->ncols, util_print_time(util_cpu_time()));

        /* dominated rows go now and then */
        if (table->nrows - rows_at_pruning > rows_between_pruning) {
            sm_row_dominance(table);
            rows_at_pruning = table->nrows;
            if (debug & IRRED1_DEBUG)
                printf("IRRED1: delete redundant rows, now %dx%d\n", table->nrows, table->ncols);
        }
    }
    free_cubelist(T);
    Rp_cubes = nullptr;
    Rp_columns = nullptr;
    return table;
}

sm_matrix_t* irred_derive_table(set_family_t* D, set_family_t* E, set_family_t* Rp) {
    int* columns = ALLOC(int, Rp->count + 1);
    for (int i = 0; i < Rp->count; i++)
        columns[i] = set_stamp(sf_set(Rp, i));
    sm_matrix_t* table = irred_derive_columns(D, E, Rp, columns);
    FREE(columns);
    return table;
}

void ftautology(cubelist_t T, sm_matrix_t* table) {
    if (debug & TAUT_DEBUG)
        debug_print(T, "FIND_TAUTOLOGY", ftaut_level++);

    /* covered without any candidate: no row */
    int covered = 0;
    for (set_t* p = T + 2; *p && !covered; p++)
        covered = !test_flag(*p, REDUND_FLAG) && full_row(*p, T[0]);

    while (!covered) {
        massive_count(T);

        /* unate: the candidates that cover the region alone make a row */
        if (cdata.unate_vars == cdata.active_vars) {
            add_row(T, table);
            break;
        }

        if (cdata.unate_vars > 0) {
            int unate_count = cdata.unate_vars;
            int left = unate_reduction(T);
            if (debug & TAUT_DEBUG)
                printf("UNATE_REDUCTION: %d unate variables, reduced to %d\n", unate_count, left);
            continue;
        }

        /* both halves of a split */
        set_t cl = new_cube(), cr = new_cube();
        int var = binate_split_select(T, cl, cr, TAUT_DEBUG);
        ftautology(scofactor(T, cl, var), table);
        ftautology(scofactor(T, cr, var), table);
        free_cube(cl);
        free_cube(cr);
        break;
    }
    free_cubelist(T);

    if (debug & TAUT_DEBUG)
        printf("exit FIND_TAUTOLOGY[%d]: table is %d by %d\n", --ftaut_level, table->nrows,
               table->ncols);
}

void mark_irredundant(set_family_t* F, set_family_t* D) {
    /* the split, the table of the partly redundant cubes and its cover */
    irred_split_t split;
    irred_split_indexed(F, D, &split);
    sm_matrix_t* table = irred_derive_columns(D, split.E, split.Rp, split.Rp_index);
    sm_row_t* cover = sm_minimum_cover(table, nullptr, 1, 0);

    /* keep the relatively essential cubes and the chosen ones */
    for (int i = 0; i < F->count; i++)
        reset_flag(sf_set(F, i), ACTIVE_FLAG | RELESSEN_FLAG);
    F->active_sets = 0;
    for (int i = 0; i < split.E->count; i++) {
        set_flag(sf_set(F, split.E_index[i]), ACTIVE_FLAG | RELESSEN_FLAG);
        F->active_sets++;
    }
    for (sm_element_t* e = cover->first_col; e; e = e->next_col) {
        set_flag(sf_set(F, e->col_num), ACTIVE_FLAG);
        F->active_sets++;
    }

    if (debug & IRRED_DEBUG)
        printf("# IRRED: F=%d E=%d R=%d Rt=%d Rp=%d Rc=%d Final=%d Bound=%d\n", F->count,
               split.E->count, split.Rt->count + split.Rp->count, split.Rt->count, split.Rp->count,
               cover->length, split.E->count + cover->length, 0);

    free_irred_split(&split);
    sm_free_space(table);
    sm_row_free(cover);
}

set_family_t* irredundant(set_family_t* F, set_family_t* D) {
    mark_irredundant(F, D);
    return sf_inactive(F);
}
