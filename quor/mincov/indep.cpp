// Lower bound of a covering problem from a set of pairwise independent rows
// (rows sharing no column), chosen greedily on the row-intersection graph.
#include "mincov/mincov.h"

#include <climits>

namespace {

// The graph as a matrix B: row p of B lists p and every row of A that shares
// a column with p.
sm_matrix_t* build_intersection_graph(sm_matrix_t* A) {
    sm_matrix_t* B = sm_allocate();
    for (sm_row_t* prow = A->first_row; prow; prow = prow->next_row) {
        /* clear the marks of p's neighbours, then link each of them once */
        for (sm_element_t* p = prow->first_col; p; p = p->next_col)
            for (sm_element_t* r = A->cols[p->col_num]->first_row; r; r = r->next_row)
                A->rows[r->row_num]->flag = 0;
        for (sm_element_t* p = prow->first_col; p; p = p->next_col) {
            for (sm_element_t* r = A->cols[p->col_num]->first_row; r; r = r->next_row) {
                sm_row_t* neighbour = A->rows[r->row_num];
                if (!neighbour->flag) {
                    neighbour->flag = 1;
                    sm_insert(B, prow->row_num, neighbour->row_num);
                }
            }
        }
    }
    return B;
}

// The row of B with the fewest elements (the first on ties).
sm_row_t* least_connected_row(sm_matrix_t* B) {
    sm_row_t* least = B->first_row;
    for (sm_row_t* prow = least->next_row; prow; prow = prow->next_row)
        if (prow->length < least->length)
            least = prow;
    return least;
}

// The smallest weight among the columns of row `row` of A.
int lightest_column_weight(sm_matrix_t* A, int row, const int* weights) {
    int least = INT_MAX;
    for (sm_element_t* e = A->rows[row]->first_col; e; e = e->next_col)
        if (weights[e->col_num] < least)
            least = weights[e->col_num];
    return least;
}

} // namespace

solution_t* sm_maximal_independent_set(sm_matrix_t* A, const int* weights) {
    sm_matrix_t* B = build_intersection_graph(A);
    solution_t* independent = solution_alloc();

    /* take the least connected row, then drop it and its neighbours */
    while (B->nrows > 0) {
        sm_row_t* q = least_connected_row(B);
        independent->cost += weights ? lightest_column_weight(A, q->row_num, weights) : 1;
        sm_row_insert(independent->row, q->row_num);

        sm_row_t* neighbours = sm_row_dup(q);
        for (sm_element_t* n = neighbours->first_col; n; n = n->next_col) {
            sm_delrow(B, n->col_num);
            sm_delcol(B, n->col_num);
        }
        sm_row_free(neighbours);
    }

    sm_free_space(B);
    return independent;
}
