// The depth-first order from the inputs that network buffering scans, kept
// up to date as single nodes are buffered instead of being searched anew.
#include <algorithm>

#include "network/network.h"
#include "speed/speed_internal.h"

namespace {

// A node on the search path with its next fanout record.
struct order_frame {
    node_t* node;
    lsHandle_t* next_fanout;
    int start;
};

// The slot of a node in a table indexed by node id, grown on demand.
int& slot_of(std::vector<int>& table, node_t* node) {
    if (node->id >= (int)table.size())
        table.resize(std::max<size_t>(node->id + 1, table.size() * 2), 0);
    return table[node->id];
}

// Takes a fresh pair of marks: `stamp` on the path, `stamp` + 1 finished.
int fresh_stamp(sp_input_order_t* order) {
    order->stamp += 2;
    return order->stamp;
}

// Whether the node carries either mark of `stamp`.
bool is_marked(sp_input_order_t* order, node_t* node, int stamp) {
    int mark = slot_of(order->mark, node);
    return mark == stamp || mark == stamp + 1;
}

// The search from one root whose fanouts are followed: each node is appended
// once every fanout is finished, with the position where its visit started.
// `earlier` tells the nodes taken before the search (not visited again).
template <typename Earlier>
void visit_from(sp_input_order_t* order, node_t* root, int stamp, std::vector<node_t*>* nodes,
                std::vector<int>* starts, Earlier earlier) {
    std::vector<order_frame> path;
    slot_of(order->mark, root) = stamp;
    path.push_back({root, root->fanout ? root->fanout->first : nullptr, (int)nodes->size()});
    while (!path.empty()) {
        order_frame& top = path.back();
        if (!top.next_fanout) {
            slot_of(order->mark, top.node) = stamp + 1;
            nodes->push_back(top.node);
            starts->push_back(top.start);
            path.pop_back();
            continue;
        }
        node_t* next = static_cast<fanout_t*>(top.next_fanout->data)->fanout;
        top.next_fanout = top.next_fanout->next;
        if (is_marked(order, next, stamp) || earlier(next))
            continue;
        slot_of(order->mark, next) = stamp;
        path.push_back({next, next->fanout ? next->fanout->first : nullptr, (int)nodes->size()});
    }
}

// Records where each node from `first` on stands.
void index_positions(sp_input_order_t* order, int first) {
    for (int i = first; i < (int)order->nodes.size(); i++)
        slot_of(order->position, order->nodes[i]) = i;
}

// The node's position in the order, or -1 when it is not in it.
int position_of(sp_input_order_t* order, node_t* node) {
    int position = slot_of(order->position, node);
    return position < (int)order->nodes.size() && order->nodes[position] == node ? position : -1;
}

} // namespace

void sp_input_order_build(network_t* network, sp_input_order_t* order) {
    order->nodes.clear();
    order->starts.clear();
    int stamp = fresh_stamp(order);
    auto none = [](node_t*) { return false; };

    /* the inputs, then the other nodes without fanins (constants) */
    lsGen_t* gen;
    node_t* node;
    foreach_primary_input(network, gen, node) {
        if (!is_marked(order, node, stamp))
            visit_from(order, node, stamp, &order->nodes, &order->starts, none);
    }
    foreach_node(network, gen, node) {
        if (node->type != NODE_PI && node_num_fanin(node) == 0 && !is_marked(order, node, stamp))
            visit_from(order, node, stamp, &order->nodes, &order->starts, none);
    }
    index_positions(order, 0);
}

void sp_input_order_refresh(sp_input_order_t* order, int index, int fanins_moved) {
    /* when the node moved among its fanins' fanouts, the order changes from
       the outermost fanin whose visit took it in */
    if (fanins_moved) {
        node_t* node = order->nodes[index];
        int outermost = index;
        for (int i = 0; i < node->nin; i++) {
            int position = position_of(order, node->fanin[i]);
            /* a visit covering the node's; the outermost ends last */
            if (position > outermost && order->starts[position] <= index)
                outermost = position;
        }
        index = outermost;
    }

    /* the nodes the search had taken before it reached the changed node stay
       where they are; so do the ones after it: what the node reaches is
       finished when it is, before and after the change */
    node_t* changed = order->nodes[index];
    int first = order->starts[index];
    std::vector<node_t*> segment;
    std::vector<int> starts;
    auto earlier = [order, first](node_t* node) {
        int position = position_of(order, node);
        return position >= 0 && position < first;
    };
    visit_from(order, changed, fresh_stamp(order), &segment, &starts, earlier);

    /* the new stretch in place of the old one; later visits that started
       after it move with it */
    int old_length = index + 1 - first;
    int shift = (int)segment.size() - old_length;
    for (int& start : starts)
        start += first;
    for (int i = index + 1; i < (int)order->starts.size(); i++)
        if (order->starts[i] > index)
            order->starts[i] += shift;
    order->nodes.erase(order->nodes.begin() + first, order->nodes.begin() + index + 1);
    order->nodes.insert(order->nodes.begin() + first, segment.begin(), segment.end());
    order->starts.erase(order->starts.begin() + first, order->starts.begin() + index + 1);
    order->starts.insert(order->starts.begin() + first, starts.begin(), starts.end());
    index_positions(order, first);
}

std::vector<std::pair<node_t*, int>> sp_fanin_records(node_t* node) {
    std::vector<std::pair<node_t*, int>> records;
    for (int i = 0; i < node->nin; i++) {
        lsGen_t* gen;
        node_t* fanout;
        int pin;
        foreach_fanout_pin(node->fanin[i], gen, fanout, pin) records.push_back({fanout, pin});
    }
    return records;
}
