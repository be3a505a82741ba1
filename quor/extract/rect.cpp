// Rectangles of a matrix: a set of rows and a set of columns with a value.
#include "extract/extract.h"
#include "util/util.h"

rect_t* rect_alloc() {
    rect_t* rect = ALLOC(rect_t, 1);
    rect->rows = sm_col_alloc();
    rect->cols = sm_row_alloc();
    rect->value = 0;
    return rect;
}

void rect_free(rect_t* rect) {
    sm_col_free(rect->rows);
    sm_row_free(rect->cols);
    FREE(rect);
}

rect_t* rect_dup(rect_t* rect) {
    rect_t* copy = ALLOC(rect_t, 1);
    copy->rows = sm_col_dup(rect->rows);
    copy->cols = sm_row_dup(rect->cols);
    copy->value = rect->value;
    return copy;
}
