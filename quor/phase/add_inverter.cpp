// Inverter insertion: the positive uses of a node all read it through one
// inverter, and the command add_inverter.
#include <algorithm>
#include <vector>

#include "command/command.h"
#include "phase/phase_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The two parts of variable i of a cube: 1 complemented literal, 2
// positive literal, 3 absent.
unsigned int variable_bits(const unsigned int* cube, int i) {
    return (cube[(2 * i) / 32 + 1] >> ((2 * i) % 32)) & 3u;
}

// Whether some cube of g reads the node's positive literal at the node's
// fanin position; g must read the node at one position at most. The
// quotient below is 0 exactly when no cube does.
bool reads_positive_phase(node_t* node, node_t* g) {
    int position = node_get_fanin_index(g, node);
    if (position < 0)
        return false;
    for (int c = 0; c < g->F->count; c++)
        if (variable_bits(sf_set(g->F, c), position) == 2u)
            return true;
    return false;
}

// Whether g is in minimum base (no fanin twice, none unread, no cube within
// another) and does not read the inverter: then rerouting only moves the
// positive literals over to the inverter, and no cube comes to lie within
// another.
bool reroutes_in_place(node_t* g, node_t* inverter) {
    if (!g->fanins_distinct || !g->cover_minimal || node_get_fanin_index(g, inverter) >= 0)
        return false;
    std::vector<unsigned int> read(g->F->set_words, 0u);
    for (int c = 0; c < g->F->count; c++)
        for (int w = 1; w < g->F->set_words; w++)
            read[w] |= ~sf_set(g->F, c)[w];
    for (int i = 0; i < g->nin; i++)
        if (variable_bits(read.data(), i) == 0)
            return false;
    return true;
}

// g with every positive literal of the node at `position` replaced by the
// complemented literal of the inverter; the node stays a fanin while a cube
// reads its complement. The division below ends with the same cubes, its
// fanins in id order and its cubes in the order containment removal leaves:
// so does this.
void reroute_in_place(node_t* g, int position, node_t* inverter) {
    bool keeps_node = false;
    for (int c = 0; c < g->F->count; c++)
        keeps_node = keeps_node || variable_bits(sf_set(g->F, c), position) == 1u;

    /* the new fanins: g's (the node while still read) and the inverter, by id */
    std::vector<node_t*> read;
    read.reserve(g->nin + 1);
    for (int i = 0; i < g->nin; i++)
        if (i != position || keeps_node)
            read.push_back(g->fanin[i]);
    read.push_back(inverter);
    std::sort(read.begin(), read.end(), [](node_t* a, node_t* b) { return a->id < b->id; });
    int n = (int)read.size();
    auto place_of = [&](node_t* fanin) {
        return (int)(std::find(read.begin(), read.end(), fanin) - read.begin());
    };
    std::vector<int> place(g->nin, -1);
    for (int i = 0; i < g->nin; i++)
        if (i != position || keeps_node)
            place[i] = place_of(g->fanin[i]);
    int through = place_of(inverter);

    set_family_t* F = sf_new(g->F->count, 2 * n);
    for (int c = 0; c < g->F->count; c++) {
        const unsigned int* old_cube = sf_set(g->F, c);
        set_t cube = set_clear(sf_set(F, F->count++), 2 * n);
        unsigned int moved = variable_bits(old_cube, position) == 2u ? 1u : 3u;
        for (int i = 0; i < g->nin; i++) {
            unsigned int bits = i == position && moved == 1u ? 3u : variable_bits(old_cube, i);
            if (place[i] >= 0)
                cube[(2 * place[i]) / 32 + 1] |= bits << ((2 * place[i]) % 32);
        }
        cube[(2 * through) / 32 + 1] |= moved << ((2 * through) % 32);
    }
    node_t** fanin = ALLOC(node_t*, n);
    std::copy(read.begin(), read.end(), fanin);
    node_replace_internal(g, fanin, n, sf_contain(F));
    g->fanins_distinct = 1;
    g->cover_minimal = 1;
}

// g = q node + r becomes q (inverter)' + r; 0 when g does not use the
// node's positive phase.
int route_through_inverter(network_t* network, node_t* node, node_t* g, node_t** inverter) {
    /* a fanout that reads only the complement needs no division */
    if (g->F && g->fanins_distinct && !reads_positive_phase(node, g))
        return 0;

    /* in minimum base, the literals move over in place */
    if (g->F && *inverter && reroutes_in_place(g, *inverter)) {
        reroute_in_place(g, node_get_fanin_index(g, node), *inverter);
        return 1;
    }
    if (g->F && !*inverter && g->fanins_distinct && g->cover_minimal) {
        *inverter = node_literal(node, 0);
        network_add_node(network, *inverter);
        if (reroutes_in_place(g, *inverter)) {
            reroute_in_place(g, node_get_fanin_index(g, node), *inverter);
            return 1;
        }
    }

    node_t* literal = node_literal(node, 1);
    node_t* r;
    node_t* q = node_div(g, literal, &r);
    node_free(literal);
    if (node_function(q) == FUNC_ZERO) {
        node_free(q);
        node_free(r);
        return 0;
    }

    /* the inverter, made on first need */
    if (!*inverter) {
        *inverter = node_literal(node, 0);
        network_add_node(network, *inverter);
    }

    /* q times the inverter's complement, plus r */
    node_t* through = node_literal(*inverter, 0);
    node_t* product = node_and(q, through);
    node_replace(g, node_or(product, r));
    node_free(through);
    node_free(product);
    node_free(q);
    node_free(r);
    return 1;
}

int com_add_inv(network_t** network, int argc, char** argv) {
    if (argc == 1) {
        add_inv_network(*network);
        return 0;
    }
    array_t* nodes = com_get_nodes(*network, argc, argv);
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        if (node->type != NODE_PO)
            add_inv_node(*network, node);
    }
    array_free(nodes);
    return 0;
}

} // namespace

int add_inv_node(network_t* network, node_t* node) {
    /* the fanouts as they are now (the changes move fanout records), and
       the first inverter among them */
    std::vector<node_t*> fanouts = node_fanouts(node);
    node_t* inverter = nullptr;
    for (std::size_t i = 0; !inverter && i < fanouts.size(); i++)
        if (node_function(fanouts[i]) == FUNC_INV)
            inverter = fanouts[i];

    int changed = 0;
    for (node_t* g : fanouts)
        if (g->type != NODE_PO && route_through_inverter(network, node, g, &inverter))
            changed = 1;
    return changed;
}

void add_inv_network(network_t* network) {
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++)
        add_inv_node(network, array_item(node_t*, order, i));
    array_free(order);
}

void phase_register_add_inverter() { com_add_command("add_inverter", com_add_inv, 1); }
