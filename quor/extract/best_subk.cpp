// The choice of a rectangle of a weighted matrix: ping-pong, or the best of
// every prime rectangle and every single row by literal savings or by a
// factored-literal estimate.
#include <set>

#include "extract/extract_internal.h"
#include "util/util.h"

namespace {

// Element values of R x C minus the row costs of R and the column costs of C.
int literal_savings(sm_matrix_t* M, rect_t* rect, int* row_costs, int* col_costs) {
    int value = 0;
    for (sm_element_t* r = rect->rows->first_row; r; r = r->next_row) {
        value -= row_costs[r->row_num];
        for (sm_element_t* c = rect->cols->first_col; c; c = c->next_col)
            value += element_value(sm_find(M, r->row_num, c->col_num));
    }
    for (sm_element_t* c = rect->cols->first_col; c; c = c->next_col)
        value -= col_costs[c->col_num];
    return value;
}

// (column costs of C - 1) x (distinct nodes among the cells of R x C - 1) - 1.
int factored_estimate(sm_matrix_t* M, rect_t* rect, int* col_costs) {
    int literals = 0;
    for (sm_element_t* c = rect->cols->first_col; c; c = c->next_col)
        literals += col_costs[c->col_num];
    std::set<int> nodes;
    for (sm_element_t* r = rect->rows->first_row; r; r = r->next_row)
        for (sm_element_t* c = rect->cols->first_col; c; c = c->next_col) {
            sm_element_t* element = sm_find(M, r->row_num, c->col_num);
            nodes.insert(element_value_cell(element)->node_index);
        }
    return (literals - 1) * ((int)nodes.size() - 1) - 1;
}

struct best_search_t {
    sm_matrix_t* M;
    int* row_costs;
    int* col_costs;
    int choice;
    rect_t* best;
    bool first;
};

// Keeps the rectangle when it is the first candidate or strictly better.
void evaluate(best_search_t* search, rect_t* rect) {
    if (rect->rows->length == 0 || rect->cols->length == 0)
        return;
    int value = search->choice == CHOOSE_BEST_SOP
                    ? literal_savings(search->M, rect, search->row_costs, search->col_costs)
                    : factored_estimate(search->M, rect, search->col_costs);
    if (search->first || value > search->best->value) {
        rect_free(search->best);
        search->best = rect_dup(rect);
        search->best->value = value;
        search->first = false;
    }
}

int evaluate_prime(sm_matrix_t*, rect_t* rect, void* arg) {
    evaluate((best_search_t*)arg, rect);
    return 1;
}

// The best prime rectangle or single row by the value of the choice.
rect_t* best_subkernel_search(sm_matrix_t* M, int* row_costs, int* col_costs, int choice) {
    best_search_t search = {M, row_costs, col_costs, choice, rect_alloc(), true};

    /* every prime rectangle */
    gen_all_rectangles(M, evaluate_prime, &search);

    /* every row alone with all its columns */
    for (sm_row_t* row = M->first_row; row; row = row->next_row) {
        rect_t* rect = rect_alloc();
        sm_col_insert(rect->rows, row->row_num);
        for (sm_element_t* e = row->first_col; e; e = e->next_col)
            sm_row_insert(rect->cols, e->col_num);
        evaluate(&search, rect);
        rect_free(rect);
    }
    return search.best;
}

rect_t* best_subkernel_sop(sm_matrix_t* M, int* row_costs, int* col_costs) {
    return best_subkernel_search(M, row_costs, col_costs, CHOOSE_BEST_SOP);
}

rect_t* best_subkernel_factor(sm_matrix_t* M, int* row_costs, int* col_costs) {
    return best_subkernel_search(M, row_costs, col_costs, CHOOSE_BEST_FACTOR);
}

} // namespace

rect_t* choose_subkernel(sm_matrix_t* M, int* row_costs, int* col_costs, int choice) {
    switch (choice) {
    case CHOOSE_PING_PONG:
        return ping_pong(M, row_costs, col_costs);
    case CHOOSE_BEST_SOP:
        return best_subkernel_sop(M, row_costs, col_costs);
    case CHOOSE_BEST_FACTOR:
        return best_subkernel_factor(M, row_costs, col_costs);
    default:
        fail("extract/best_subk", 113, "bad option in choose_subkernel");
    }
}
