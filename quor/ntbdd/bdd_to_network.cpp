// Networks built back from BDDs: one multiplexer node per BDD node, shared
// by all outputs, and one primary input per variable that occurs.
#include "ntbdd/ntbdd_internal.h"
#include "util/util.h"

namespace {

// Turns BDDs into a network by recursion: build makes a multiplexer for a regular BDD node and
// returns a fresh literal of it in the phase the edge asks for. The two tables live as long as the
// whole conversion, which is how outputs come to share multiplexers and inputs. Constants never
// enter build: constant outputs are made in ntbdd_bdd_array_to_network, and constant children
// reduce the multiplexer to a single AND or OR.
struct builder_t {
    network_t* network;
    bdd_manager_t* manager;
    array_t* input_names;
    st_table_t* inputs; // variable index -> primary input
    st_table_t* nodes;  // regular BDD node -> network node
};

// The primary input of a variable, made on first use.
node_t* input_of(builder_t* b, int index) {
    char* found;
    if (st_lookup(b->inputs, (const char*)(intptr_t)index, &found))
        return (node_t*)found;
    node_t* input = node_alloc();
    // input_names needs an entry for every variable that occurs; a null entry leaves the input
    // without a name from here. The node gets its own copy, so the array stays the caller's.
    const char* name = array_item(char*, b->input_names, index);
    if (name)
        input->name = util_strsav(name);
    network_add_primary_input(b->network, input);
    st_insert(b->inputs, (const char*)(intptr_t)index, (char*)input);
    return input;
}

// Combines a literal of the input with a new node and frees both operands.
node_t* join(node_t* (*op)(node_t*, node_t*), node_t* literal, node_t* built) {
    // Only `built` is freed here; the literal remains with build, which may need it for a second
    // operand and frees x and x_bar itself.
    node_t* joined = op(literal, built);
    node_free(built);
    return joined;
}

// A new literal node (not in the network) computing the non-constant f.
node_t* build(builder_t* b, bdd_node_t* f) {
    int complemented = bdd_is_complement(f);
    bdd_node_t* regular = bdd_regular(f);
    bdd_node_t* one = bdd_read_one(b->manager);
    bdd_node_t* zero = bdd_not_bdd_node(one);

    char* found;
    node_t* mux;
    // Looked up by the regular node, so f and its complement find the same mux and differ only in
    // the phase of the literal returned at the end.
    if (st_lookup(b->nodes, (const char*)regular, &found)) {
        mux = (node_t*)found;
    } else {
        node_t* input = input_of(b, bdd_node_read_index(b->manager, regular));
        bdd_node_t* t = bdd_bdd_T(b->manager, regular);
        bdd_node_t* e = bdd_bdd_E(b->manager, regular);
        node_t* x_bar = node_literal(input, 0);
        node_t* x = node_literal(input, 1);
        bool t_constant = t == one || t == zero;
        bool e_constant = e == one || e == zero;
        if (t_constant && e_constant) {
            /* a single literal: returned as it is, never shared */
            bool positive = (t == one) != (complemented != 0);
            // With t one and e zero, an uncomplemented f gives true != false, hence x; a
            // complemented f gives true != true, hence x_bar. The unused literal is freed.
            node_free(positive ? x_bar : x);
            return positive ? x : x_bar;
        }
        // The full form is x'E + xT. A constant child shortens it: E = 1 gives x' + T, E = 0 gives
        // xT, T = 1 gives x + E, and T = 0 gives x'E.
        if (!t_constant && !e_constant) {
            node_t* low = join(node_and, x_bar, build(b, e));
            node_t* high = join(node_and, x, build(b, t));
            mux = node_or(low, high);
            node_free(low);
            node_free(high);
        } else if (e_constant) {
            mux = e == one ? join(node_or, x_bar, build(b, t)) : join(node_and, x, build(b, t));
        } else {
            mux = t == one ? join(node_or, x, build(b, e)) : join(node_and, x_bar, build(b, e));
        }
        node_free(x);
        node_free(x_bar);
        network_add_node(b->network, mux);
        // The table keeps the mux that now belongs to the network, so callers get a literal of it
        // and never the shared node.
        st_insert(b->nodes, (const char*)regular, (char*)mux);
    }
    return node_literal(mux, !complemented);
}

} // namespace

network_t* ntbdd_bdd_array_to_network(array_t* bdds, array_t* output_names, array_t* input_names) {
    // Variable indices are stored as the keys themselves and compared as numbers; BDD nodes are
    // compared by address.
    builder_t b = {network_alloc(), nullptr, input_names, st_init_table(st_numcmp, st_numhash),
                   st_init_table(st_ptrcmp, st_ptrhash)};
    for (int i = 0; i < array_length(bdds); i++) {
        bdd_t* f = array_item(bdd_t*, bdds, i);
        // A null BDD gives no output, but names are still taken by position: in {f, null, g}, g
        // gets name 2.
        if (!f)
            continue;
        b.manager = bdd_get_manager(f);
        bdd_node_t* word = bdd_pointer(f);
        node_t* node;
        if (bdd_is_constant(word))
            node = node_constant(word == bdd_read_one(b.manager));
        else
            node = build(&b, word);
        network_add_node(b.network, node);
        node_t* output = network_add_primary_output(b.network, node);
        network_change_node_name(b.network, output,
                                 util_strsav(array_item(char*, output_names, i)));
    }
    st_free_table(b.inputs);
    st_free_table(b.nodes);
    network_check(b.network);
    return b.network;
}

network_t* ntbdd_bdd_single_to_network(bdd_t* bdd, const char* output_name, array_t* input_names) {
    array_t* bdds = array_make(bdd_t*, 1);
    array_store_last(bdd_t*, bdds, bdd);
    array_t* names = array_make(const char*, 1);
    array_store_last(const char*, names, output_name);
    network_t* network = ntbdd_bdd_array_to_network(bdds, names, input_names);
    // Only the arrays go; the BDD and the names still belong to the caller.
    array_free(bdds);
    array_free(names);
    return network;
}
