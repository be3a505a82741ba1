// Multi-dimensional arrays of fixed-size elements whose every access checks
// the element size and each index.
#include <cstdio>
#include <cstring>

#include "map/fanout_internal.h"
#include "util/util.h"

// Stores a table of any number of dimensions as one zeroed, row-major block, with the last index
// varying fastest. The element size fixed at creation is compared again on every reference, and
// each index is checked against its own dimension, so a bad index is caught even where the flat
// offset would still fall inside the block.
multidim_t* generic_multidim_alloc(int element_size, int n_dims, const int* dims) {
    multidim_t* array = ALLOC(multidim_t, 1);
    array->n_dims = n_dims;
    array->dims = ALLOC(int, n_dims > 0 ? n_dims : 1);
    array->n_elts = 1;
    for (int i = 0; i < n_dims; i++) {
        array->dims[i] = dims[i];
        array->n_elts *= dims[i];
    }
    array->elt_size = element_size;
    size_t bytes = (size_t)array->n_elts * (size_t)element_size;
    // A dimension of 0 makes the product 0; one byte is then requested so that the allocation is
    // never empty.
    array->data = ALLOC(char, bytes > 0 ? bytes : 1);
    memset(array->data, 0, bytes > 0 ? bytes : 1);
    return array;
}

void multidim_free(multidim_t* array) {
    if (!array)
        return;
    FREE(array->dims);
    FREE(array->data);
    FREE(array);
}

void multidim_array_abort(int code) {
    fprintf(stderr, "multidim array error: ");
    switch (code) {
    case 0:
        fprintf(stderr, "inconsistent object size");
        break;
    case 1:
        fprintf(stderr, "index out of bounds ");
        break;
    default:
        fprintf(stderr, "unknown error");
        break;
    }
    fail("map/multidim", __LINE__, "multidim array error");
}

void* multidim_ref(multidim_t* array, int element_size, const int* indices) {
    if (element_size != array->elt_size)
        multidim_array_abort(0);
    int offset = 0;
    for (int i = 0; i < array->n_dims; i++) {
        if (indices[i] < 0 || indices[i] >= array->dims[i])
            multidim_array_abort(1);
        // With dims {5, 2}, indices {3, 1} give 3, then 3 * 2 + 1 = 7.
        offset = offset * array->dims[i] + indices[i];
    }
    return array->data + (size_t)offset * (size_t)element_size;
}
