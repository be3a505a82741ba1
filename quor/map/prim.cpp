// Pattern graphs of form networks: a pattern node for every input, gate
// and output of the form, and the order in which the matcher walks them, so
// that every step reaches its node from a node already reached.
#include <cstdint>

#include "io/io.h"
#include "latch/latch.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "util/util.h"

namespace {

// Tail of the edge list being built.
prim_edge_t* last_edge = nullptr;

// The state of one walk over a form network.
struct edge_walk_t {
    prim_t* prim;
    bool combinational;    // the form's primary outputs have no pattern nodes
    st_table_t* visited;   // nodes reached
    st_table_t* used_arcs; // arc_key_t copies of the arcs followed
};

prim_node_t* pattern_node_of(node_t* node) { return map_record_of(node)->prim_node; }

prim_t* new_prim(int type) {
    prim_t* prim = ALLOC(prim_t, 1);
    prim->ninputs = 0;
    prim->inputs = nullptr;
    prim->noutputs = 1;
    prim->outputs = nullptr;
    prim->nodes = nullptr;
    prim->edges = nullptr;
    prim->gates = lsCreate();
    prim->type = type;
    return prim;
}

// The last fanout (in fanout order) of a node that is a primary output, or
// null.
node_t* last_output_fanout(node_t* node) {
    node_t* output = nullptr;
    for (lsHandle_t* item = node->fanout->first; item; item = item->next) {
        node_t* fanout = ((fanout_t*)item->data)->fanout;
        if (fanout->type == NODE_PO)
            output = fanout;
    }
    return output;
}

// A pattern node for every input and internal node, and for every output of
// a latch form; the network node's record points to it.
void make_pattern_nodes(network_t* network, prim_t* prim, st_table_t* symmetric) {
    bool combinational = prim->type == COMBINATIONAL;
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (combinational && node->type == NODE_PO)
            continue;

        /* the node's own name, counts and type */
        prim_node_t* pattern = ALLOC(prim_node_t, 1);
        const char* name = node->name;
        pattern->nfanin = (unsigned)node->nin;
        pattern->nfanout = (unsigned)node_num_fanout(node);
        pattern->type = node->type == NODE_PI   ? PRIM_PI
                        : node->type == NODE_PO ? PRIM_PO
                                                : PRIM_INTERNAL;

        /* a driver of a combinational form's output stands for that output */
        node_t* output = combinational ? last_output_fanout(node) : nullptr;
        if (output) {
            pattern->type = PRIM_PO;
            name = output->name;
        }
        pattern->name = util_strsav(name);
        pattern->isomorphic = combinational && st_lookup(symmetric, (char*)node, nullptr);
        pattern->latch_output = node->type == NODE_PI && network_latch_end(node) != nullptr;
        pattern->binding = nullptr;

        pattern->next = prim->nodes;
        prim->nodes = pattern;
        map_record_of(node)->prim_node = pattern;
    }
}

// The input nodes in input order and the output node (of the last output).
void set_terminals(network_t* network, prim_t* prim) {
    prim->ninputs = network_num_pi(network);
    prim->inputs = ALLOC(prim_node_t*, prim->ninputs);
    int i = 0;
    for (lsHandle_t* item = network->pi->first; item; item = item->next)
        prim->inputs[i++] = pattern_node_of((node_t*)item->data);

    node_t* output = (node_t*)network->po->last->data;
    prim->outputs = ALLOC(prim_node_t*, 1);
    prim->outputs[0] =
        pattern_node_of(prim->type == COMBINATIONAL ? node_get_fanin(output, 0) : output);
}

void append_edge(prim_t* prim, prim_node_t* this_node, prim_node_t* connected, int dir) {
    prim_edge_t* edge = ALLOC(prim_edge_t, 1);
    edge->this_node = this_node;
    edge->connected = connected;
    edge->dir = dir;
    edge->next = nullptr;
    if (last_edge)
        last_edge->next = edge;
    else
        prim->edges = edge;
    last_edge = edge;
}

// 1 when the arc from `from` to `to` was not used yet; it is used now.
bool use_arc(st_table_t* used_arcs, node_t* from, node_t* to) {
    arc_key_t key = {from, to};
    if (st_lookup(used_arcs, (char*)&key, nullptr))
        return false;
    arc_key_t* stored = ALLOC(arc_key_t, 1);
    *stored = key;
    st_insert(used_arcs, (char*)stored, nullptr);
    return true;
}

// Arrival at `node` from `from` in direction `dir`: the step is recorded,
// and from a node reached for the first time the walk goes on through its
// unused fanin arcs, then its unused fanout arcs.
void reorder(edge_walk_t* walk, node_t* node, node_t* from, int dir) {
    /* the step */
    if (!(walk->combinational && node->type == NODE_PO))
        append_edge(walk->prim, pattern_node_of(node), from ? pattern_node_of(from) : nullptr, dir);
    if (st_insert(walk->visited, (char*)node, nullptr))
        return;

    /* fanins first, then fanouts */
    for (int i = 0; i < node->nin; i++)
        if (use_arc(walk->used_arcs, node->fanin[i], node))
            reorder(walk, node->fanin[i], node, PRIM_IN);
    for (lsHandle_t* item = node->fanout->first; item; item = item->next) {
        node_t* fanout = ((fanout_t*)item->data)->fanout;
        if (use_arc(walk->used_arcs, node, fanout))
            reorder(walk, fanout, node, PRIM_OUT);
    }
}

// The edge list from the first output; 1 when the walk reached every node.
bool order_edges(network_t* network, prim_t* prim) {
    edge_walk_t walk = {prim, prim->type == COMBINATIONAL, st_init_table(st_ptrcmp, st_ptrhash),
                        st_init_table(arc_compare, arc_hash)};
    last_edge = nullptr;
    reorder(&walk, (node_t*)network->po->first->data, nullptr, PRIM_IN);
    last_edge = nullptr;
    bool connected = walk.visited->num_entries == lsLength(network->nodes);

    /* the walk's tables */
    st_free_table(walk.visited);
    st_generator_t* gen = st_init_gen(walk.used_arcs);
    char *key, *unused;
    while (st_gen(gen, &key, &unused))
        FREE(key);
    st_free_gen(gen);
    st_free_table(walk.used_arcs);
    return connected;
}

// A failed build: the pattern is released and no record points into it.
int discard_prim(network_t* network, prim_t* prim) {
    for (lsHandle_t* item = network->nodes->first; item; item = item->next)
        map_record_of((node_t*)item->data)->prim_node = nullptr;
    prim_free(prim);
    return 0;
}

} // namespace

int map_network_to_prim(network_t* network, prim_t** prim_out) {
    *prim_out = nullptr;

    /* symmetric nodes, fresh records */
    st_table_t* symmetric = map_find_isomorphisms(network);
    map_setup_network(network);

    /* the form's gate type must be registered */
    int type = network_gate_type(network);
    if (type == UNKNOWN) {
        st_free_table(symmetric);
        return 0;
    }

    /* the pattern nodes */
    prim_t* prim = new_prim(type);
    make_pattern_nodes(network, prim, symmetric);
    st_free_table(symmetric);

    /* inputs and output */
    if (network_num_po(network) == 0) {
        read_error("network '%s' has no outputs ?", network_name(network));
        return discard_prim(network, prim);
    }
    set_terminals(network, prim);

    /* the walk order */
    if (!order_edges(network, prim)) {
        read_error("network '%s' is not connected", network_name(network));
        return discard_prim(network, prim);
    }
    *prim_out = prim;
    return 1;
}

void prim_free(prim_t* prim) {
    /* nodes with their names */
    for (prim_node_t* node = prim->nodes; node;) {
        prim_node_t* next = node->next;
        FREE(node->name);
        FREE(node);
        node = next;
    }

    /* the walk */
    for (prim_edge_t* edge = prim->edges; edge;) {
        prim_edge_t* next = edge->next;
        FREE(edge);
        edge = next;
    }

    /* terminals and the gate list (not the gates) */
    FREE(prim->inputs);
    FREE(prim->outputs);
    lsDestroy(prim->gates, nullptr);
    FREE(prim);
}

void prim_clear_binding(prim_t* prim) {
    for (prim_node_t* node = prim->nodes; node; node = node->next)
        node->binding = nullptr;
}

node_t* map_prim_get_root(prim_t* prim) { return prim->edges->this_node->binding; }

int arc_compare(const char* key1, const char* key2) {
    const arc_key_t* a = (const arc_key_t*)key1;
    const arc_key_t* b = (const arc_key_t*)key2;
    if (a->from != b->from)
        return a->from < b->from ? -1 : 1;
    if (a->to != b->to)
        return a->to < b->to ? -1 : 1;
    return 0;
}

int arc_hash(const char* key, int modulus) {
    const arc_key_t* arc = (const arc_key_t*)key;
    return (int)(((uintptr_t)arc->from + (uintptr_t)arc->to) % (uintptr_t)modulus);
}
