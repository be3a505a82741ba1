// What the files of full simplification share: owning handles of BDDs and
// nodes, the give-up signal of the BDD engine and the trace of a don't-care
// node.
#pragma once

#include <memory>

#include "cuPort/cuPort.h"
#include "node/node.h"
#include "simplify/simplify.h"

// "DCb=(fanins,cubes,literals)" padded to 24 characters, at any length.
void simp_trace_dc(const char* tag, node_t* dc);
// The candidate of the minimiser (method code, 6 at most: else fatal) for
// node against dc, which is freed.
node_t* simp_minimise(node_t* node, node_t* dc, int method);
// simp_accept, then the codes into the node's record.
void simp_accept_and_record(node_t* node, node_t* candidate, int method, int accept, int dctype);

// Thrown when the BDD engine gives up (an expired time limit, memory) or
// the time limit is found expired; caught where the engines are entered.
struct simp_gave_up {};

struct simp_bdd_release {
    void operator()(bdd_t* f) const { bdd_free(f); }
};
struct simp_node_release {
    void operator()(node_t* n) const { node_free(n); }
};
using bdd_ptr = std::unique_ptr<bdd_t, simp_bdd_release>;
using node_ptr = std::unique_ptr<node_t, simp_node_release>;

// The engine's result taken over; a null result throws simp_gave_up.
inline bdd_ptr simp_checked(bdd_t* f) {
    if (!f)
        throw simp_gave_up{};
    return bdd_ptr(f);
}
// Throws simp_gave_up once the running time limit has expired.
void simp_poll_time_limit();

// The node's global BDD (stored at it and its fanins on the way) as a new
// handle; throws when the engine gives up.
bdd_ptr simp_global_bdd(node_t* node, bdd_manager_t* manager, st_table_t* order_table);
// a op b for new handles.
inline bdd_ptr simp_and(bdd_t* a, bdd_t* b) { return simp_checked(bdd_and(a, b, 1, 1)); }
inline bdd_ptr simp_or(bdd_t* a, bdd_t* b) { return simp_checked(bdd_or(a, b, 1, 1)); }
inline bdd_ptr simp_not(bdd_t* a) { return simp_checked(bdd_not(a)); }
inline bdd_ptr simp_dup(bdd_t* a) { return simp_checked(bdd_dup(a)); }

// The full_simplify command's handler.
int com_full_simplify(network_t** network, int argc, char** argv);
// Samples the manager's node count into full_simplify_peak_nodes.
void simp_note_bdd_nodes(bdd_manager_t* manager);
