// The order in which the nodes of a cutset are rebuilt: a node before the
// nodes of its transitive fanin, or after them for the flagged nodes.
#include <vector>

#include "speed/speed_internal.h"

namespace {

// The context of the comparison while a cutset is sorted.
speed_options_t* sort_speed_param = nullptr;
st_table_t* sort_info_table = nullptr;

// 1 when `inner` lies in the transitive fanin of `outer`.
int in_transitive_fanin(node_t* inner, node_t* outer) {
    array_t* fanin = network_tfi(outer, 1 << 30);
    int found = 0;
    for (int i = 0; i < array_length(fanin) && !found; i++)
        found = array_item(node_t*, fanin, i) == inner;
    array_free(fanin);
    return found;
}

} // namespace

int sp_cutset_node_flagged(node_t* node, speed_options_t* options, st_table_t* info) {
    /* flagged: the node's best transformation is of the required type */
    char* value;
    if (!info || !st_lookup(info, (char*)node, &value))
        return 0;
    weight_info_t* w = (weight_info_t*)value;
    local_trans_t* row = sp_local_trans_from_index(options, w->best);
    return row && row->type != 0;
}

int sp_compare_cutset_nodes(node_t** a, node_t** b) {
    int reverse = 0;
    if (sort_info_table) {
        int flag_a = sp_cutset_node_flagged(*a, sort_speed_param, sort_info_table);
        int flag_b = sp_cutset_node_flagged(*b, sort_speed_param, sort_info_table);
        if (flag_a != flag_b)
            return flag_a ? -1 : 1;
        reverse = flag_a;
    }
    if (in_transitive_fanin(*b, *a))
        return reverse ? 1 : -1;
    if (in_transitive_fanin(*a, *b))
        return reverse ? -1 : 1;
    return 0;
}

array_t* sp_generate_revised_order(array_t* nodes, speed_options_t* options, st_table_t* info) {
    sort_speed_param = options;
    sort_info_table = info;
    /* the comparison is only a partial order, so the nodes are taken one
       at a time: the first one that no remaining node must precede; nodes
       on unrelated paths keep their given order */
    std::vector<node_t*> remaining;
    for (int i = 0; i < array_length(nodes); i++)
        remaining.push_back(array_item(node_t*, nodes, i));
    array_t* order = array_make(node_t*, array_length(nodes));
    while (!remaining.empty()) {
        std::size_t pick = 0;
        for (std::size_t i = 0; i < remaining.size(); i++) {
            bool preceded = false;
            for (std::size_t j = 0; j < remaining.size() && !preceded; j++)
                preceded = j != i && sp_compare_cutset_nodes(&remaining[j], &remaining[i]) < 0;
            if (!preceded) {
                pick = i;
                break;
            }
        }
        array_store_last(node_t*, order, remaining[pick]);
        remaining.erase(remaining.begin() + (long)pick);
    }
    return order;
}
