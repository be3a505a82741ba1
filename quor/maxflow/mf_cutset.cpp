// The cut edges of a graph after a max-flow run, as a record and as arrays
// of names and flows, and their number.
#include "maxflow/maxflow_internal.h"
#include "util/util.h"

using namespace maxflow_internal;

namespace {

// Fills the record's arrays with the cut edges in node and out-edge order.
void get_cutset(mf_graph_t* graph, mf_cutset_t* cutset) {
    // Counting first gives the exact array size; the fill below applies the same mf_is_cut_edge
    // test, so n ends equal to count and no store runs past the end.
    int count = mf_sizeof_cutset(graph);
    cutset->from_names = static_cast<char**>(MF_calloc(count, sizeof(char*)));
    cutset->to_names = static_cast<char**>(MF_calloc(count, sizeof(char*)));
    cutset->flows = static_cast<int*>(MF_calloc(count, sizeof(int)));
    if (!cutset->from_names || !cutset->to_names || !cutset->flows)
        mf_error("Memory allocation failure", "get_cutset");
    int n = 0;
    mf_foreach_edge(graph, [cutset, &n](mf_node_t*, mf_edge_t* edge) {
        if (!mf_is_cut_edge(edge))
            return;
        // The pointers are borrowed from the nodes, not copied. A fictitious node shows its
        // orig_name, so a cut edge a_fict1 -> b made by loop repair is listed as a -> b.
        cutset->from_names[n] = const_cast<char*>(mf_shown_name(edge->from));
        cutset->to_names[n] = const_cast<char*>(mf_shown_name(edge->to));
        cutset->flows[n] = edge->flow;
        n++;
    });
    cutset->n_edges = n;
}

} // namespace

// The record and the three arrays hold the same entries at the same index. The caller frees the
// arrays with array_free and the record with mf_free_cutset, in either order, but the names in
// both die with the graph's nodes.
mf_cutset_t* mf_get_cutset(mf_graph_t* graph, array_t** from_names, array_t** to_names,
                           array_t** flows) {
    mf_cutset_t* cutset = static_cast<mf_cutset_t*>(MF_calloc(1, sizeof(mf_cutset_t)));
    if (!cutset)
        mf_error("Memory allocation failure", "mf_get_cutset");
    cutset->graph = graph;
    get_cutset(graph, cutset);

    *from_names = array_make(char*, cutset->n_edges);
    *to_names = array_make(char*, cutset->n_edges);
    *flows = array_make(int, cutset->n_edges);
    for (int i = 0; i < cutset->n_edges; i++) {
        array_store_last(char*, *from_names, cutset->from_names[i]);
        array_store_last(char*, *to_names, cutset->to_names[i]);
        array_store_last(int, *flows, cutset->flows[i]);
    }
    return cutset;
}

// Frees the arrays but not the strings in them, which belong to the graph's nodes.
void mf_free_cutset(mf_cutset_t* cutset) {
    MMfree(cutset->from_names);
    MMfree(cutset->to_names);
    MMfree(cutset->flows);
    MMfree(cutset);
}

int mf_sizeof_cutset(mf_graph_t* graph) {
    int count = 0;
    // Adding the test's result counts edges only while mf_is_cut_edge answers 0 or 1.
    mf_foreach_edge(graph,
                    [&count](mf_node_t*, mf_edge_t* edge) { count += mf_is_cut_edge(edge); });
    return count;
}
