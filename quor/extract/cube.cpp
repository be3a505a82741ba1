// Cube extraction over a whole network: cubes common to several cubes of
// the cube-literal matrix become new nodes, chosen one rectangle at a time.
#include <cstdio>
#include <vector>

#include "extract/extract_internal.h"
#include "quor.h"
#include "util/util.h"

int cube_extract_debug = 0;

namespace {

// Every row and column costs 1; the arrays grow with the matrix.
struct unit_costs_t {
    std::vector<int> rows, cols;

    void cover(sm_matrix_t* M) {
        if ((int)rows.size() < M->rows_size)
            rows.resize(M->rows_size, 1);
        if ((int)cols.size() < M->cols_size)
            cols.resize(M->cols_size, 1);
    }
};

// The best rectangle of all prime rectangles by the search callback.
rect_t* best_subcube(sm_matrix_t* M, ex_rectangle_fn_t helper) {
    best_rect = rect_alloc();
    gen_all_rectangles(M, helper, M);
    rect_t* best = best_rect;
    best_rect = nullptr;
    return best;
}

rect_t* choose_subcube(sm_matrix_t* M, unit_costs_t* costs, int choice) {
    switch (choice) {
    case CHOOSE_PING_PONG:
        return ping_pong(M, costs->rows.data(), costs->cols.data());
    case CHOOSE_BEST_SOP:
        return best_subcube(M, best_subcube_helper);
    case CHOOSE_BEST_FACTOR:
        return best_subcube(M, best_subcube_factored_helper);
    default:
        fail("extract/cube", __LINE__, "bad option in choose_subcube");
    }
}

// The common cube: one row of the rectangle's columns.
sm_matrix_t* cube_matrix(rect_t* rect) {
    sm_matrix_t* D = sm_allocate();
    sm_copy_row(D, 0, rect->cols);
    return D;
}

value_cell_t* new_cell(int node_index, int cube_number) {
    value_cell_t* cell = value_cell_alloc();
    cell->node_index = node_index;
    cell->cube_number = cube_number;
    return cell;
}

// The rectangle's rows read the new node n instead of the common cube, and
// n's cube becomes a row of its own.
void record_new_node(sm_matrix_t* M, rect_t* rect, int n) {
    /* each covered cube takes n's literal */
    for (sm_element_t* r = rect->rows->first_row; r; r = r->next_row) {
        value_cell_t* first = element_value_cell(M->rows[r->row_num]->first_col);
        sm_insert(M, r->row_num, 2 * n)->user_word =
            new_cell(first->node_index, first->cube_number);
    }

    /* n's cube, one row past the last */
    int row = M->last_row->row_num + 1;
    for (sm_element_t* c = rect->cols->first_col; c; c = c->next_col)
        sm_insert(M, row, c->col_num)->user_word = new_cell(n, 0);
}

void remove_rectangle(sm_matrix_t* M, rect_t* rect) {
    std::vector<sm_element_t*> elements;
    for_each_rect_element(M, rect, [&](sm_element_t* e) { elements.push_back(e); });
    for (sm_element_t* e : elements) {
        value_cell_free(element_value_cell(e));
        sm_remove_element(M, e);
    }
}

} // namespace

int sparse_cube_extract(sm_matrix_t* M, int threshold, int choice) {
    unit_costs_t costs;
    costs.cover(M);
    if (cube_extract_debug)
        fprintf(quorout, "cube_extract: cube literal matrix is %d by %d cols, %d literals\n",
                M->nrows, M->ncols, sm_num_elements(M));

    int total = 0;
    while (M->nrows > 0) {
        /* the best rectangle of 2 x 2 or more, while it pays */
        rect_t* rect = choose_subcube(M, &costs, choice);
        if (rect->rows->length < 2 || rect->cols->length < 2 || rect->value <= threshold) {
            rect_free(rect);
            break;
        }

        /* the common cube as a new node of the network */
        sm_matrix_t* D = cube_matrix(rect);
        array_t* targets = find_rectangle_fanout(M, rect);
        int n = ex_divide_function_into_network(D, targets, nullptr, cube_extract_debug);
        array_free(targets);
        sm_free_space(D);

        /* the matrix follows; a cube no node took is dropped all the same,
           so that it is not chosen again */
        if (n >= 0)
            record_new_node(M, rect, n);
        remove_rectangle(M, rect);
        costs.cover(M);
        if (cube_extract_debug)
            fprintf(quorout, "%d by %d value=%d literals=%d\n", rect->rows->length,
                    rect->cols->length, rect->value, sm_num_elements(M));
        total += rect->value;
        rect_free(rect);
    }
    return total;
}
