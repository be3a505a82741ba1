// The SAT solver's record: creation, reset between problems, release,
// variables with their two literal columns, implications and values.
#include "atpg/sat_internal.h"
#include "util/util.h"

namespace {

// Stops on a literal that no variable of the problem owns.
void check_literal(sat_t* sat, int literal) {
    if (literal < 0 || literal >= sat->n_literals)
        fail("atpg/sat.c", 60, "literal out of range");
}

// Releases the implication tree and the header of every literal column;
// the matrix then holds only its rows, which keep the elements.
void release_columns(sm_matrix_t* clauses) {
    sm_col_t* col = clauses->first_col;
    while (col) {
        sm_col_t* next = col->next_col;
        if (col->user_word)
            fast_avl_free_tree((fast_avl_tree_t*)col->user_word, nullptr, nullptr);
        clauses->cols[col->col_num] = nullptr;
        col->first_row = col->last_row = nullptr; /* the header alone */
        sm_col_free(col);
        col = next;
    }
    clauses->first_col = clauses->last_col = nullptr;
    clauses->ncols = 0;
}

// A new empty column numbered n (above every existing one) at the end of
// the column list, holding an empty implication tree.
void add_literal_column(sm_matrix_t* clauses, int n) {
    sm_resize(clauses, 0, n);
    sm_col_t* col = sm_col_alloc();
    col->col_num = n;
    col->user_word = fast_avl_init_tree(fast_avl_numcmp);
    col->prev_col = clauses->last_col;
    if (clauses->last_col)
        clauses->last_col->next_col = col;
    else
        clauses->first_col = col;
    clauses->last_col = col;
    clauses->cols[n] = col;
    clauses->ncols++;
}

// Releases the rows of the clause matrix with their elements, after
// release_columns, and keeps the matrix with its index arrays at their
// grown sizes for the next problem.
void release_rows(sm_matrix_t* clauses) {
    sm_row_t* row = clauses->first_row;
    while (row) {
        sm_row_t* next = row->next_row;
        clauses->rows[row->row_num] = nullptr;
        sm_row_free(row);
        row = next;
    }
    clauses->first_row = clauses->last_row = nullptr;
    clauses->nrows = 0;
}

} // namespace

sat_t* sat_new() {
    sat_t* sat = ALLOC(sat_t, 1);
    sat->clauses = sm_allocate();
    sat->unit_literals = array_make(int, 8);
    sat->assigned = array_make(int, 8);
    sat->shortened = array_make(int, 8);
    sat->satisfied = array_make(int, 8);
    sat->strategy = nullptr;
    sat->n_clauses = 0;
    sat->n_literals = 0;
    sat->n_backtracks = 0;
    sat->n_learned = -1;
    sat->limit_exceeded = 0;
    return sat;
}

void sat_reset(sat_t* sat) {
    release_columns(sat->clauses);
    release_rows(sat->clauses);
    sat->unit_literals->count = 0;
    sat->assigned->count = 0;
    sat->shortened->count = 0;
    sat->satisfied->count = 0;
    sat->strategy = nullptr;
    sat->n_clauses = 0;
    sat->n_literals = 0;
    sat->n_backtracks = 0;
    sat->n_learned = -1;
    sat->limit_exceeded = 0;
}

void sat_delete(sat_t* sat) {
    release_columns(sat->clauses);
    sm_free_space(sat->clauses); /* the rows, their elements and the indexes */
    array_free(sat->unit_literals);
    array_free(sat->assigned);
    array_free(sat->shortened);
    array_free(sat->satisfied);
    FREE(sat);
}

int sat_new_variable(sat_t* sat) {
    int literal = sat->n_literals;
    add_literal_column(sat->clauses, literal);
    add_literal_column(sat->clauses, literal + 1);
    sat->n_literals += 2;
    return literal;
}

fast_avl_tree_t* sat_implications(sat_t* sat, int literal) {
    check_literal(sat, literal);
    return (fast_avl_tree_t*)sat->clauses->cols[literal]->user_word;
}

int sat_add_implication(sat_t* sat, int from, int to) {
    check_literal(sat, to);
    fast_avl_tree_t* tree = sat_implications(sat, from);
    if (from == to || fast_avl_lookup(tree, sat_literal_key(to), nullptr))
        return 0;
    fast_avl_insert(tree, sat_literal_key(to), nullptr);
    return 1;
}

int sat_get_value(sat_t* sat, int literal) {
    check_literal(sat, literal);
    if (sat->clauses->cols[literal]->flag)
        return 1;
    if (sat->clauses->cols[sat_neg(literal)]->flag)
        return 0;
    return 2;
}
