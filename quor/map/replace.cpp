// Replacement of OR pairs: two single-fanout OR nodes of the same two
// signals in the same phases are merged into one, pass after pass, until no
// pair is left.
#include <cstdint>

#include "map/map.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

// An OR node of two fanins that feeds exactly one node.
bool is_candidate(node_t* node) {
    return node->type == NODE_INTERNAL && node->nin == 2 && node_num_fanout(node) == 1 &&
           node_function(node) == FUNC_OR;
}

// The phase of fanin i: read from the first cube, and from the second when
// the first does not hold the fanin; 2 when neither does.
int fanin_phase(node_t* node, int i) {
    for (int c = 0; c < 2 && c < node->F->count; c++) {
        int literal = node_get_literal(sf_set(node->F, c), i);
        if (literal != 2)
            return literal;
    }
    return 2;
}

// The fanins in canonical order (by id), their phases swapped with them.
void put_in_canonical_order(or_signature_t* signature) {
    if (signature->first->id > signature->second->id) {
        node_t* node = signature->first;
        signature->first = signature->second;
        signature->second = node;
        int phase = signature->first_phase;
        signature->first_phase = signature->second_phase;
        signature->second_phase = phase;
    }
}

or_signature_t* signature_of(node_t* node) {
    or_signature_t* signature = ALLOC(or_signature_t, 1);
    *signature = {node->fanin[0], node->fanin[1], fanin_phase(node, 0), fanin_phase(node, 1)};
    put_in_canonical_order(signature);
    return signature;
}

// The run's tables: node to its signature, and signature to the node
// registered under it. A registry key is always the registered node's own
// signature, so that a signature changes only while it is no key.
struct replace_tables_t {
    st_table_t* signatures;
    st_table_t* registry;
};

void unregister(replace_tables_t* tables, or_signature_t* signature) {
    char* key = (char*)signature;
    st_delete(tables->registry, &key, nullptr);
}

// Registers the node under its signature, displacing any node registered
// there before.
void register_node(replace_tables_t* tables, node_t* node, or_signature_t* signature) {
    unregister(tables, signature);
    st_insert(tables->registry, (char*)signature, (char*)node);
}

void drop_signature(replace_tables_t* tables, node_t* node) {
    char* key = (char*)node;
    char* signature;
    if (st_delete(tables->signatures, &key, &signature))
        FREE(signature);
}

// After q has become a buffer of r: q's fanout g reads r in its signature
// (registered again when it was registered), and g absorbs the buffer.
void redirect_fanout(replace_tables_t* tables, node_t* q, node_t* r) {
    node_t* g = node_get_fanout(q, 0);
    char* data;
    if (st_lookup(tables->signatures, (char*)g, &data)) {
        or_signature_t* signature = (or_signature_t*)data;
        char* registered;
        bool was_registered =
            st_lookup(tables->registry, data, &registered) && (node_t*)registered == g;
        if (was_registered)
            unregister(tables, signature);
        if (signature->first == q)
            signature->first = r;
        else if (signature->second == q)
            signature->second = r;
        put_in_canonical_order(signature);
        if (was_registered)
            register_node(tables, g, signature);
    }
    network_sweep_node(g);
}

// One pass over the order; 1 when it merged a pair.
int replace_pass(replace_tables_t* tables, array_t* order, int verbose) {
    int changed = 0;
    for (int k = 0; k < array_length(order); k++) {
        node_t* r = array_item(node_t*, order, k);
        char* data;
        if (!is_candidate(r) || !st_lookup(tables->signatures, (char*)r, &data))
            continue;
        or_signature_t* signature = (or_signature_t*)data;
        char* registered;
        if (!st_lookup(tables->registry, data, &registered)) {
            register_node(tables, r, signature);
            continue;
        }
        node_t* q = (node_t*)registered;
        if (q == r)
            continue;

        /* q becomes a buffer of r, which its fanout absorbs */
        if (verbose)
            fprintf(quorout, "replace node %s by %s\n", node_name(q), node_name(r));
        node_substitute(q, r, 0);
        redirect_fanout(tables, q, r);

        /* neither takes part any more */
        unregister(tables, signature);
        drop_signature(tables, r);
        drop_signature(tables, q);
        changed = 1;
    }
    return changed;
}

int free_signature(char*, char* signature, char*) {
    FREE(signature);
    return 0;
}

} // namespace

int fnhash(const char* key, int modulus) {
    const or_signature_t* signature = (const or_signature_t*)key;
    uintptr_t sum = (uintptr_t)signature->first + (uintptr_t)signature->second +
                    2 * (uintptr_t)signature->first_phase + (uintptr_t)signature->second_phase;
    return (int)(sum % (uintptr_t)modulus);
}

int fncmp(const char* key1, const char* key2) {
    const or_signature_t* one = (const or_signature_t*)key1;
    const or_signature_t* two = (const or_signature_t*)key2;
    return !(one->first == two->first && one->second == two->second &&
             one->first_phase == two->first_phase && one->second_phase == two->second_phase);
}

void replace_2or(network_t* network, int verbose) {
    /* swept network, every node after its fanins */
    network_csweep(network);
    array_t* order = network_dfs(network);

    /* the signatures of the candidates */
    replace_tables_t tables = {st_init_table(st_ptrcmp, st_ptrhash), st_init_table(fncmp, fnhash)};
    for (int k = 0; k < array_length(order); k++) {
        node_t* node = array_item(node_t*, order, k);
        if (is_candidate(node))
            st_insert(tables.signatures, (char*)node, (char*)signature_of(node));
    }

    /* passes until nothing changes */
    while (replace_pass(&tables, order, verbose))
        ;

    st_foreach(tables.signatures, free_signature, nullptr);
    st_free_table(tables.signatures);
    st_free_table(tables.registry);
    array_free(order);
}
