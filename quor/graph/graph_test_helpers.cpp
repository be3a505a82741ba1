// Data and helper functions shared by the graph test commands.
#include "graph/graph_internal.h"

namespace graph_internal {

const char* const month_names[12] = {"Jan",  "Feb", "March", "april", "may", "June",
                                     "july", "Aug", "Sept",  "Oct",   "nov", "Dec"};

int reverso(const void* first, const void* second) {
    /* addresses compared, not subtracted: their distance need not fit an int */
    std::uintptr_t a = reinterpret_cast<std::uintptr_t>(*static_cast<vertex_t* const*>(first));
    std::uintptr_t b = reinterpret_cast<std::uintptr_t>(*static_cast<vertex_t* const*>(second));
    return (b > a) - (b < a);
}

gGeneric* edge_copy(gGeneric* slots) {
    gGeneric* copy = ALLOC(gGeneric, 4);
    copy[0] = slots[0];
    copy[1] = slots[1];
    copy[2] = slots[2] ? util_strsav(static_cast<const char*>(slots[2])) : nullptr;
    copy[3] = slots[3];
    return copy;
}

void edge_free(gGeneric* slots) {
    if (!slots)
        return; // a self-loop's slots, already released
    FREE(slots[2]);
}

void strfree(gGeneric text) { FREE(text); }

} // namespace graph_internal
