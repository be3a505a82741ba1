// Every order of an array: each entry in turn swapped into the first place,
// the rest permuted recursively, and the swap undone.
#include <utility>

#include "genlib/genlib.h"

namespace {

void gl_permute_recur(void** array, int start, int n, gl_permute_fn callback, void* data) {
    if (n - start < 2) {
        callback(array, n, data);
        return;
    }
    for (int i = start; i < n; i++) {
        std::swap(array[start], array[i]);
        gl_permute_recur(array, start + 1, n, callback, data);
        std::swap(array[start], array[i]);
    }
}

} // namespace

void gl_permute(void** array, int n, gl_permute_fn callback, void* data) {
    gl_permute_recur(array, 0, n, callback, data);
}
