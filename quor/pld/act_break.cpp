// Basic-block restructuring: every node that needs blocks becomes the block
// at the root of its ACT plus a new node per further block, while the block
// netlist is written: the network's inputs and outputs and one BASIC_BLOCK
// instance per block.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pld/act_internal.h"
#include "util/util.h"

// Turns network nodes with a non-zero cost record into single blocks and prints the matching
// netlist to BDNET_FILE. act_break_network first settles the nets of nodes that need no block,
// then passes the nodes in depth-first order to act_break_node, which sets up the marks,
// PRESENT_ACT and the work arrays that act_get_function relies on. act_get_function recurses from
// the ACT's root, prints the blocks children first and cuts the ACT at their borders. Nodes kept
// on shared vertices are released only after the whole ACT is covered, because later parents still
// ask for them.
int instance_num = 0;
// Counts the blocks built with patterns 4 to 7, the ones that drive S1 with a variable; reset per
// network.
int num_or_patterns = 0;
// Filled in step with vertex_node_array, children before parents, so the root's block is the last
// entry. Both exist only while act_break_node runs.
array_t* my_node_array = nullptr;
array_t* vertex_node_array = nullptr;

/* nets and pin lines */

const char* act_get_node_fn_type(node_t* signal, st_table_t* cost_table) {
    // A null result means the signal has no substitute net and goes by its own name. Node types
    // other than these two skip the constant test and count as -1.
    int constant = node_type(signal) == NODE_INTERNAL || node_type(signal) == NODE_UNASSIGNED
                       ? pld_constant_value(signal)
                       : -1;
    if (constant == 1 && node_num_fanin(signal) == 0)
        return "Vdd";
    if (constant == 0 && node_num_fanin(signal) == 0)
        return "GND";
    if (node_type(signal) == NODE_INTERNAL && node_function(signal) == FUNC_BUF) {
        node_t* source = node_get_fanin(signal, 0);
        // Fanins come first in act_break_network's order, so the source's driver is already
        // settled and chains collapse: if b1 buffers x and b2 buffers b1, b1 gets x and b2 then
        // gets x as well.
        act_cost_t* record = act_cost_of(source, cost_table);
        if (node_type(source) != NODE_PI && record && record->driver_name)
            return record->driver_name;
        return node_long_name(source);
    }
    act_cost_t* record =
        node_type(signal) == NODE_INTERNAL ? act_cost_of(signal, cost_table) : nullptr;
    if (record && record->cost == 0)
        return record->act && record->act->value == ACT_ZERO ? "GND" : "Vdd";
    return nullptr;
}

namespace {

// The net of a signal: its driver name, else its own name.
const char* net_of(node_t* signal, st_table_t* cost_table) {
    const char* driver = act_get_node_fn_type(signal, cost_table);
    return driver ? driver : node_long_name(signal);
}

void pin_line(const char* pin, const char* net) {
    fprintf(BDNET_FILE, "        \"%s\"           :         \"", pin);
    fprintf(BDNET_FILE, "%s", net);
    fprintf(BDNET_FILE, "\";\n");
}

} // namespace

// A constant is recognised by having no fanin. For other inputs the net printed is that of fanin
// 0, not of the input itself, so callers must pass a node that stands for its first fanin.
void print_node_with_string(node_t* input, const char* pin, st_table_t* cost_table) {
    int constant = node_num_fanin(input) == 0 ? pld_constant_value(input) : -1;
    if (constant >= 0)
        pin_line(pin, constant ? "Vdd" : "GND");
    else
        pin_line(pin, net_of(node_get_fanin(input, 0), cost_table));
}

// Prints the instance and its eight pins but not its "out" line, which the caller must add next.
// The inputs remain the caller's; only the intermediate nodes built here are freed.
node_t* basic_block_node(node_t* A0, node_t* A1, node_t* SA, node_t* B0, node_t* B1, node_t* SB,
                         node_t* S0, node_t* S1, st_table_t* cost_table) {
    /* the instance */
    fprintf(BDNET_FILE, "\n INSTANCE \"BASIC_BLOCK\":physical NAME = INST%d;\n", instance_num++);
    const char* pins[] = {"A0", "A1", "SA", "B0", "B1", "SB", "S0", "S1"};
    node_t* inputs[] = {A0, A1, SA, B0, B1, SB, S0, S1};
    for (int i = 0; i < 8; i++)
        print_node_with_string(inputs[i], pins[i], cost_table);

    /* (S0 + S1) ? (SB ? B1 : B0) : (SA ? A1 : A0) */
    node_t* a = act_mux_node(SA, A0, A1);
    node_t* b = act_mux_node(SB, B0, B1);
    // Patterns 0 to 3 tie S1 to 0, which leaves S0 alone as the select; with S0 = 0 and S1 = 1 the
    // B side is chosen.
    node_t* either = node_or(S0, S1);
    node_t* select = node_simplify(either, nullptr, 2);
    node_t* block = act_mux_node(select, a, b);
    for (node_t* part : {a, b, either, select})
        node_free(part);
    return block;
}

/* releasing what breaking kept */

void set_mark_act(act_vertex_t* root) {
    // The root's current mark stands for "not yet visited" and its complement for "visited", so no
    // pass is needed to reset marks. This holds only if the whole ACT carries one mark on entry.
    MARK_VALUE = root->mark;
    MARK_COMPLEMENT_VALUE = MARK_VALUE == 1 ? 0 : 1;
}

namespace {

void release_kept_literals(act_vertex_t* vertex) {
    // Flipping before the descent makes a child with an equal mark one that was already handled,
    // so a shared vertex is released once.
    vertex->mark = vertex->mark ? 0 : 1;
    if (vertex->multiple_fo && vertex->node && !act_is_terminal(vertex)) {
        node_free(vertex->node);
        vertex->node = nullptr;
    }
    vertex->multiple_fo = 0;
    if (vertex->value != ACT_DECISION)
        return;
    for (act_vertex_t* child : {vertex->low, vertex->high})
        if (child->mark != vertex->mark)
            release_kept_literals(child);
}

} // namespace

void free_nodes_in_act_and_change_multiple_fo(act_vertex_t* root) {
    set_mark_act(root);
    release_kept_literals(root);
}

void free_node_if_possible(node_t* node, act_vertex_t* vertex) {
    bool constant = node_num_fanin(node) == 0 && pld_constant_value(node) >= 0;
    // A shared vertex still holds this node for its other parents, so it must survive. Constants
    // are exempt because act_get_function makes a new one on each visit to a terminal and stores
    // none.
    if (!constant && vertex && vertex->multiple_fo)
        return;
    node_free(node);
}

void act_act_free(node_t* node) {
    act_slot_t* slot = act_slot_of(node);
    // Detaching the root first keeps local_actFree from reaching the vertices through this entry,
    // so they outlive it.
    if (slot->local)
        slot->local->act->root = nullptr;
    local_actFree(node);
}

/* one block */

namespace {

// An input of a block: a constant, the output of a child (the vertex
// under `parent` on the `which` side), or the variable of a vertex.
struct block_pin_t {
    enum { CONSTANT, CHILD, VARIABLE } kind;
    int value;             // CONSTANT
    act_vertex_t* parent;  // CHILD
    int which;             // CHILD
    act_vertex_t* vertex;  // VARIABLE
};

block_pin_t constant_pin(int value) { return {block_pin_t::CONSTANT, value, nullptr, 0, nullptr}; }
block_pin_t child_pin(act_vertex_t* parent, int which) {
    return {block_pin_t::CHILD, 0, parent, which, nullptr};
}
block_pin_t variable_pin(act_vertex_t* v) { return {block_pin_t::VARIABLE, 0, nullptr, 0, v}; }

act_vertex_t* child_of(act_vertex_t* parent, int which) { return which ? parent->high : parent->low; }

// The eight pins of a pattern at v, the vertices the block absorbs besides
// v, and the edges from the block to the vertices outside it.
struct block_shape_t {
    block_pin_t pins[8];
    std::vector<act_vertex_t*> absorbed;
    // Each edge is a parent and a side, 0 for low and 1 for high.
    std::vector<std::pair<act_vertex_t*, int>> outside_edges;
};

block_shape_t shape_of(act_vertex_t* v) {
    // L and H may be terminals; the patterns that look below them rely on the covering step having
    // chosen pattern_num to fit the ACT.
    act_vertex_t *L = v->low, *H = v->high;
    block_pin_t c0 = constant_pin(0), c1 = constant_pin(1);
    switch (v->pattern_num) {
    case 0:
        return {{c0, child_pin(v, 0), c1, c0, child_pin(v, 1), c1, variable_pin(v), c0},
                {},
                {{v, 0}, {v, 1}}};
    case 1:
        return {{child_pin(L, 0), child_pin(L, 1), variable_pin(L), c0, child_pin(v, 1), c1,
                 variable_pin(v), c0},
                {L},
                {{L, 0}, {L, 1}, {v, 1}}};
    case 2:
        return {{c0, child_pin(v, 0), c1, child_pin(H, 0), child_pin(H, 1), variable_pin(H),
                 variable_pin(v), c0},
                {H},
                {{v, 0}, {H, 0}, {H, 1}}};
    case 3:
        return {{child_pin(L, 0), child_pin(L, 1), variable_pin(L), child_pin(H, 0),
                 child_pin(H, 1), variable_pin(H), variable_pin(v), c0},
                {L, H},
                {{L, 0}, {L, 1}, {H, 0}, {H, 1}}};
    case 4:
        // Here v->high and L->high are the same vertex, so v OR L selects it on B1; otherwise the
        // A side decides on L->low. Both edges to that vertex are listed for cutting.
        return {{child_pin(L->low, 0), child_pin(L->low, 1), variable_pin(L->low), c0,
                 child_pin(v, 1), c1, variable_pin(v), variable_pin(L)},
                {L, L->low},
                {{L->low, 0}, {L->low, 1}, {v, 1}, {L, 1}}};
    case 5:
        // v->low is 0 and H->high equals H->low->high. With v = 0 both sides give 0; with v = 1, H
        // OR H->low picks H->high, else H->low->low.
        return {{c0, child_pin(H->low, 0), variable_pin(v), c0, child_pin(H, 1), variable_pin(v),
                 variable_pin(H), variable_pin(H->low)},
                {H, H->low},
                {{v, 0}, {H->low, 0}, {H, 1}, {H->low, 1}}};
    case 6:
        // Only constants lie below these vertices. The output is 0 just when v = 1 and H or H->low
        // is 1: v = 1, H = 0, H->low = 1 selects B1, which is 0.
        return {{c0, c1, c1, c1, c0, variable_pin(v), variable_pin(H), variable_pin(H->low)},
                {H, H->low},
                {{v, 0}, {H, 1}, {H->low, 0}, {H->low, 1}}};
    case 7:
        // The mirror of pattern 5: v->high is 0, so v = 1 selects the grounded input on either
        // side.
        return {{child_pin(L->low, 0), c0, variable_pin(v), child_pin(L, 1), c0, variable_pin(v),
                 variable_pin(L), variable_pin(L->low)},
                {L, L->low},
                {{v, 1}, {L->low, 0}, {L, 1}, {L->low, 1}}};
    default:
        printf(" act_get_function(): unknown pattern_num %d found\n", v->pattern_num);
        exit(1);
    }
}

} // namespace

node_t* act_get_function(network_t* network, act_vertex_t* v, st_table_t* cost_table) {
    /* terminals, vertices met before, literals */
    if (act_is_terminal(v)) {
        v->mark = MARK_COMPLEMENT_VALUE;
        return node_constant(v->value);
    }
    // A second visit is legal only for a shared vertex, which returns the node stored the first
    // time. For any other vertex it means the covering and the ACT disagree.
    if (v->mark == MARK_COMPLEMENT_VALUE) {
        if (v->multiple_fo)
            return v->node;
        printf("error: act_get_function()\n");
        exit(1);
    }
    v->mark = MARK_COMPLEMENT_VALUE;
    if (act_is_literal_vertex(v)) {
        node_t* literal = get_node_literal_of_vertex(v, network);
        if (v->multiple_fo)
            v->node = literal;
        return literal;
    }

    /* the block: its children's outputs first, then the variables */
    block_shape_t shape = shape_of(v);
    if (v->pattern_num > 3)
        num_or_patterns++;
    // Absorbed vertices are never visited themselves, so they are marked here; reaching one again
    // through another path would end in the error above.
    for (act_vertex_t* absorbed : shape.absorbed)
        absorbed->mark = MARK_COMPLEMENT_VALUE;
    node_t* inputs[8];
    act_vertex_t* input_vertex[8] = {};
    std::vector<std::pair<act_vertex_t*, node_t*>> child_inputs;
    for (int i = 0; i < 8; i++) {
        const block_pin_t& pin = shape.pins[i];
        if (pin.kind == block_pin_t::CONSTANT) {
            inputs[i] = node_constant(pin.value);
        } else if (pin.kind == block_pin_t::VARIABLE) {
            inputs[i] = get_node_literal_of_vertex(pin.vertex, network);
        } else {
            act_vertex_t* child = child_of(pin.parent, pin.which);
            // The recursion prints the child's complete instance before this one starts, so
            // instance texts do not interleave.
            inputs[i] = act_get_function(network, child, cost_table);
            input_vertex[i] = child;
            child_inputs.push_back({child, inputs[i]});
        }
    }
    node_t* block = basic_block_node(inputs[0], inputs[1], inputs[2], inputs[3], inputs[4],
                                     inputs[5], inputs[6], inputs[7], cost_table);
    // The root block stays out of the network because it will replace the original node;
    // act_break_network prints its "out" line under that node's name.
    if (v != PRESENT_ACT) {
        network_add_node(network, block);
        pin_line("out", node_long_name(block));
    }

    /* the ACT keeps this block alone: its outside edges lead to its inputs */
    for (const std::pair<act_vertex_t*, int>& edge : shape.outside_edges) {
        act_vertex_t* child = child_of(edge.first, edge.second);
        node_t* input = nullptr;
        // The search goes by vertex, not by pin, since two edges can share one pin: in pattern 4
        // the edge from L finds the node made for v->high. Edges to children without a pin, such
        // as the constants of pattern 6, pass null.
        for (const auto& known : child_inputs)
            if (known.first == child)
                input = known.second;
        act_change_vertex_child(edge.first, child, edge.second, input);
    }
    for (int i = 0; i < 8; i++) {
        bool seen = false;
        // A shared child can feed two pins, as when L->low equals H->low in pattern 3, and then
        // gives the same node twice; each distinct node is handed over once.
        for (int j = 0; j < i; j++)
            seen = seen || inputs[j] == inputs[i];
        if (!seen)
            free_node_if_possible(inputs[i], input_vertex[i]);
    }

    /* the block's output */
    node_t* output = node_literal(block, 1);
    if (v->multiple_fo)
        v->node = output;
    array_store_last(node_t*, my_node_array, block);
    array_store_last(act_vertex_node_t*, vertex_node_array,
                     act_allocate_vertex_node_struct(v, block));
    return output;
}

/* a node and the network */

int act_break_node(node_t* node, network_t* network, st_table_t* cost_table) {
    if (node_type(node) == NODE_PI || node_type(node) == NODE_PO)
        return 0;
    act_cost_t* record = act_cost_of(node, cost_table);
    if (!record || record->cost == 0)
        return 0;

    /* the blocks of the ACT */
    PRESENT_ACT = record->act;
    if (ACT_DEBUG)
        act_check(PRESENT_ACT);
    set_mark_act(PRESENT_ACT);
    my_node_array = array_make(node_t*, 0);
    vertex_node_array = array_make(act_vertex_node_t*, 0);
    vertex_name_array = array_make(act_vertex_node_t*, 0);
    // The returned literal has the root block as its fanin, so it is freed before node_replace
    // uses that block up.
    node_free(act_get_function(network, PRESENT_ACT, cost_table));

    /* every block but the root one gets a record of its own */
    int blocks = array_length(my_node_array);
    // With 3 blocks, entries 0 and 1 get new records and entry 2 becomes the node itself.
    for (int i = 0; i < blocks - 1; i++) {
        act_vertex_node_t* pair = array_item(act_vertex_node_t*, vertex_node_array, i);
        act_cost_t* block_record =
            act_allocate_cost_node(pair->node, 1, -1.0, -1.0, -1.0, 0, 0.0, 0.0, pair->vertex);
        // The table keeps the key pointer it is given, hence the copy of the name.
        st_insert(cost_table, util_strsav(node_long_name(pair->node)), (char*)block_record);
        // After the cuts each of these vertices heads a small ACT of its own, so its marks and
        // kept nodes are cleared separately.
        free_nodes_in_act_and_change_multiple_fo(pair->vertex);
    }

    /* the node becomes the root block */
    node_replace(node, array_item(node_t*, my_node_array, blocks - 1));
    // The record now describes the root block alone; the others are counted in their own records.
    record->cost = 1;
    free_nodes_in_act_and_change_multiple_fo(record->act);
    for (int i = 0; i < array_length(vertex_name_array); i++) {
        act_vertex_node_t* pair = array_item(act_vertex_node_t*, vertex_name_array, i);
        pair->vertex->name = node_long_name(pair->node);
        FREE(pair);
    }
    for (int i = 0; i < array_length(vertex_node_array); i++) {
        // The last pair's node was used up by node_replace, so only the pairs are freed here and
        // their nodes are left alone.
        act_vertex_node_t* pair = array_item(act_vertex_node_t*, vertex_node_array, i);
        FREE(pair);
    }
    array_free(vertex_name_array);
    array_free(vertex_node_array);
    array_free(my_node_array);
    vertex_name_array = vertex_node_array = my_node_array = nullptr;
    PRESENT_ACT = nullptr;
    return 1;
}

network_t* act_break_network(network_t* network, st_table_t* cost_table) {
    num_or_patterns = 0;
    instance_num = 0;

    /* the nets of the nodes that need no block */
    array_t* order = network_dfs(network);
    // This must finish before the outputs and pins are printed, since they look up driver_name.
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        act_cost_t* record = act_cost_of(node, cost_table);
        if (node_type(node) == NODE_INTERNAL && record)
            record->driver_name = (char*)act_get_node_fn_type(node, cost_table);
    }

    /* header, inputs and outputs */
    fprintf(BDNET_FILE, "MODEL \"%s\";\n\n", network_name(network));
    fprintf(BDNET_FILE, "TECHNOLOGY scmos;\n");
    fprintf(BDNET_FILE, "VIEWTYPE SYMBOLIC;\n");
    fprintf(BDNET_FILE, "EDITSTYLE SYMBOLIC;\n\n");
    lsGen_t* gen;
    node_t* io;
    foreach_primary_input(network, gen, io) {
        fprintf(BDNET_FILE, "INPUT \t\"%s\"\t:\t\"%s\";\n", node_long_name(io), node_long_name(io));
    }
    fprintf(BDNET_FILE, "\n");
    foreach_primary_output(network, gen, io) {
        fprintf(BDNET_FILE, "OUTPUT \t\"%s\"\t:\t\"%s\";\n", node_long_name(io),
                net_of(node_get_fanin(io, 0), cost_table));
    }
    fprintf(BDNET_FILE, "\n");

    /* the blocks, node by node */
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        node_function_t function = node_function(node);
        if (function == FUNC_PI || function == FUNC_PO)
            continue;
        if (act_break_node(node, network, cost_table))
            fprintf(BDNET_FILE, "        \"out\"          :          \"%s\"; \n\n",
                    node_long_name(node));
    }
    array_free(order);
    fprintf(BDNET_FILE, "ENDMODEL;\n");
    network_check(network);
    return network;
}
