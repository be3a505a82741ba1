// Complement of unate covers: the literal matrix of a unate cube list, its
// complement as a set family (optionally within a budget on the row sizes),
// and the way back to cubes.
#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

const char* const unate_no_column_message =
    "abs_select_restrictioned: should not have best_var == -1";

namespace {

// The active parts (non-zero column counts) in increasing order; *count
// receives their number.
int* active_parts(int* count) {
    int* parts = ALLOC(int, cube.num_parts);
    int n = 0;
    for (int i = 0; i < cube.num_parts; i++)
        if (cdata.part_zero_count[i] > 0)
            parts[n++] = i;
    *count = n;
    return parts;
}

// The variable owning each part.
int variable_of_part(int part) {
    if (part < 2 * cube.num_binary_vars)
        return part / 2;
    for (int v = cube.num_binary_vars; v < cube.num_vars; v++)
        if (part <= cube.var_last_part[v])
            return v;
    return -1;
}

// A new family holding copies of the rows of A disjoint from mask.
set_family_t* rows_without(const set_family_t* A, const unsigned int* mask) {
    set_family_t* B = sf_new(A->count, A->sf_size);
    for (int i = 0; i < A->count; i++)
        if (setp_disjoint(sf_set(A, i), mask))
            sf_addset(B, sf_set(A, i));
    return B;
}

} // namespace

set_family_t* map_cover_to_unate(const cubelist_t T) {
    int columns;
    int* parts = active_parts(&columns);
    set_family_t* A = sf_new(cubelist_count(T), columns);
    set_t with_cof = new_cube();
    for (set_t* p = T + 2; *p; p++) {
        set_or(with_cof, *p, T[0]);
        set_t row = set_clear(sf_set(A, A->count++), columns);
        for (int j = 0; j < columns; j++)
            if (!is_in_set(with_cof, parts[j]))
                set_insert(row, j);
    }
    free_cube(with_cof);
    FREE(parts);
    return A;
}

set_family_t* map_unate_to_cover(const set_family_t* A) {
    int columns;
    int* parts = active_parts(&columns);
    int* variables = ALLOC(int, columns);
    for (int j = 0; j < columns; j++)
        variables[j] = variable_of_part(parts[j]);
    set_family_t* F = new_cover(A->count);
    for (int i = 0; i < A->count; i++) {
        set_t row = sf_set(A, i);
        set_t c = set_copy(sf_set(F, F->count++), cube.full_cube);
        /* each literal of the row leaves its variable only the active part */
        for (int j = 0; j < columns; j++) {
            if (!is_in_set(row, j))
                continue;
            set_diff(c, c, cube.var_parts[variables[j]]);
            set_insert(c, parts[j]);
        }
    }
    FREE(variables);
    FREE(parts);
    return F;
}

set_family_t* unate_compl(set_family_t* A) {
    return unate_compl_within(A, UNATE_NO_BUDGET, unate_no_column_message);
}

set_family_t* unate_complement(set_family_t* A) {
    return unate_complement_within(A, UNATE_NO_BUDGET, unate_no_column_message);
}

set_family_t* unate_compl_within(set_family_t* A, int budget, const char* no_column) {
    for (int i = 0; i < A->count; i++) {
        set_t row = sf_set(A, i);
        put_set_stamp(row, set_ord(row));
    }
    return sf_rev_contain(unate_complement_within(A, budget, no_column));
}

long unate_row_limit = 0;
long unate_rows_produced = 0;
int unate_rows_overflow = 0;

namespace {

// Counts rows produced against the bound; true once it is passed.
bool past_row_limit(long rows) {
    if (unate_row_limit <= 0)
        return false;
    unate_rows_produced += rows;
    if (unate_rows_produced > unate_row_limit)
        unate_rows_overflow = 1;
    return unate_rows_overflow != 0;
}

} // namespace

set_family_t* unate_complement_within(set_family_t* A, int budget, const char* no_column) {
    int size = A->sf_size;

    /* past the row bound: nothing more */
    if (unate_row_limit > 0 && unate_rows_overflow) {
        A->count = 0;
        return A;
    }

    /* no row: the constant 0, whose complement is one empty row; no budget left: nothing */
    if (A->count == 0) {
        sf_free(A);
        set_family_t* R = sf_new(1, size);
        set_clear(sf_set(R, R->count++), size);
        past_row_limit(1);
        return R;
    }
    if (budget < 1) {
        A->count = 0;
        return A;
    }

    /* one row: one single-literal row per literal */
    if (A->count == 1) {
        set_t row = sf_set(A, 0);
        set_family_t* R = sf_new(set_ord(row), size);
        for (int e = 0; e < size; e++)
            if (is_in_set(row, e))
                set_insert(set_clear(sf_set(R, R->count++), size), e);
        sf_free(A);
        past_row_limit(R->count);
        return R;
    }

    /* the rows of smallest size, and their union */
    int smallest = set_stamp(sf_set(A, 0));
    for (int i = 1; i < A->count; i++)
        if (set_stamp(sf_set(A, i)) < smallest)
            smallest = set_stamp(sf_set(A, i));
    set_t restriction = set_new(size);
    for (int i = 0; i < A->count; i++)
        if (set_stamp(sf_set(A, i)) == smallest)
            set_or(restriction, restriction, sf_set(A, i));

    /* an empty row is the constant 1: the complement is empty */
    if (smallest == 0) {
        set_free(restriction);
        A->count = 0;
        return A;
    }

    /* single literals: every complement row holds all of them */
    if (smallest == 1) {
        int needed = set_ord(restriction);
        set_family_t* R;
        if (needed > budget) {
            R = sf_new(1, size);
        } else {
            R = unate_complement_within(rows_without(A, restriction), budget - needed, no_column);
            for (int i = 0; i < R->count; i++)
                set_or(sf_set(R, i), sf_set(R, i), restriction);
        }
        sf_free(A);
        set_free(restriction);
        return R;
    }

    /* otherwise split on the column most frequent in the smallest rows */
    int* counts = sf_count_restricted(A, restriction);
    int best = -1, best_count = 0;
    for (int e = 0; e < size; e++)
        if (counts[e] > best_count) {
            best = e;
            best_count = counts[e];
        }
    FREE(counts);
    if (best == -1)
        fatal(no_column);

    /* rows without the column, complemented, each with the column added */
    set_clear(restriction, size);
    set_insert(restriction, best);
    set_family_t* R = unate_complement_within(rows_without(A, restriction), budget - 1, no_column);
    for (int i = 0; i < R->count; i++)
        set_insert(sf_set(R, i), best);
    set_free(restriction);

    /* and the complement of every row with the column removed */
    for (int i = 0; i < A->count; i++) {
        set_t row = sf_set(A, i);
        if (is_in_set(row, best)) {
            set_remove(row, best);
            put_set_stamp(row, set_stamp(row) - 1);
        }
    }
    return sf_append(R, unate_complement_within(A, budget, no_column));
}
