// Walks over a list with a callback that may stop the walk or remove items.
#include "list/list_internal.h"

namespace {

// The walk keeps the current item and the one read before the callback ran,
// so that removing the current item does not disturb it.
lsStatus walk(lsList_t* list, lsWalkFn callback, lsGeneric arg, bool forward) {
    lsHandle_t* current = forward ? list->first : list->last;
    while (current) {
        lsHandle_t* following = forward ? current->next : current->prev;
        switch (callback(current->data, arg)) {
        case LS_OK:
            break;
        case LS_STOP:
            return LS_STOP;
        case LS_DELETE:
            list_internal::unlink_item(current);
            break;
        default:
            return LS_BADPARAM;
        }
        current = following;
    }
    return LS_OK;
}

} // namespace

lsStatus lsForeach(lsList_t* list, lsWalkFn callback, lsGeneric arg) {
    return walk(list, callback, arg, true);
}

lsStatus lsBackeach(lsList_t* list, lsWalkFn callback, lsGeneric arg) {
    return walk(list, callback, arg, false);
}
