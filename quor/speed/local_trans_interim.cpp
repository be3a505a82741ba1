// The selection of local transformations until the transformations exist:
// an empty selection, made on first need and freed at the end.
#include "speed/speed_internal.h"

namespace {

array_t* array_of_methods = nullptr;

} // namespace

array_t* sp_get_local_trans(int, char**) {
    if (!array_of_methods)
        array_of_methods = array_make(void*, 12);
    return array_of_methods;
}

void sp_free_local_trans(array_t** selection) {
    if (!selection || !*selection)
        return;
    if (*selection == array_of_methods)
        array_of_methods = nullptr;
    array_free(*selection);
    *selection = nullptr;
}
