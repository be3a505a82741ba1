// Node making by variable index, for clients that build diagrams node by
// node.
#include "bdd/step_support.h"

dd_edge_t dd_unique_node(dd_manager_t* m, int index, dd_edge_t t, dd_edge_t e) {
    if (index < 0 || index >= dd_var_count(m))
        return DD_NO_EDGE;
    int level = dd_level_of_index(m, index);
    if (dd_level(m, t) <= level || dd_level(m, e) <= level)
        return DD_NO_EDGE;
    return dd_node_at_level(m, level, t, e);
}
