// Helpers shared inside the retime package: the command handlers, the
// searches of the graph construction and the names of vertices in listings.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "array/array.h"
#include "node/node.h"
#include "retime/retime.h"

// The commands.
int com_retime(network_t** network, int argc, char** argv);
int com__check_tr(network_t** network, int argc, char** argv);
int com__print_stats(network_t** network, int argc, char** argv);

// The equation of the flip-flop gate in the library.
constexpr const char* RETIME_DFF_EQUATION = "f=a;";

// The name of a vertex's node in listings ("REG_SHAR_NODE" for the
// register-sharing vertices); valid until the next call.
const char* re_vertex_name(re_node_t* vertex);

// The flip-flop gate of the current library for the latch type, or null.
lib_gate_t* retime_flip_flop(int latch_type);
// 1 when the node is internal, bound to the flip-flop and its first fanout
// is a latch end: the gate in front of a latch in a mapped network.
int retime_is_flip_flop_node(node_t* node, lib_gate_t* flip_flop);

// The given time of a terminal node relative to its synchronising clock
// edge, or RETIME_NOT_SET.
double retime_get_user_constraint(node_t* node);

// A step of the walk over the latches no edge has crossed: appends the
// internal fanouts of the latch's output node that `listed` does not hold
// yet to `list` (both in the pair behind `arg`); 0.
struct re_listing_t {
    array_t* list;
    st_table_t* listed;
};
int re_table_to_array(char* latch, char* value, char* arg);
// The fanout count of a node through any number of latches, `end(node)`
// giving the other end of the latch a node belongs to, or null.
template <typename LatchEnd> int re_count_fanouts(node_t* node, LatchEnd end) {
    int count = 0;
    std::vector<node_t*> pending{node};
    while (!pending.empty()) {
        node_t* current = pending.back();
        pending.pop_back();
        lsGen_t* gen;
        node_t* fanout;
        foreach_fanout(current, gen, fanout) {
            if (node_t* other = end(fanout))
                pending.push_back(other);
            else
                count++;
        }
    }
    return count;
}
// The load one fanout adds when it is no latch end: its pin's load, or an
// output's given load.
double re_pin_load(node_t* fanout, int pin);
// The load a node drives through any number of latches, `end(node)` giving
// the other end of the latch a node (or the flip-flop node in front of one)
// belongs to, or null. A walk with its own stack: the load behind a latch is
// summed on its own and then added, as each node's load is the sum over its
// fanouts in fanout order.
template <typename LatchEnd> double re_gate_load(node_t* node, LatchEnd end) {
    struct frame_t {
        lsHandle_t* next;
        double load;
    };
    std::vector<frame_t> stack{{node->fanout->first, 0.0}};
    for (;;) {
        frame_t& top = stack.back();
        if (!top.next) {
            double load = top.load;
            stack.pop_back();
            if (stack.empty())
                return load;
            stack.back().load += load;
            continue;
        }
        fanout_t* record = (fanout_t*)top.next->data;
        top.next = top.next->next;
        if (node_t* other = end(record->fanout))
            stack.push_back({other->fanout->first, 0.0});
        else
            top.load += re_pin_load(record->fanout, record->pin);
    }
}
// The gates a rebuild binds nodes to, each with the node computing its
// function when that reads the gate's inputs in pin order and the gate has
// no feedback pin (null otherwise): a node bound to such a gate takes its
// fanins in pin order, so its pins need no matching by name.
class re_gate_bindings_t {
  public:
    node_t* function(lib_gate_t* gate);

  private:
    struct known_t {
        lib_gate_t* gate;
        node_t* function;
    };
    std::vector<known_t> known_;
};
// Binds a node (no primary input) to a gate whose function node `function`
// reads its inputs in pin order, as lib_set_gate does: the node computes the
// function over `fanins` (a new array of the function's input count, in pin
// order, which the node takes), or over its own fanins as they stand, their
// fanout records unmoved, when `fanins` is null.
void re_bind_in_pin_order(node_t* node, lib_gate_t* gate, node_t* function, node_t** fanins);

// What a rebuild keeps from step to step: the gate bindings, and the
// internal nodes it made whose gate is none or a register gate, in the
// order made (that of the node list), for the mapped clean-up.
struct re_rebuild_t {
    re_gate_bindings_t bindings;
    std::vector<node_t*> register_nodes;

    // When the register chains make every latch of the network (an
    // unmapped rebuild), the latches hung on each node, by the node's id
    // from `hung_base` on, in the order made, which is their order among
    // the node's fanouts: a register to share is found here instead of by
    // a walk over the node's fanouts. -1 when the walk is taken.
    long hung_base = -1;
    struct hung_t {
        latch_t* latch;
        int next; // the next one hung on the same node, or -1
    };
    std::vector<int> hung_first, hung_last; // by id - hung_base, -1 when none
    std::vector<hung_t> hung;
};
// retime_add_latches_to_network within a rebuild.
void re_add_register_chain(network_t* network, node_t* source, node_t** fanins, int position,
                           int count, lib_gate_t* flip_flop, int* initial_values,
                           re_rebuild_t& rebuild);

// Vertices and edges made in numbers by the graph construction are taken
// from blocks the graph owns, in the order made: a vertex as
// retime_alloc_node makes it, an edge to be filled. The first blocks are
// sized by `vertices` and `edges`; later ones as needed.
void re_graph_reserve(re_graph_t* graph, int vertices, int edges);
re_node_t* re_graph_block_vertex(re_graph_t* graph);
// The vertex blocks in the order taken, with the records taken from each:
// the construction takes its vertices in id order, so a vertex's place
// among them is its id unless the graph was changed otherwise.
std::vector<std::pair<const re_node_t*, int>> re_graph_vertex_blocks(const re_graph_t* graph);

// The ids of a graph's vertices found from their addresses in its vertex
// blocks, so that a pass over edges learns a source's id without reading
// the source's record.
class re_vertex_places_t {
  public:
    explicit re_vertex_places_t(re_graph_t* graph)
        : vertices_((re_node_t**)graph->nodes->data), count_(array_length(graph->nodes)),
          blocks_(re_graph_vertex_blocks(graph)) {}

    // The vertex's id when it lies in the blocks at the place of the
    // graph's vertex of that id, else -1.
    int place_of(const re_node_t* vertex) const {
        int place = 0;
        for (const auto& block : blocks_) {
            std::uintptr_t offset = (std::uintptr_t)vertex - (std::uintptr_t)block.first;
            if (offset < (std::uintptr_t)block.second * sizeof(re_node_t)) {
                place += (int)(offset / sizeof(re_node_t));
                return place < count_ && vertices_[place] == vertex ? place : -1;
            }
            place += block.second;
        }
        return -1;
    }
    // The vertex's id, from its place where it has one.
    int id_of(const re_node_t* vertex) const {
        int place = place_of(vertex);
        return place >= 0 ? place : vertex->id;
    }

  private:
    re_node_t** vertices_;
    int count_;
    std::vector<std::pair<const re_node_t*, int>> blocks_;
};

// An edge in the graph's blocks, of the given id and ends, carrying no
// latches; the caller appends it to the graph's edges and enters it in its
// ends' arrays.
re_edge_t* re_graph_block_edge(re_graph_t* graph, int id, re_node_t* from, re_node_t* to,
                               int fanin_index, int weight, double cost);

// "Latches with unknown synchronization type assumed ... triggered" when
// some latch had no type and the others agree on one.
void retime_report_unknown_type(int unknown_type, int latch_type);

/* minimum-register retiming */

// One cell of the W/D matrix: the fewest registers on a path, and the
// largest scaled delay of such a path (ends included once computed).
struct re_wd_t {
    int W; // RETIME_NO_EDGE_WEIGHT: no path
    long long D;
};

// The linear program of the minimum-register retiming: n variables (the
// vertices by program index, then the two hosts), m = m1 + m2 + m3 rows,
// the translation T of the lags, and the tableau in re_simplx's layout.
struct re_program_t {
    int n = 0, m = 0, m1 = 0, m2 = 0, m3 = 0;
    long long translation = 0;
    std::vector<std::vector<double>> tableau;
    std::vector<re_node_t*> vertex_of; // program index -> vertex, below n - 2
};

// A delay or time in thousandths, rounded up.
long long re_scaled(double value);
// T: the registers on the counting edges times the number of edges.
long long re_translation(re_graph_t* graph);
// Fills the n x n W/D matrix (row by row) of a graph whose vertices carry
// their program indices and scaled delays.
void re_computeWD(re_graph_t* graph, int n, const std::vector<re_node_t*>& vertex_of,
                  std::vector<re_wd_t>& matrix);
// Numbers the variables, scales the delays and states the program for the
// period c on a graph with its register-sharing vertices.
re_program_t re_min_register_program(re_graph_t* graph, double c);

/* initial states */

// The value of a node's function on inputs of 0 and 1 by fanin position:
// 0 or 1, or 2 (unknown) for a node without a cover or an input that is
// neither.
int re_evaluate_node(node_t* node, const std::vector<int>& inputs);
