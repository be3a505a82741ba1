// Depth-first orders of a network's nodes (from the outputs, from the
// inputs, transitive fanin and fanout) and the cycle test. Every search keeps
// its path on an explicit stack, so the logic depth it can walk is bounded by
// memory, not by the call stack; nodes are visited and appended in the order
// of the plain recursive search, with the same depth bound and cycle results.
#include <climits>

#include "error/error.h"
#include "network/network.h"
#include "network/network_ahead.h"
#include "network/network_internal.h"
#include "util/util.h"

int dfs_next_stamp = 2;

namespace {

const char dfs_file[] = "network/dfs";

// The depth bound of the whole-network orders, which no network reaches.
constexpr int whole_network_bound = 1073741823;
// The cycle test has no bound.
constexpr int no_bound = INT_MAX;

// Visit marks: on the current path, or finished.
constexpr unsigned char on_path = 1;
constexpr unsigned char finished = 0;

enum class direction_t { fanins, fanouts };

// A node on the search path, the bound its neighbours are visited with, and
// the next neighbour to take (a fanin position or a fanout record).
struct frame_t {
    node_t* node;
    lsHandle_t* next_fanout;
    int bound;
    int next_fanin;
};

// Searches mark the nodes themselves: each search takes two fresh stamps,
// `stamp` for a node on its path and `stamp` + 1 for a finished one, and
// writes them into the nodes' spare field, so that a node's mark costs no
// lookup (a stamp of an earlier search is no mark). Searches never overlap.
// Once the stamps run out, the searches keep their marks in a table instead.
constexpr int last_stamp = INT_MAX - 2;

// One search: its direction, its marks (stamps, or the visit table when
// stamp is 0), the order found so far (none for the cycle test) and the path
// of frames.
struct search_t {
    direction_t direction;
    int stamp;
    visit_marks_t marks;
    array_t* order;
    array_t* path;
    int depth;
};

search_t search_start(direction_t direction, int expected_nodes, bool keep_order) {
    search_t search;
    search.direction = direction;
    search.stamp = 0;
    if (dfs_next_stamp >= 2 && dfs_next_stamp <= last_stamp) {
        search.stamp = dfs_next_stamp;
        dfs_next_stamp += 2;
    } else {
        visit_marks_init(&search.marks, expected_nodes);
    }
    search.order = keep_order ? array_make(node_t*, expected_nodes) : nullptr;
    search.path = array_make(frame_t, 0);
    search.depth = 0;
    return search;
}

// Releases the table and the path; the order is the caller's.
void search_end(search_t& search) {
    if (!search.stamp)
        visit_marks_free(&search.marks);
    array_free(search.path);
}

// Marks a node as on the path and answers 1 when it had no mark; otherwise
// answers 0 with the mark it has.
int mark_new(search_t& search, node_t* node, unsigned char* mark) {
    if (search.stamp) {
        if (node->spare == search.stamp || node->spare == search.stamp + 1) {
            *mark = node->spare == search.stamp ? on_path : finished;
            return 0;
        }
        node->spare = search.stamp;
        return 1;
    }
    unsigned char* slot;
    if (!visit_marks_find_or_add(&search.marks, node, &slot, on_path)) {
        *mark = *slot;
        return 0;
    }
    return 1;
}

void mark_finished(search_t& search, node_t* node) {
    if (search.stamp) {
        node->spare = search.stamp + 1;
        return;
    }
    unsigned char* mark;
    visit_marks_find_or_add(&search.marks, node, &mark, finished);
    *mark = finished;
}

// The first fanout record of a node when the search follows fanouts.
lsHandle_t* first_fanout(node_t* node, direction_t direction) {
    return direction == direction_t::fanouts && node->fanout ? node->fanout->first : nullptr;
}

// Following fanins, the marks of all of them are asked for at once: each is
// looked at soon, and their cache misses then overlap.
void push(search_t& search, node_t* node, int bound) {
    if (search.direction == direction_t::fanins && search.stamp && bound > 0)
        for (int i = 0; i < node->nin; i++)
            __builtin_prefetch(&node->fanin[i]->spare);
    frame_t frame = {node, first_fanout(node, search.direction), bound, 0};
    array_store(frame_t, search.path, search.depth++, frame);
}

// The next neighbour of the frame's node, or null when all are taken. With a
// bound of 0 or less the neighbours would visit nothing, so none is taken.
node_t* next_neighbour(frame_t& frame, direction_t direction) {
    if (frame.bound <= 0)
        return nullptr;
    if (direction == direction_t::fanins) {
        if (frame.next_fanin >= frame.node->nin)
            return nullptr;
        node_t* next = frame.node->fanin[frame.next_fanin++];
        /* the next sibling's fanin array, while this one is searched */
        if (frame.next_fanin < frame.node->nin) {
            const node_t* sibling = frame.node->fanin[frame.next_fanin];
            if (sibling->fanin)
                prefetch_bytes(sibling->fanin, sibling->nin * sizeof(node_t*));
        }
        return next;
    }
    if (!frame.next_fanout)
        return nullptr;
    fanout_t* record = static_cast<fanout_t*>(frame.next_fanout->data);
    frame.next_fanout = frame.next_fanout->next;
    return record->fanout;
}

// Runs the search down from the frames on the path until the path is empty:
// a node whose neighbours are all done is finished and appended. 0 when a
// neighbour is found on the path (a cycle); the path then stays as it was.
int walk(search_t& search) {
    while (search.depth > 0) {
        frame_t top = array_item(frame_t, search.path, search.depth - 1);
        node_t* next = next_neighbour(top, search.direction);

        /* every neighbour done: the node is finished */
        if (!next) {
            mark_finished(search, top.node);
            if (search.order)
                array_store_last(node_t*, search.order, top.node);
            search.depth--;
            continue;
        }

        /* the neighbour: a cycle, done already, or visited now */
        array_store(frame_t, search.path, search.depth - 1, top);
        unsigned char mark;
        if (!mark_new(search, next, &mark)) {
            if (mark == on_path)
                return 0;
            continue;
        }
        push(search, next, top.bound - 1);
    }
    return 1;
}

// The visit of a node with a bound: nothing for a bound of 0 or less, 0 for a
// node on the path, nothing more for a finished one.
int visit(search_t& search, node_t* node, int bound) {
    if (bound <= 0)
        return 1;
    unsigned char mark;
    if (!mark_new(search, node, &mark))
        return mark == finished;
    push(search, node, bound - 1);
    return walk(search);
}

// A root of a whole-network order: skipped when finished, a cycle when on the
// path, otherwise its neighbours are visited with the whole-network bound.
int visit_root(search_t& search, node_t* root) {
    unsigned char mark;
    if (!mark_new(search, root, &mark))
        return mark == finished;
    push(search, root, whole_network_bound);
    return walk(search);
}

// The order of a finished search, or the fatal stop after a cycle.
array_t* order_or_fail(search_t& search, int acyclic, int line, const char* message) {
    search_end(search);
    if (!acyclic)
        fail(dfs_file, line, message);
    return search.order;
}

// Whether a primary output carries a latch's clock.
int is_latch_control(network_t* network, node_t* output) {
    return network_is_control(network, output);
}

// The order from the outputs, optionally with the latch control outputs
// first.
array_t* dfs_from_outputs(network_t* network, bool control_first, int line) {
    search_t search = search_start(direction_t::fanins, lsLength(network->nodes), true);
    int acyclic = 1;

    /* the latch control outputs, when asked */
    lsHandle_t* item;
    if (control_first)
        for (item = network->po->first; acyclic && item; item = item->next)
            if (is_latch_control(network, (node_t*)item->data))
                acyclic = visit_root(search, (node_t*)item->data);

    /* the (other) outputs */
    for (item = network->po->first; acyclic && item; item = item->next)
        if (!control_first || !is_latch_control(network, (node_t*)item->data))
            acyclic = visit_root(search, (node_t*)item->data);

    /* the nodes whose results nobody reads */
    for (item = network->nodes->first; acyclic && item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (node->type != NODE_PO && lsLength(node->fanout) == 0)
            acyclic = visit_root(search, node);
    }
    return order_or_fail(search, acyclic, line, "network_dfs: network contains a cycle\n");
}

// The transitive fanin or fanout of a node: each neighbour visited with the
// level as bound.
array_t* transitive(node_t* node, int level, direction_t direction, int line, const char* message) {
    search_t search = search_start(direction, 0, true);
    int acyclic = 1;
    frame_t neighbours = {node, first_fanout(node, direction), level, 0};
    for (node_t* next; acyclic && (next = next_neighbour(neighbours, direction));)
        acyclic = visit(search, next, level);
    return order_or_fail(search, acyclic, line, message);
}

// The cycle report: the nodes of the path that closed the cycle, from the
// root down.
void report_cycle(search_t& search) {
    error_append("error: network contains a cycle\n");
    for (int i = 0; i < search.depth; i++) {
        error_append("node '");
        error_append(node_name(array_item(frame_t, search.path, i).node));
        error_append("' is on the cycle\n");
    }
}

} // namespace

array_t* network_dfs(network_t* network) { return dfs_from_outputs(network, false, 72); }

array_t* network_special_dfs(network_t* network) { return dfs_from_outputs(network, true, 103); }

array_t* network_dfs_from_input(network_t* network) {
    search_t search = search_start(direction_t::fanouts, lsLength(network->nodes), true);
    int acyclic = 1;

    /* the inputs, then the other nodes without fanins (constants) */
    lsHandle_t* item;
    for (item = network->pi->first; acyclic && item; item = item->next)
        acyclic = visit_root(search, (node_t*)item->data);
    for (item = network->nodes->first; acyclic && item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (node->type != NODE_PI && node->nin == 0)
            acyclic = visit_root(search, node);
    }
    return order_or_fail(search, acyclic, 126,
                         "network_dfs_from_input: network contains a cycle\n");
}

array_t* network_tfi(node_t* node, int level) {
    return transitive(node, level, direction_t::fanins, 148,
                      "network_tfi: network contains a cycle\n");
}

array_t* network_tfo(node_t* node, int level) {
    return transitive(node, level, direction_t::fanouts, 170,
                      "network_tfo: network contains a cycle\n");
}

int network_is_acyclic(network_t* network) {
    search_t search = search_start(direction_t::fanins, lsLength(network->nodes), false);
    int acyclic = 1;

    /* the drivers of the outputs, then every node not reached yet */
    lsHandle_t* item;
    for (item = network->po->first; acyclic && item; item = item->next) {
        node_t* output = (node_t*)item->data;
        if (output->nin > 0)
            acyclic = visit(search, output->fanin[0], no_bound);
    }
    for (item = network->nodes->first; acyclic && item; item = item->next)
        acyclic = visit(search, (node_t*)item->data, no_bound);

    if (!acyclic)
        report_cycle(search);
    search_end(search);
    return acyclic;
}
