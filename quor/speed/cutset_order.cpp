// The order in which the nodes of a cutset are rebuilt: a node before the
// nodes of its transitive fanin, or after them for the flagged nodes.
#include <unordered_set>
#include <vector>

#include "speed/speed_internal.h"

namespace {

// The context of the comparison while a cutset is sorted.
speed_options_t* sort_speed_param = nullptr;
st_table_t* sort_info_table = nullptr;

// The transitive fanin of a node, as a set to look nodes up in.
std::unordered_set<node_t*> transitive_fanin(node_t* node) {
    array_t* fanin = network_tfi(node, 1 << 30);
    std::unordered_set<node_t*> nodes;
    for (int i = 0; i < array_length(fanin); i++)
        nodes.insert(array_item(node_t*, fanin, i));
    array_free(fanin);
    return nodes;
}

// The comparison of two cutset nodes whose transitive fanins are known.
int compare_with_fanins(node_t* a, node_t* b, const std::unordered_set<node_t*>& fanin_a,
                        const std::unordered_set<node_t*>& fanin_b) {
    int reverse = 0;
    if (sort_info_table) {
        int flag_a = sp_cutset_node_flagged(a, sort_speed_param, sort_info_table);
        int flag_b = sp_cutset_node_flagged(b, sort_speed_param, sort_info_table);
        if (flag_a != flag_b)
            return flag_a ? -1 : 1;
        reverse = flag_a;
    }
    if (fanin_a.count(b))
        return reverse ? 1 : -1;
    if (fanin_b.count(a))
        return reverse ? -1 : 1;
    return 0;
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
    return compare_with_fanins(*a, *b, transitive_fanin(*a), transitive_fanin(*b));
}

array_t* sp_generate_revised_order(array_t* nodes, speed_options_t* options, st_table_t* info) {
    sort_speed_param = options;
    sort_info_table = info;
    /* the comparison is only a partial order, so the nodes are taken one
       at a time: the first one that no remaining node must precede; nodes
       on unrelated paths keep their given order */
    int n = array_length(nodes);
    std::vector<node_t*> given;
    std::vector<std::unordered_set<node_t*>> fanins;
    for (int i = 0; i < n; i++) {
        given.push_back(array_item(node_t*, nodes, i));
        fanins.push_back(transitive_fanin(given.back()));
    }

    /* which node must precede which, compared once per pair */
    std::vector<std::vector<char>> precedes(n, std::vector<char>(n, 0));
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++)
            precedes[j][i] =
                j != i && compare_with_fanins(given[j], given[i], fanins[j], fanins[i]) < 0;

    std::vector<int> remaining;
    for (int i = 0; i < n; i++)
        remaining.push_back(i);
    array_t* order = array_make(node_t*, n);
    while (!remaining.empty()) {
        std::size_t pick = 0;
        for (std::size_t i = 0; i < remaining.size(); i++) {
            bool preceded = false;
            for (std::size_t j = 0; j < remaining.size() && !preceded; j++)
                preceded = precedes[remaining[j]][remaining[i]];
            if (!preceded) {
                pick = i;
                break;
            }
        }
        array_store_last(node_t*, order, given[remaining[pick]]);
        remaining.erase(remaining.begin() + (long)pick);
    }
    return order;
}
