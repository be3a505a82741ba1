// Handles: making, copying and releasing them, their accessors, the
// constants, and arrays of handles.
#include "cuPort/cuPort_internal.h"
#include "util/util.h"

// No reference is taken here: the caller hands over one it owns, and bdd_free gives it back.
// Letting no edge through as NULL allows engine results to be wrapped without a test at the call.
bdd_t* bdd_handle(bdd_manager_t* mgr, dd_edge_t owned) {
    if (!owned)
        return nullptr;
    bdd_t* f = ALLOC(bdd_t, 1);
    f->free = 0;
    f->node = bdd_edge_node(owned);
    f->mgr = mgr;
    // The count must move in step with bdd_free, which lowers it for each handle released. A
    // manager without a record is left uncounted in both places.
    if (bdd_port_t* port = bdd_port(mgr))
        port->live_handles++;
    return f;
}

void bdd_port_fail(int line, const char* message) { fail("cuPort/cuPort", line, message); }

void bdd_iter_fail(int line, const char* message) { fail("cuPort/cuPortIter", line, message); }

bdd_t* bdd_dup(bdd_t* f) {
    // The new handle needs a reference of its own, since the two handles are freed separately.
    dd_ref(f->mgr, bdd_edge(f));
    return bdd_handle(f->mgr, bdd_edge(f));
}

void bdd_free(bdd_t* f) {
    if (!f)
        bdd_port_fail(__LINE__, "bdd_free: trying to free a NULL bdd_t");
    if (f->free == 1)
        bdd_port_fail(__LINE__, "bdd_free: trying to free a freed bdd_t");
    // The manager is read out before f is released, as the steps after FREE still need it.
    bdd_manager_t* mgr = f->mgr;
    dd_deref(mgr, bdd_edge(f));
    FREE(f);
    /* a manager left to its handles ends with the last of them */
    bdd_port_t* port = bdd_port(mgr);
    // The count drops whether or not a function is registered. With two handles left, the first
    // free takes it from 2 to 1 and the second to 0, which runs the function. It comes last
    // because it may end the manager, after which neither mgr nor port may be used.
    if (port && --port->live_handles == 0 && port->end_with_last_handle)
        port->end_with_last_handle(mgr);
}

long bdd_num_handles(bdd_manager_t* mgr) { return bdd_port(mgr)->live_handles; }

void bdd_end_with_last_handle(bdd_manager_t* mgr, void (*end)(bdd_manager_t* mgr)) {
    // Registering runs nothing, even when no handles are left. The function waits for the next
    // bdd_free that brings the count to 0, and NULL cancels it.
    bdd_port(mgr)->end_with_last_handle = end;
}

bdd_t* bdd_construct_bdd_t(bdd_manager_t* mgr, bdd_node_t* node) {
    // The handle takes over the caller's reference to the node, so the caller must not release it
    // as well.
    return bdd_handle(mgr, bdd_node_edge(node));
}

bdd_manager_t* bdd_get_manager(bdd_t* f) { return f->mgr; }

int bdd_get_free(bdd_t* f) { return f->free; }

// Splits the edge into its regular node and a complement flag, whereas bdd_pointer returns the
// word with the mark still in it. Neither takes a reference, so the node is borrowed from f.
bdd_node_t* bdd_get_node(bdd_t* f, int* is_complemented) {
    *is_complemented = dd_is_complement(bdd_edge(f));
    return bdd_edge_node(dd_regular(bdd_edge(f)));
}

bdd_node_t* bdd_pointer(bdd_t* f) { return f->node; }

bdd_node_t* bdd_extract_node_as_is(bdd_t* f) { return f->node; }

bdd_t* bdd_one(bdd_manager_t* mgr) { return bdd_handle(mgr, DD_ONE); }

bdd_t* bdd_zero(bdd_manager_t* mgr) { return bdd_handle(mgr, DD_ZERO); }

// The partial product is released after each step, whether or not dd_and succeeded. A failure
// makes r no edge, which ends the loop and is returned with nothing left to release. An empty
// array gives the constant one.
dd_edge_t bdd_conjoin_array(bdd_manager_t* mgr, array_t* vars) {
    dd_edge_t r = DD_ONE;
    for (int i = 0; i < array_length(vars) && r; i++) {
        dd_edge_t next = dd_and(mgr, r, bdd_edge(bdd_element(vars, i)));
        dd_deref(mgr, r);
        r = next;
    }
    return r;
}

std::vector<int> bdd_indices_of(array_t* vars) {
    std::vector<int> indices;
    for (int i = 0; i < array_length(vars); i++) {
        bdd_t* var = bdd_element(vars, i);
        indices.push_back(dd_index(var->mgr, bdd_edge(var)));
    }
    return indices;
}

std::vector<int> bdd_indices_of_nodes(bdd_manager_t* mgr, bdd_node_t** vars, int n) {
    std::vector<int> indices;
    for (int i = 0; i < n; i++)
        indices.push_back(dd_index(mgr, bdd_node_edge(vars[i])));
    return indices;
}

std::vector<dd_edge_t> bdd_edges_of_nodes(bdd_node_t** nodes, int n) {
    std::vector<dd_edge_t> edges;
    for (int i = 0; i < n; i++)
        edges.push_back(bdd_node_edge(nodes[i]));
    return edges;
}

array_t* bdd_handle_array(bdd_manager_t* mgr, const std::vector<dd_edge_t>& owned) {
    int failed = 0;
    for (dd_edge_t e : owned)
        failed |= !e;
    if (failed) {
        // On failure the good edges are released here, so the caller owns none of them whatever
        // the outcome.
        for (dd_edge_t e : owned)
            if (e)
                dd_deref(mgr, e);
        return nullptr;
    }
    array_t* handles = array_make(bdd_t*, (int)owned.size());
    for (dd_edge_t e : owned)
        array_store_last(bdd_t*, handles, bdd_handle(mgr, e));
    return handles;
}
