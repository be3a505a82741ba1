// The exhaustive searches of cube extraction: callbacks of the prime
// rectangle enumeration over a cube-literal matrix that keep the best
// rectangle in best_rect.
#include <set>

#include "extract/extract_internal.h"

rect_t* best_rect = nullptr;

namespace {

// The rectangle becomes the best one when the best has no rows or it is
// strictly better.
void keep_if_better(rect_t* rect, int value) {
    if (best_rect->rows->length == 0 || value > best_rect->value) {
        rect_free(best_rect);
        best_rect = rect_dup(rect);
        best_rect->value = value;
    }
}

} // namespace

int best_subcube_helper(sm_matrix_t* sub, rect_t* rect, void*) {
    int value = (rect->rows->length - 1) * (rect->cols->length - 1) - 1;
    keep_if_better(rect, value);

    /* the most any rectangle below this one can be worth */
    if (sub->nrows == 0)
        return best_rect->value < 0;
    int bound =
        (sm_longest_col(sub)->length - 1) * (sm_longest_row(sub)->length + rect->cols->length - 1) -
        1;
    return best_rect->value < bound;
}

int best_subcube_factored_helper(sm_matrix_t*, rect_t* rect, void* M) {
    /* the nodes owning the rectangle's rows */
    sm_matrix_t* matrix = (sm_matrix_t*)M;
    std::set<int> owners;
    for (sm_element_t* e = rect->rows->first_row; e; e = e->next_row)
        owners.insert(element_value_cell(matrix->rows[e->row_num]->first_col)->node_index);

    int value = (rect->cols->length - 1) * ((int)owners.size() - 1) - 1;
    keep_if_better(rect, value);
    return 1;
}
