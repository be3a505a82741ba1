// Initial states after retiming: the lags applied as forward register moves
// only, from a reset ancestor of the network's initial state and an input
// sequence leading from it into that state, every moved register getting
// the value the circuit before retiming would have had there.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "latch/latch.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "retime/retime_internal.h"
#include "seqbdd/seqbdd.h"
#include "util/util.h"

namespace {

constexpr const char* INITIAL_FILE = "retime/re_initial";
constexpr int DONE_LAG = 1 << 30;

// The value tables of a cube's literals and of its cubes, by accumulated
// value (0, 1, or 2 before the first) and input value.
constexpr int AND_TABLE[3][2] = {{0, 0}, {0, 1}, {0, 1}};
constexpr int OR_TABLE[3][2] = {{0, 1}, {1, 1}, {0, 1}};

// What retiming needs of the network's initial state: the inputs' positions
// in the input vectors, the vectors (entry 0 applied last) and the values of
// the latches in the state the vectors start from.
struct reset_ancestor_t {
    network_t* copy;
    st_table_t* input_positions; // input of the copy -> position
    array_t* vectors;            // char* per step, one byte per input position
    st_table_t* latch_values;    // latch of the copy -> 0 or 1

    reset_ancestor_t(network_t* network, re_graph_t* graph) {
        copy = network_dup(network);
        input_positions = st_init_table(st_ptrcmp, st_ptrhash);
        for (int i = 0; i < array_length(graph->primary_inputs); i++) {
            node_t* input = array_item(re_node_t*, graph->primary_inputs, i)->node;
            if (input->copy)
                st_insert(input_positions, (const char*)input->copy, (char*)(intptr_t)i);
        }
        vectors = array_make(char*, 0);
        latch_values = st_init_table(st_ptrcmp, st_ptrhash);
    }
    ~reset_ancestor_t() {
        for (int i = 0; i < array_length(vectors); i++) {
            char* vector = array_item(char*, vectors, i);
            FREE(vector);
        }
        array_free(vectors);
        st_free_table(latch_values);
        st_free_table(input_positions);
        network_free(copy);
    }

    // The ancestor value of a latch of the network (by its input's name), 2
    // when the copy has none.
    int value_of(latch_t* latch) const {
        node_t* input = network_find_node(copy, node_long_name(latch->latch_input));
        latch_t* twin = input ? latch_from_node(input) : nullptr;
        char* value;
        if (!twin || !st_lookup(latch_values, (const char*)twin, &value))
            return 2;
        return (int)(intptr_t)value;
    }
    int input_value(int step, int position) const {
        return array_item(char*, vectors, step)[position];
    }
};

void print_ancestor(const reset_ancestor_t& ancestor) {
    fprintf(quorout, "RESET ANCESTOR CHANGES \n");
    for (lsHandle_t* item = ancestor.copy->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        char* value;
        if (st_lookup(ancestor.latch_values, (const char*)latch, &value))
            fprintf(quorout, "%s %d -> %d\n", node_long_name(latch->latch_output),
                    (int)(intptr_t)value, latch->initial_value);
    }
}

void print_inputs(const reset_ancestor_t& ancestor) {
    fprintf(quorout, "ON INPUTS\n");
    int width = ancestor.input_positions->num_entries;
    for (int step = array_length(ancestor.vectors) - 1; step >= 0; step--) {
        for (int position = 0; position < width; position++)
            fprintf(quorout, "%d", ancestor.input_value(step, position));
        fprintf(quorout, "\n");
    }
}

// Every register on an edge starts at its latch's ancestor value.
void ancestor_values_on_edges(re_graph_t* graph, const reset_ancestor_t& ancestor) {
    for (int i = 0; i < array_length(graph->edges); i++) {
        re_edge_t* edge = array_item(re_edge_t*, graph->edges, i);
        if (re_ignore_edge(edge) || edge->weight < 1)
            continue;
        std::vector<int> values(edge->weight, 2);
        for (int k = 0; edge->latches && k < edge->weight; k++)
            if (edge->latches[k])
                values[k] = ancestor.value_of(edge->latches[k]);
        FREE(edge->initial_values);
        edge->initial_values = ALLOC(int, edge->weight);
        std::copy(values.begin(), values.end(), edge->initial_values);
        edge->num_initial_values = edge->weight;
        FREE(edge->latches);
    }
}

/* ------------------------------------------------------------------------ */
/* Register values on edges                                                  */
/* ------------------------------------------------------------------------ */

std::vector<int> values_of(re_edge_t* edge) {
    std::vector<int> values(edge->weight > 0 ? edge->weight : 0, 2);
    for (int k = 0; edge->initial_values && k < (int)values.size() && k < edge->num_initial_values;
         k++)
        values[k] = edge->initial_values[k];
    return values;
}

void set_values(re_edge_t* edge, const std::vector<int>& values) {
    FREE(edge->initial_values);
    edge->weight = (int)values.size();
    edge->num_initial_values = edge->weight;
    edge->initial_values = ALLOC(int, values.empty() ? 1 : values.size());
    std::copy(values.begin(), values.end(), edge->initial_values);
    FREE(edge->latches);
}

// The edge loses its last k registers (those nearest its sink).
void drop_last(re_edge_t* edge, int k) {
    std::vector<int> values = values_of(edge);
    values.resize(values.size() > (size_t)k ? values.size() - k : 0);
    set_values(edge, values);
}

// The edge gains registers nearest its source holding `added` (the first
// nearest the source).
void add_first(re_edge_t* edge, const std::vector<int>& added) {
    std::vector<int> values = added;
    std::vector<int> old = values_of(edge);
    values.insert(values.end(), old.begin(), old.end());
    set_values(edge, values);
}

template <typename Visit> void for_counting(array_t* edges, Visit visit) {
    for (int i = 0; i < array_length(edges); i++) {
        re_edge_t* edge = array_item(re_edge_t*, edges, i);
        if (!re_ignore_edge(edge))
            visit(edge);
    }
}

// The least register count of the counting fanin edges (2^30 without one).
int least_fanin_weight(re_node_t* vertex) {
    int least = DONE_LAG;
    for_counting(vertex->fanins, [&](re_edge_t* edge) { least = std::min(least, edge->weight); });
    return least;
}

// A vertex is ready for a forward move when it still has to move and every
// counting fanin edge carries a register.
bool ready(re_node_t* vertex, const std::vector<int>& lags) {
    return lags[vertex->id] < 0 && least_fanin_weight(vertex) >= 1;
}

/* ------------------------------------------------------------------------ */
/* Forward moves                                                             */
/* ------------------------------------------------------------------------ */

// Moves k registers forward across an internal vertex: its function is
// evaluated level by level on the values leaving its fanin edges.
void move_across(re_node_t* vertex, int k) {
    node_t* node = vertex->node;
    std::vector<std::vector<int>> levels(k, std::vector<int>(node->nin, 2));
    for_counting(vertex->fanins, [&](re_edge_t* edge) {
        std::vector<int> values = values_of(edge);
        for (int j = 0; j < k; j++)
            if (edge->fanin_index >= 0 && edge->fanin_index < node->nin)
                levels[j][edge->fanin_index] = values[edge->weight - k + j];
    });
    for_counting(vertex->fanins, [&](re_edge_t* edge) { drop_last(edge, k); });
    std::vector<int> results(k);
    for (int j = 0; j < k; j++)
        results[j] = re_evaluate_node(node, levels[j]);
    for_counting(vertex->fanouts, [&](re_edge_t* edge) { add_first(edge, results); });
}

// Moves the registers of an input's lag in at its fanout edges, from the
// input sequence.
void move_into(re_node_t* input, int position, const reset_ancestor_t& ancestor) {
    int steps = array_length(ancestor.vectors);
    std::vector<int> added(steps);
    for (int step = 0; step < steps; step++)
        added[step] = position >= 0 ? ancestor.input_value(step, position) : 2;
    for_counting(input->fanouts, [&](re_edge_t* edge) { add_first(edge, added); });
}

// Applies the lags (all at most 0) as forward moves, each vertex when its
// fanin edges carry the registers it moves.
void forward_moves(re_graph_t* graph, std::vector<int>& lags, const reset_ancestor_t& ancestor) {
    int count = array_length(graph->nodes);
    std::vector<char> stacked(count, 0);
    std::vector<re_node_t*> stack;
    for (int i = 0; i < count; i++) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
        if (ready(vertex, lags)) {
            stack.push_back(vertex);
            stacked[i] = 1;
        }
    }
    std::vector<int> input_position(count, -1);
    for (int i = 0; i < array_length(graph->primary_inputs); i++)
        input_position[array_item(re_node_t*, graph->primary_inputs, i)->id] = i;

    while (!stack.empty()) {
        re_node_t* vertex = stack.back();
        stack.pop_back();
        stacked[vertex->id] = 0;
        int k = -lags[vertex->id];
        if (array_length(vertex->fanins) > 0)
            k = std::min(k, least_fanin_weight(vertex));

        /* the move by the vertex's kind */
        switch (vertex->type) {
        case RE_PRIMARY_OUTPUT:
            for_counting(vertex->fanins, [&](re_edge_t* edge) { drop_last(edge, k); });
            break;
        case RE_PRIMARY_INPUT:
            move_into(vertex, input_position[vertex->id], ancestor);
            k = DONE_LAG;
            break;
        case RE_INTERNAL:
            if (k > 0)
                move_across(vertex, k);
            break;
        default:
            fail(INITIAL_FILE, 319, "node of type RE_IGNORE encountered");
        }
        lags[vertex->id] += k;

        /* the sinks that are now ready */
        for_counting(vertex->fanouts, [&](re_edge_t* edge) {
            re_node_t* sink = edge->to;
            if (!stacked[sink->id] && ready(sink, lags)) {
                stack.push_back(sink);
                stacked[sink->id] = 1;
            }
        });
    }
}

} // namespace

int re_evaluate_node(node_t* node, const std::vector<int>& inputs) {
    /* constants by their function, nothing without a cover */
    if (!node->F)
        return 2;
    node_function_t function = node_function(node);
    if (function == FUNC_ZERO)
        return 0;
    if (function == FUNC_ONE)
        return 1;
    for (int value : inputs)
        if (value != 0 && value != 1)
            return 2;

    /* the cubes in order: true at the first cube whose literals all agree */
    int result = 2;
    for (int c = 0; c < node->F->count; c++) {
        set_t cube = sf_set(node->F, c);
        int product = 2;
        for (int j = 0; j < node->nin; j++) {
            int code = (int)node_variable_bits(cube, j);
            if (code == 0)
                fail(INITIAL_FILE, 604, "bad literal");
            if (code == 3)
                continue;
            int agrees = code == 2 ? inputs[j] : 1 - inputs[j];
            product = AND_TABLE[product][agrees];
        }
        result = OR_TABLE[result][product == 2 ? 1 : product];
    }
    return result == 2 ? 0 : result;
}

int retime_update_init_states(network_t* network, re_graph_t* graph, int* lags, int flag,
                              int* initial_states_kept) {
    if (!network) {
        *initial_states_kept = 0;
        return 2;
    }

    /* 1: the lags shifted so that every register moves forward */
    int count = array_length(graph->nodes);
    std::vector<int> shifted(lags, lags + count);
    int steps = 0;
    for (int lag : shifted)
        steps = std::max(steps, lag);
    for (int& lag : shifted)
        lag -= steps;

    /* 2, 3: the reset ancestor and the input sequence from it */
    reset_ancestor_t ancestor(network, graph);
    if (seqbdd_extract_input_sequence(ancestor.copy, steps, ancestor.input_positions,
                                      ancestor.vectors, ancestor.latch_values) != 0) {
        *initial_states_kept = 0;
        return 0;
    }
    if (retime_debug > 0)
        print_ancestor(ancestor);

    /* 5, 6: the registers start at the ancestor's values */
    ancestor_values_on_edges(graph, ancestor);
    if (retime_debug > 0)
        print_inputs(ancestor);

    /* 7, 8: the forward moves */
    forward_moves(graph, shifted, ancestor);
    *initial_states_kept = 1;
    return 1;
}
