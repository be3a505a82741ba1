// Filters thinning a don't-care set before minimisation: row-deleting steps
// over the filter matrix of the node and its don't-care set.
#include <set>
#include <vector>

#include "node/node.h"
#include "quor.h"
#include "simplify/simplify.h"
#include "sparse/sparse.h"
#include "st/st.h"
#include "util/util.h"

namespace {

// Cubes of a don't-care set are dropped when they share too few variables with a function, so that
// later minimisation has fewer to weigh. The function's cubes ("f" rows) and the don't-care cubes
// become rows of one sparse matrix with a column per variable. Each step marks rows or columns
// through their flag fields and then deletes rows by flag; since the steps share those fields,
// each clears them before marking. The entry points convert nodes to a matrix, run the chosen
// steps, convert back and free the don't-care node they were given, while a constant comes
// straight back.
const char* const dc_filter_source = "simplify/dc_filter";

bool is_f_row(sm_row_t* prow) { return (long)prow->user_word == SIMP_F_ROW; }

// Whether some "f" row has an element in the column.
bool touched_by_f(sm_matrix_t* matrix, sm_col_t* pcol) {
    for (sm_element_t* e = pcol->first_row; e; e = e->next_row)
        if (is_f_row(matrix->rows[e->row_num]))
            return true;
    return false;
}

void clear_flags(sm_matrix_t* matrix) {
    for (sm_row_t* prow = matrix->first_row; prow; prow = prow->next_row)
        prow->flag = 0;
    for (sm_col_t* pcol = matrix->first_col; pcol; pcol = pcol->next_col)
        pcol->flag = 0;
}

// Marks the columns of every "f" row.
void mark_f_columns(sm_matrix_t* matrix) {
    for (sm_row_t* prow = matrix->first_row; prow; prow = prow->next_row)
        if (is_f_row(prow))
            for (sm_element_t* e = prow->first_col; e; e = e->next_col)
                matrix->cols[e->col_num]->flag = 1;
}

// Deletes every row whose flag equals `flag`, listing them with the debug
// output when asked.
void delete_rows_flagged(sm_matrix_t* matrix, int flag, bool report) {
    if (report && simp_debug)
        fprintf(quorout, "rows deleted : ");
    sm_row_t* next;
    for (sm_row_t* prow = matrix->first_row; prow; prow = next) {
        // The successor is read before the deletion, because prow must not be used once sm_delrow
        // has removed it.
        next = prow->next_row;
        if (prow->flag != flag)
            continue;
        if (report && simp_debug)
            fprintf(quorout, "%d ", prow->row_num);
        sm_delrow(matrix, prow->row_num);
    }
    if (report && simp_debug)
        fprintf(quorout, "\n");
}

// Literals of a row in columns no "f" row touches.
int outside_literals(sm_matrix_t* matrix, sm_row_t* prow) {
    int count = 0;
    for (sm_element_t* e = prow->first_col; e; e = e->next_col)
        if (!touched_by_f(matrix, matrix->cols[e->col_num]))
            count++;
    return count;
}

// The exact step: excluded-column deletion for every column, longest first.
void exact_step(sm_matrix_t* matrix) {
    // The flags are indexed by column number, so the size is the highest number plus one and not
    // the count of columns: columns 0, 4 and 7 need 8 entries.
    int ncols = matrix->last_col ? matrix->last_col->col_num + 1 : 0;
    int* flags = sm_col_count_init(ncols);
    int col;
    // Lengths are read afresh on each pass because the deletions shorten columns. Each pass flags
    // the column it used, so the loop ends after at most ncols passes.
    while ((col = sm_get_long_col(matrix, flags)) >= 0) {
        flags[col] = 1;
        fdc_sm_bp_1(matrix, col);
    }
    FREE(flags);
}

} // namespace

int* sm_col_count_init(int ncols) {
    // An empty matrix still gets one entry, so the caller has a real block to pass to FREE.
    int* flags = ALLOC(int, ncols > 0 ? ncols : 1);
    for (int i = 0; i < ncols; i++)
        flags[i] = 0;
    return flags;
}

// Returns the longest column not yet flagged, or -1 when none is left. The comparison is strict,
// so the first of equal columns wins: lengths 3, 5, 5 are taken as second, third, first when the
// caller flags each in turn and the lengths stay the same.
int sm_get_long_col(sm_matrix_t* matrix, int* flags) {
    int best = -1;
    int length = -1;
    for (sm_col_t* pcol = matrix->first_col; pcol; pcol = pcol->next_col) {
        if (flags[pcol->col_num] || pcol->length <= length)
            continue;
        best = pcol->col_num;
        length = pcol->length;
    }
    return best;
}

// Keeps the rows connected to an "f" row through shared columns without using excluded_col. With
// an "f" row on columns 0 and 1 and others on {1,2}, {2,3} and {0,4}, excluding column 0 reaches
// {1,2} through column 1 and then {2,3} through column 2, while {0,4} is deleted. The "f" rows are
// the starting points and so stay; with no "f" row at all, every row goes.
void fdc_sm_bp_1(sm_matrix_t* matrix, int excluded_col) {
    if (!matrix->first_row)
        return;
    if (simp_debug)
        fprintf(quorout, "excluded column is %d\n", excluded_col);

    // Step 1: start from the "f" rows.
    clear_flags(matrix);
    std::vector<sm_row_t*> rows;
    for (sm_row_t* prow = matrix->first_row; prow; prow = prow->next_row)
        if (is_f_row(prow)) {
            prow->flag = 1;
            rows.push_back(prow);
        }

    // Step 2: alternate columns and rows until nothing new is marked.
    while (!rows.empty()) {
        std::vector<sm_col_t*> cols;
        for (sm_row_t* prow : rows)
            for (sm_element_t* e = prow->first_col; e; e = e->next_col) {
                sm_col_t* pcol = matrix->cols[e->col_num];
                // Rows and columns are flagged as they are queued, so each is expanded once and
                // the search ends even when the links form a cycle.
                if (pcol->col_num != excluded_col && !pcol->flag) {
                    pcol->flag = 1;
                    cols.push_back(pcol);
                }
            }
        rows.clear();
        for (sm_col_t* pcol : cols)
            for (sm_element_t* e = pcol->first_row; e; e = e->next_row) {
                sm_row_t* prow = matrix->rows[e->row_num];
                if (!prow->flag) {
                    prow->flag = 1;
                    rows.push_back(prow);
                }
            }
    }

    // Step 3: the unmarked rows go.
    delete_rows_flagged(matrix, 0, true);
}

// Keeps the rows with at least one column in common with an "f" row. Unlike the search in
// fdc_sm_bp_1, a link through another don't-care row does not count.
void fdc_sm_bp_2(sm_matrix_t* matrix) {
    clear_flags(matrix);
    mark_f_columns(matrix);
    for (sm_row_t* prow = matrix->first_row; prow; prow = prow->next_row)
        for (sm_element_t* e = prow->first_col; e; e = e->next_col)
            if (matrix->cols[e->col_num]->flag)
                prow->flag = 1;
    delete_rows_flagged(matrix, 0, true);
}

// Deletes rows of four or more literals that use a column outside the "f" rows. If those cover
// columns 0 and 1, a row on {0,1,2,3} goes, but {2,3,4} stays because the length test clears its
// flag.
void fdc_sm_bp_4(sm_matrix_t* matrix) {
    clear_flags(matrix);
    mark_f_columns(matrix);
    for (sm_row_t* prow = matrix->first_row; prow; prow = prow->next_row) {
        for (sm_element_t* e = prow->first_col; e; e = e->next_col)
            if (!matrix->cols[e->col_num]->flag)
                prow->flag = 1;
        if (prow->length <= 3)
            prow->flag = 0;
    }
    delete_rows_flagged(matrix, 1, true);
}

// Counts the outside literals of each don't-care row and deletes those above the limit. With limit
// 2, two such literals are kept and three are not.
void fdc_sm_bp_6(sm_matrix_t* matrix, int limit) {
    clear_flags(matrix);
    for (sm_row_t* prow = matrix->first_row; prow; prow = prow->next_row)
        if (!is_f_row(prow) && outside_literals(matrix, prow) > limit)
            prow->flag = 1;
    delete_rows_flagged(matrix, 1, false);
}

// Tells whether d_row is within limit of f_row, walking both in step, which relies on elements
// being in ascending column order. Say f_row has columns 0, 2 and 7, and d_row differs in column
// 0, agrees in 2 and has column 5, which no "f" row touches: the count is 2, so limit 2 gives 1
// and limit 1 gives 0. Columns found in f_row alone cost nothing.
int dist_check(sm_matrix_t* matrix, sm_row_t* f_row, sm_row_t* d_row, int limit) {
    int count = 0;
    sm_element_t* f = f_row->first_col;
    for (sm_element_t* d = d_row->first_col; d; d = d->next_col) {
        while (f && f->col_num < d->col_num)
            f = f->next_col;
        if (!f)
            count++;
        else if (f->col_num != d->col_num)
            count += touched_by_f(matrix, matrix->cols[d->col_num]) ? 0 : 1;
        else if (f->user_word != d->user_word)
            count++;
        if (count > limit)
            return 0;
    }
    return 1;
}

void fdc_sm_bp_7(sm_matrix_t* matrix, int limit) {
    clear_flags(matrix);
    for (sm_row_t* d = matrix->first_row; d; d = d->next_row) {
        if (is_f_row(d))
            continue;
        // A don't-care row is condemned until one "f" row proves close enough, and the inner loop
        // stops at the first that does.
        d->flag = 1;
        for (sm_row_t* f = matrix->first_row; f && d->flag; f = f->next_row)
            if (is_f_row(f) && dist_check(matrix, f, d, limit))
                d->flag = 0;
    }
    delete_rows_flagged(matrix, 1, false);
}

void fobsdc_sm_bp_1(sm_matrix_t* matrix, int max_outside) {
    if (!matrix->first_row)
        return;
    clear_flags(matrix);
    for (sm_row_t* prow = matrix->first_row; prow; prow = prow->next_row)
        if (!is_f_row(prow) && outside_literals(matrix, prow) > max_outside)
            prow->flag = 1;
    delete_rows_flagged(matrix, 1, true);
}

// Takes over dc: the caller must use only the returned node, which is dc itself for a constant and
// a new node otherwise. The function f is not freed.
node_t* simp_dc_filter(node_t* f, node_t* dc, int filter) {
    // Step 1: a constant passes unchanged.
    if (node_num_fanin(dc) == 0)
        return dc;

    // Step 2: merge the don't-care cubes and build the matrix.
    node_d1merge(dc);
    sm_matrix_t* matrix = simp_node_to_sm(f, dc);
    if (simp_debug)
        simp_sm_print(matrix);

    // Step 3: the filter's steps.
    switch (filter) {
    // Even without a filter step the result is a rebuilt node, with the merge already applied.
    case SIM_FILTER_NONE:
        break;
    case SIM_FILTER_EXACT:
        exact_step(matrix);
        break;
    case SIM_FILTER_DISJ_SUPPORT:
        exact_step(matrix);
        fdc_sm_bp_2(matrix);
        break;
    case SIM_FILTER_SIZE:
        exact_step(matrix);
        fdc_sm_bp_4(matrix);
        break;
    case SIM_FILTER_FDIST:
        exact_step(matrix);
        fdc_sm_bp_6(matrix, 2);
        break;
    case SIM_FILTER_SDIST:
        exact_step(matrix);
        fdc_sm_bp_7(matrix, 2);
        break;
    case SIM_FILTER_ALL:
        // After these three steps, a remaining don't-care row shares a column with an "f" row, and
        // either lies wholly in such columns or has at most three literals.
        exact_step(matrix);
        fdc_sm_bp_2(matrix);
        fdc_sm_bp_4(matrix);
        break;
    default:
        fail(dc_filter_source, __LINE__, "Wrong filter type");
    }
    if (simp_debug)
        simp_sm_print(matrix);

    // Step 4: back to a node.
    node_t* result = simp_sm_to_node(matrix);
    sm_free_space(matrix);
    node_free(dc);
    return result;
}

// Has the same ownership rule as simp_dc_filter, but applies just the outside-literal limit and
// does no merging first.
node_t* simp_obssatdc_filter(node_t* dc, node_t* f, int max_outside) {
    if (node_num_fanin(dc) == 0)
        return dc;
    sm_matrix_t* matrix = simp_node_to_sm(f, dc);
    fobsdc_sm_bp_1(matrix, max_outside);
    node_t* result = simp_sm_to_node(matrix);
    sm_free_space(matrix);
    node_free(dc);
    return result;
}

void node_d2merge(node_t* node) {
    // Step 1: merge over each variable in turn while the literals fall.
    int start = node_num_literal(node);
    // The cube size is set for this node's fanin count before d1merge works on its cover.
    define_cube_size(node_num_fanin(node));
    for (int v = 0; v < node_num_fanin(node); v++) {
        int before;
        // A merge over one variable is repeated while it lowers the literal count; the strict fall
        // guarantees an end.
        do {
            before = node_num_literal(node);
            node->F = d1merge(node->F, v);
        } while (node_num_literal(node) < before);
    }

    // Step 2: drop contained cubes and idle fanins.
    if (node_num_literal(node) < start)
        node_scc(node);
    node->cover_minimal = 1;
    node_minimum_base(node);
}

namespace {

// The AND of the positive literals of the allowed nodes and of the cube
// `extra` (its positive literals), built as one cube at once.
node_t* allowed_cube(st_table_t* allowed, node_t* extra) {
    std::vector<node_t*> fanins;
    std::set<node_t*> seen;
    st_generator_t* gen = st_init_gen(allowed);
    char* key;
    char* record;
    while (st_gen(gen, &key, &record))
        if (seen.insert((node_t*)key).second)
            fanins.push_back((node_t*)key);
    st_free_gen(gen);
    // An extra node with no cube or several cubes is ignored, since its literals would not form
    // one AND.
    if (extra && node_num_cube(extra) == 1) {
        set_t cube = node_get_cube(extra, 0);
        for (int j = 0; j < extra->nin; j++)
            if (node_get_literal(cube, j) == 1 && seen.insert(extra->fanin[j]).second)
                fanins.push_back(extra->fanin[j]);
    }
    int n = (int)fanins.size();
    if (n == 0)
        return node_constant(1);
    set_family_t* F = sf_new(1, 2 * n);
    set_t cube = set_clear(sf_set(F, F->count++), 2 * n);
    node_t** list = ALLOC(node_t*, n);
    for (int j = 0; j < n; j++) {
        // Each variable has two bits in the cube, and setting only the odd one gives the positive
        // literal: three fanins set bits 1, 3 and 5 of 6.
        set_insert(cube, 2 * j + 1);
        list[j] = fanins[j];
    }
    node_t* r = node_create(F, list, n);
    // This holds because the seen set let each node into the list once.
    r->fanins_distinct = 1;
    r->cover_minimal = 1;
    return r;
}

} // namespace

// Uses the cube of allowed variables as the function, so its columns count as inside and all
// others as outside. If nothing is allowed, that cube is the constant 1 and every literal of dc
// counts towards max_outside. The node dc is consumed or returned, as in the other filters.
node_t* simp_obsdc_filter(node_t* dc, st_table_t* allowed, int max_outside, node_t* extra) {
    if (node_num_fanin(dc) == 0)
        return dc;

    // Step 1: one cube of the allowed variables.
    node_t* r = allowed_cube(allowed, extra);

    // Step 2: compact the don't-care set.
    node_d2merge(dc);
    // Merging can reduce the set to a constant, so the test is repeated here, and the temporary
    // cube must be freed on this path too.
    if (node_num_fanin(dc) == 0) {
        node_free(r);
        return dc;
    }

    // Step 3: drop cubes with too many variables outside.
    node_t* result = simp_obssatdc_filter(dc, r, max_outside);
    node_free(r);
    return result;
}
