// Partial and complete solutions of the unate covering search: a sorted row
// of chosen column numbers with their total weight.
#include "mincov/mincov.h"
#include "util/util.h"

solution_t* solution_alloc() {
    solution_t* sol = ALLOC(solution_t, 1);
    sol->row = sm_row_alloc();
    sol->cost = 0;
    return sol;
}

void solution_free(solution_t* sol) {
    sm_row_free(sol->row);
    FREE(sol);
}

solution_t* solution_dup(solution_t* sol) {
    solution_t* copy = ALLOC(solution_t, 1);
    copy->row = sm_row_dup(sol->row);
    copy->cost = sol->cost;
    return copy;
}

void solution_add(solution_t* sol, const int* weights, int col) {
    sm_row_insert(sol->row, col);
    sol->cost += weights ? weights[col] : 1;
}

void solution_accept(solution_t* sol, sm_matrix_t* A, const int* weights, int col) {
    solution_add(sol, weights, col);

    /* every row the column covers leaves; the column goes with its last row */
    sm_col_t* pcol = col >= 0 && col < A->cols_size ? A->cols[col] : nullptr;
    if (!pcol)
        return;
    for (sm_element_t* e = pcol->first_row; e;) {
        sm_element_t* next = e->next_row;
        sm_delrow(A, e->row_num);
        e = next;
    }
}

void solution_reject(solution_t* sol, sm_matrix_t* A, const int* weights, int col) {
    sm_delcol(A, col);
}

solution_t* solution_choose_best(solution_t* best1, solution_t* best2) {
    if (!best1)
        return best2;
    if (!best2)
        return best1;
    if (best2->cost < best1->cost) {
        solution_free(best1);
        return best2;
    }
    solution_free(best2);
    return best1;
}
