// The client's settings of garbage collection: automatic collection on or
// off, and a hook run around every collection.
#include "bdd/bdd_internal.h"

void dd_set_garbage_collection(dd_manager_t* m, int enabled) { m->collection_disabled = !enabled; }

int dd_garbage_collection_enabled(const dd_manager_t* m) { return !m->collection_disabled; }

void dd_set_collection_hook(dd_manager_t* m, dd_collection_hook_t hook) {
    m->collection_hook = hook;
}
