// Depth-first orders of a network's nodes (from the outputs, from the
// inputs, transitive fanin and fanout) and the cycle test. Every search keeps
// its path on an explicit stack, so the logic depth it can walk is bounded by
// memory, not by the call stack; nodes are visited and appended in the order
// of the plain recursive search, with the same depth bound and cycle results.
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "error/error.h"
#include "network/network.h"
#include "network/network_ahead.h"
#include "network/network_internal.h"
#include "util/util.h"
#include "util/util_large_pages.h"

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

/* ------------------------------------------------------------------------ */
/* The whole-network order over dense arrays                                 */
/* ------------------------------------------------------------------------ */

// The order from the outputs follows pointers from node to fanin array to
// fanin node, each a cache miss in a large network, one after another down
// every path. Instead, each listed node gets a record in one dense array:
// its fanin count, the node itself and the places of its fanins' records.
// A first pass along the list places the records and writes each node's
// place into its spare field (as -1 - place, a value no stamp takes); a
// second pass reads each node's fanins' places from their spare fields
// (misses that are independent and asked for ahead), a fanin being listed
// when its list item is in the network's node list. The search then reads
// one record per node reached and, once the node is finished, appends the
// node the record holds. The marks of the search lie apart from the
// records, two bits a record in a small array, so that a fanin found
// already reached costs no look at its record.
// A fanin not on the list (it would be visited all the same), a list item
// that is not its node's own, a null fanin or a cycle leave it to the
// general search, which then finds the order (or reports the cycle) itself.
// The depth bound of the whole-network orders is never reached, so the
// dense search has none.

// A node on the path of the dense search: its record's place and the place
// of its next fanin's.
struct dense_frame_t {
    int place;
    int next;
};

struct dense_graph_t {
    util_large_vector_t<node_t*> nodes; // in list order
    // The records: fanin count, the node (two words), then the fanins'
    // places. Records lie at least record_fanins words apart, so a place
    // divided by record_fanins numbers the record's marks.
    util_large_vector_t<int> records;
    util_large_vector_t<std::uint64_t> marks; // two bits a record
    std::vector<int> unread;                  // places of the nodes nobody reads, in list order
    std::vector<dense_frame_t> path;
};

// Kept with their capacity from one order to the next.
dense_graph_t dense;

constexpr unsigned dense_on_path = 1, dense_finished = 2;
constexpr int record_count = 0, record_node = 1, record_fanins = 3;

// The node of the record at `record`.
inline node_t* record_node_of(const int* record) {
    node_t* node;
    std::memcpy(&node, record + record_node, sizeof node);
    return node;
}

// The mark of the record at `place` (0 before the search reaches it), and
// the word and shift that hold it.
struct mark_at {
    std::uint64_t* word;
    unsigned shift;
    mark_at(std::uint64_t* marks, int place) {
        unsigned index = (unsigned)place / record_fanins;
        word = marks + (index >> 5);
        shift = (index & 31) * 2;
    }
    unsigned get() const { return (unsigned)(*word >> shift) & 3; }
    void set_on_path() const { *word |= (std::uint64_t)dense_on_path << shift; }
    void set_finished() const { *word ^= (std::uint64_t)(dense_on_path ^ dense_finished) << shift; }
};

// The place of a node's record, or -1 when the node is not on the list.
inline int dense_place_checked(const node_t* node, const lsList_t* listed, int places) {
    int place = -1 - node->spare;
    if (node->net_item.list != listed || place < 0 || place >= places)
        return -1;
    return place;
}

// What gathering a node's fanins reads is asked for a few nodes ahead, each
// step with what the step before brought: the node's head (its fanin array
// pointer), its fanin array, then its fanins' spare fields and list items.
constexpr int dense_heads_ahead = 40, dense_arrays_ahead = 28, dense_fanins_ahead = 14;

__attribute__((always_inline)) inline void prefetch_for_records(int i) {
    int count = (int)dense.nodes.size();
    if (i + dense_heads_ahead < count)
        prefetch_node_head(dense.nodes[i + dense_heads_ahead]);
    if (i + dense_arrays_ahead < count) {
        const node_t* node = dense.nodes[i + dense_arrays_ahead];
        if (node->fanin)
            prefetch_bytes(node->fanin, node->nin * sizeof(node_t*));
    }
    if (i + dense_fanins_ahead < count) {
        const node_t* node = dense.nodes[i + dense_fanins_ahead];
        for (int k = 0; k < node->nin; k++)
            if (const node_t* fanin = node->fanin[k]) {
                __builtin_prefetch(&fanin->spare);
                __builtin_prefetch(&fanin->net_item.list);
            }
    }
}

// Places the listed nodes' records, notes the nodes nobody reads and makes
// the records; false when the general search must find the order.
bool dense_build(network_t* network) {
    dense.nodes.clear();
    dense.unread.clear();
    dense.nodes.reserve((std::size_t)lsLength(network->nodes));
    int place = 0;
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (item != &node->net_item)
            return false; // an item that is not the node's own
        node->spare = -1 - place;
        dense.nodes.push_back(node);
        if (node->type != NODE_PO && lsLength(node->fanout) == 0)
            dense.unread.push_back(place);
        place += record_fanins + node->nin;
    }
    int places = place;
    int count = (int)dense.nodes.size();
    dense.records.resize((std::size_t)places);
    int* records = dense.records.data();
    const lsList_t* listed = network->nodes;
    for (int i = 0; i < count; i++) {
        prefetch_for_records(i);
        const node_t* node = dense.nodes[i];
        int* record = records + (-1 - node->spare);
        record[record_count] = node->nin;
        std::memcpy(record + record_node, &node, sizeof node);
        for (int k = 0; k < node->nin; k++) {
            const node_t* fanin = node->fanin[k];
            int fanin_place = fanin ? dense_place_checked(fanin, listed, places) : -1;
            if (fanin_place < 0)
                return false;
            record[record_fanins + k] = fanin_place;
        }
    }
    dense.marks.assign((std::size_t)places / record_fanins / 32 + 1, 0);
    return true;
}

// Asks for the records of the fanins of the record at `place` that the
// search has not reached: each is looked at soon, and their misses overlap.
__attribute__((always_inline)) inline void prefetch_new_fanins(const int* records,
                                                               std::uint64_t* marks, int place) {
    const int* fanins = records + place + record_fanins;
    for (int k = 0; k < records[place + record_count]; k++)
        if (!mark_at(marks, fanins[k]).get())
            __builtin_prefetch(&records[fanins[k]]);
}

// The search from the node whose record is at `root`, appending each node
// once its fanins are done; false on a cycle.
bool dense_visit_root(int root, array_t* order) {
    const int* records = dense.records.data();
    std::uint64_t* marks = dense.marks.data();
    mark_at root_mark(marks, root);
    if (root_mark.get())
        return root_mark.get() == dense_finished;
    root_mark.set_on_path();
    prefetch_new_fanins(records, marks, root);
    std::vector<dense_frame_t>& path = dense.path;
    std::size_t depth = 0;
    if (path.empty())
        path.resize(64);
    path[depth++] = {root, root + record_fanins};
    while (depth > 0) {
        dense_frame_t& top = path[depth - 1];
        const int* record = records + top.place;
        if (top.next == top.place + record_fanins + record[record_count]) {
            mark_at(marks, top.place).set_finished();
            array_store_last(node_t*, order, record_node_of(record));
            depth--;
            continue;
        }
        int next = records[top.next++];
        mark_at next_mark(marks, next);
        if (unsigned mark = next_mark.get()) {
            if (mark == dense_on_path)
                return false;
            continue;
        }
        next_mark.set_on_path();
        prefetch_new_fanins(records, marks, next);
        if (depth == path.size())
            path.resize(2 * depth);
        path[depth++] = {next, next + record_fanins};
    }
    return true;
}

// The order from the outputs over the dense arrays, as dfs_from_outputs finds
// it; null when the general search must find it.
array_t* dense_dfs_from_outputs(network_t* network, bool control_first) {
    if (!dense_build(network))
        return nullptr;
    array_t* order = array_make(node_t*, (int)dense.nodes.size());
    bool acyclic = true;

    /* the latch control outputs, when asked, then the (other) outputs */
    int places = (int)dense.records.size();
    for (int pass = control_first ? 0 : 1; acyclic && pass < 2; pass++) {
        for (lsHandle_t* item = network->po->first; acyclic && item; item = item->next) {
            node_t* output = (node_t*)item->data;
            if (control_first && is_latch_control(network, output) != (pass == 0))
                continue;
            int place = dense_place_checked(output, network->nodes, places);
            if (place < 0) {
                array_free(order);
                return nullptr;
            }
            acyclic = dense_visit_root(place, order);
        }
    }

    /* the nodes whose results nobody reads */
    for (std::size_t i = 0; acyclic && i < dense.unread.size(); i++)
        acyclic = dense_visit_root(dense.unread[i], order);
    if (!acyclic) {
        array_free(order);
        return nullptr;
    }
    return order;
}

// The order from the outputs, optionally with the latch control outputs
// first.
array_t* dfs_from_outputs(network_t* network, bool control_first, int line) {
    if (array_t* order = dense_dfs_from_outputs(network, control_first))
        return order;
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
