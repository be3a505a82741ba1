// Covering a network with table-lookup blocks: candidate blocks per node by
// max-flow over a split-node flow graph, a binate covering problem over the
// candidates, and the collapse of every chosen block into its root.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "error/error.h"
#include "maxflow/maxflow.h"
#include "mincov/mincov.h"
#include "pld/xln_internal.h"
#include "util/util.h"

namespace {

constexpr int unlimited = 1 << 30; // a suppressed node's capacity, an infinite flow

/* one covering run at a time */
int ULM_INPUT_SIZE;
// The run's working state. partition_network fills it before any helper below reads it and clears
// the pointers to graph, flow and index again in step 8. The helpers take it from here instead of
// as arguments, so two runs cannot overlap.
network_t* pld_match_network;
mf_graph_t* pld_match_graph;
nodeindex_t* pld_match_node_index;
// Raised by squeeze_matching when a cover leaves a narrow enough flow. generate_matching lowers it
// before each squeeze and reads it afterwards to learn whether the solver ended on an accepted
// cover.
int pld_match_flag;
// Points at a local of partition_network, so it holds from xln_cover_flow_build until step 8 sets
// it back to null.
xln_cover_flow_t* pld_match_flow; // the flow graph by node index
// Suppressed node sets of the current root whose flow exceeded n: the
// squeeze tries many of them again as its matrix grows.
std::set<std::vector<int>> too_wide_covers;

// The two suffixes must not contain a second underscore: graph2network_node gets the node's name
// back by cutting at the last one.
std::string bottom_name(node_t* node) { return std::string(node_long_name(node)) + "_bottom"; }
std::string top_name(node_t* node) { return std::string(node_long_name(node)) + "_top"; }

// Whether a node has a place in the flow graph: a primary input or an
// internal node with fanins.
bool in_flow_graph(node_t* node) {
    return node_type(node) == NODE_PI || (node_type(node) == NODE_INTERNAL && node_num_fanin(node) > 0);
}

// The node that drives an output among the node's fanouts, or null.
node_t* first_output_fanout(node_t* node) {
    lsGen_t* gen;
    node_t* fanout;
    node_t* found = nullptr;
    foreach_fanout(node, gen, fanout) {
        if (!found && node_type(fanout) == NODE_PO)
            found = fanout;
    }
    return found;
}

// Reads the suppression off the graph itself: a node edge has capacity 1 normally and `unlimited`
// while its node is suppressed.
void print_suppressed_node() {
    printf("\tSuppressed nodes : ");
    lsGen_t* gen;
    node_t* node;
    foreach_node(pld_match_network, gen, node) {
        if (!in_flow_graph(node))
            continue;
        mf_edge_t* edge = get_maxflow_edge(pld_match_graph, bottom_name(node).c_str(), top_name(node).c_str());
        if (edge && edge->capacity == unlimited)
            printf("%s ", node_long_name(node));
    }
    printf("\n");
}

// The node indices of the supports as rows of a matrix.
sm_matrix_t* suppress_matrix(array_t* supports) {
    sm_matrix_t* matrix = sm_allocate();
    form_suppress_matrix(matrix, supports);
    return matrix;
}

// The candidates rooted at each node, by node index.
std::vector<std::vector<int>> candidates_by_root(array_t* roots, int count) {
    // Candidates are entered by ascending number, so each inner list is sorted. form_binate_matrix
    // depends on that to fill its rows in column order. Nodes without a candidate keep an empty
    // list.
    std::vector<std::vector<int>> by_root(count);
    for (int i = 0; i < array_length(roots); i++)
        by_root[nodeindex_indexof(pld_match_node_index, array_item(node_t*, roots, i))].push_back(i);
    return by_root;
}

// Releases the support arrays and the array holding them, but not the nodes. Lists that share the
// same support arrays, such as the chosen ones, must have just their outer array freed.
void free_supports(array_t* supports) {
    for (int i = 0; i < array_length(supports); i++)
        array_free(array_item(array_t*, supports, i));
    array_free(supports);
}

} // namespace

/* ------------------------------------------------------------------------ */
/* Flow graph                                                                */
/* ------------------------------------------------------------------------ */

void construct_maxflow_network() {
    // Every node is split into a bottom and a top joined by an edge of capacity 1, so a minimum
    // cut counts nodes, not wires. If a root reads a and b, and both read c alone, all paths
    // squeeze through the edge of c and the flow is 1: c by itself separates the root from the
    // inputs. The edges get a second pass because a fanout's bottom node may come later in the
    // walk than the node feeding it.
    pld_match_graph = mf_alloc_graph();
    mf_read_node(pld_match_graph, "source", MF_SOURCE);

    /* a bottom and a top node per input and non-constant internal node */
    lsGen_t* gen;
    node_t* node;
    foreach_node(pld_match_network, gen, node) {
        if (!in_flow_graph(node))
            continue;
        mf_read_node(pld_match_graph, bottom_name(node).c_str(), MF_ORDINARY);
        mf_read_node(pld_match_graph, top_name(node).c_str(), MF_ORDINARY);
    }

    /* node edges of capacity 1, unlimited edges from the source and along fanouts */
    foreach_node(pld_match_network, gen, node) {
        if (!in_flow_graph(node))
            continue;
        std::string bottom = bottom_name(node), top = top_name(node);
        mf_read_edge(pld_match_graph, bottom.c_str(), top.c_str(), 1);
        if (node_type(node) == NODE_PI)
            mf_read_edge(pld_match_graph, "source", bottom.c_str(), unlimited);
        lsGen_t* fanouts;
        node_t* fanout;
        // The unlimited capacity keeps a finite cut off the wires, leaving node edges as the place
        // to cut. A fanout that is not an output is internal and has at least this node as fanin,
        // so its bottom node was made in the first pass.
        foreach_fanout(node, fanouts, fanout) {
            if (node_type(fanout) != NODE_PO)
                mf_read_edge(pld_match_graph, top.c_str(), bottom_name(fanout).c_str(), unlimited);
        }
    }
}

void change_edge_capacity(mf_graph_t* graph, node_t* node, int capacity) {
    mf_reread_edge(graph, bottom_name(node).c_str(), top_name(node).c_str(), capacity);
}

void initialize_edge_capacity() { xln_cover_flow_reset_capacities(pld_match_flow); }

// The value of the flow is what leaves the source. A negative flow on the first edge and a total
// above INT_MAX both come back as `unlimited`. Two source edges carrying 1 << 30 each add up to
// 2147483648, one more than INT_MAX, and so give 1 << 30. The test after each addition keeps the
// long long sum itself from overflowing.
int get_maxflow(mf_graph_t* graph) {
    maxflow(graph, 0);
    mf_node_t* source = graph->source;
    long long sum = 0;
    for (int e = 0; e < source->out_degree; e++) {
        int flow = source->out_edges[e]->flow;
        if (e == 0 && flow < 0)
            return unlimited;
        sum += flow;
        if (sum > INT_MAX)
            return unlimited;
    }
    return (int)sum;
}

// A linear search through the out-edges, comparing the name of the far end. Null means that the
// start node is unknown or that no edge joins the two, so callers have to test the result.
mf_edge_t* get_maxflow_edge(mf_graph_t* graph, const char* from_name, const char* to_name) {
    mf_node_t* from = mf_get_node(graph, from_name);
    if (!from)
        return nullptr;
    for (int e = 0; e < from->out_degree; e++) {
        if (strcmp(from->out_edges[e]->to->name, to_name) == 0)
            return from->out_edges[e];
    }
    return nullptr;
}

// Undoes bottom_name and top_name. Cutting at the last underscore leaves underscores in the node's
// own name alone: n_12_bottom becomes n_12. A name without an underscore, such as that of the
// source, is looked up whole.
node_t* graph2network_node(network_t* network, mf_node_t* flow_node) {
    std::string name = flow_node->name;
    size_t cut = name.rfind('_');
    if (cut != std::string::npos)
        name.erase(cut);
    return network_find_node(network, name.c_str());
}

/* ------------------------------------------------------------------------ */
/* Candidates                                                                */
/* ------------------------------------------------------------------------ */

void form_suppress_matrix(sm_matrix_t* matrix, array_t* supports) {
    // Row r holds the node indices of support r, so a set of columns that covers the rows is a set
    // of nodes hitting every support found so far. Suppressing such a set rules out all those
    // supports at once.
    for (int r = 0; r < array_length(supports); r++) {
        array_t* support = array_item(array_t*, supports, r);
        for (int i = 0; i < array_length(support); i++)
            sm_insert(matrix, r, nodeindex_indexof(pld_match_node_index, array_item(node_t*, support, i)));
    }
}

// The callback sm_mat_minimum_cover runs on a cover. It expects all node edges at capacity 1 on
// entry, which generate_matching arranges by resetting them first. A refused cover has its edges
// put back to 1 so that the next one starts from the same state; an accepted cover stays
// suppressed, because generate_matching goes on to read the separating set from this very flow.
int squeeze_matching(sm_row_t* row) {
    /* suppress the cover and see whether a flow within n is left (every
       other node edge has capacity 1 here, so the cover alone decides) */
    std::vector<int> cover;
    for (sm_element_t* element = row->first_col; element; element = element->next_col) {
        cover.push_back(element->col_num);
        pld_match_flow->node_edge[element->col_num]->capacity = unlimited;
    }
    if (XLN_DEBUG)
        print_suppressed_node();
    // The lookup comes first so that a cover already known to be too wide costs no new flow
    // computation. Inserting it again below changes nothing.
    if (too_wide_covers.count(cover) || !xln_cover_flow_within(pld_match_flow, ULM_INPUT_SIZE)) {
        too_wide_covers.insert(cover);
        for (int node : cover)
            pld_match_flow->node_edge[node]->capacity = 1;
        return 0;
    }
    pld_match_flag = 1;
    return 1;
}

// Lists the supports of at most n nodes for the current root. At every flow computed here, the
// suppressed nodes hit each support recorded so far; a finite cut cannot use a suppressed node, so
// no support is found twice. That works only if `supports` starts empty and holds this root's
// supports alone. The loop ends when no cover leaves a narrow flow, or after an empty support.
void generate_matching(array_t* roots, array_t* supports, int first_number) {
    int number = first_number;
    for (;;) {
        /* 1: the flow with the current suppression */
        if (XLN_DEBUG)
            print_suppressed_node();
        bool within = xln_cover_flow_within(pld_match_flow, ULM_INPUT_SIZE);

        /* 2: too wide: suppress a cover of the separating sets found so far */
        if (!within) {
            if (XLN_DEBUG)
                printf("Squeezing operation ...\n");
            // The suppression gathered in step 4 is dropped, since the cover chosen now replaces
            // it. Keeping both would suppress more nodes than needed and miss supports that use
            // them.
            initialize_edge_capacity();
            sm_matrix_t* squeeze = suppress_matrix(supports);
            if (XLN_DEBUG)
                xln_write_trace_matrix("xln.merge.sup_matrix.", squeeze);
            pld_match_flag = 0;
            // With no support recorded yet there is nothing to cover. The solver is skipped, the
            // flag stays 0 and the root ends without candidates.
            if (squeeze->nrows > 0)
                sm_mat_minimum_cover(squeeze, nullptr, 0, 0, 0, 4096, squeeze_matching);
            sm_free_space(squeeze);
            if (!pld_match_flag) {
                if (XLN_DEBUG)
                    printf("No more finite maxflows\n");
                return;
            }
        }

        /* 3: record the candidate of the solved flow */
        node_t* root = graph2network_node(pld_match_network, pld_match_graph->sink);
        // The set belongs to the last flow solved, either the one in step 1 or the accepted one
        // inside squeeze_matching, so no other flow may be run before this point. The array passes
        // to `supports`, which keeps it until free_supports.
        array_t* support = xln_cover_flow_separating_set(pld_match_flow, pld_match_node_index);
        array_store_last(node_t*, roots, root);
        array_store_last(array_t*, supports, support);
        if (XLN_DEBUG) {
            printf("Found a separating set (%d) : ", number);
            for (int i = 0; i < array_length(support); i++)
                printf("%s ", node_long_name(array_item(node_t*, support, i)));
            printf("\n");
        }

        /* 4: the next one avoids the first node of this one; a root of
           constant fanins has the empty support alone */
        if (array_length(support) == 0)
            return;
        // For a support {a, b} this suppresses a on top of what is suppressed already, pushing the
        // next cut to other nodes, for instance the fanins of a. If a is a primary input read
        // directly by the root, the path through it is now unlimited throughout, the next flow is
        // too wide, and the squeeze tries other covers such as {b}.
        change_edge_capacity(pld_match_graph, array_item(node_t*, support, 0), unlimited);
        number++;
    }
}

/* ------------------------------------------------------------------------ */
/* Covering matrix                                                           */
/* ------------------------------------------------------------------------ */

void DFS_covered_node(node_t* node, array_t* covered, int* marks) {
    // Collects the root and everything behind it up to the support. The caller marks the support
    // nodes beforehand, which stops the descent there and keeps them out of `covered`. The marks
    // also make a node reached along two paths appear once.
    marks[nodeindex_indexof(pld_match_node_index, node)] = 1;
    array_store_last(node_t*, covered, node);
    for (int i = 0; i < node_num_fanin(node); i++) {
        node_t* fanin = node_get_fanin(node, i);
        if (!marks[nodeindex_indexof(pld_match_node_index, fanin)])
            DFS_covered_node(fanin, covered, marks);
    }
}

void form_binate_matrix(network_t* network, sm_matrix_t* matrix, int* weights, array_t* roots,
                        array_t* supports, int* first_binate_row) {
    // The same nodes that partition_network numbers, primary inputs and internal nodes but no
    // outputs. Row numbers below `count` can therefore be node indices, and the output rows start
    // right after them.
    int count = network_num_pi(network) + network_num_internal(network);
    int candidates = array_length(roots);
    // Column 2i stands for choosing candidate i and column 2i + 1 for leaving it out. With weights
    // 1 and 0 the cost of a solution is its number of blocks.
    for (int column = 0; column < 2 * candidates; column++)
        weights[column] = column % 2 ? 0 : 1;

    /* rows 0 .. N-1: the nodes each candidate covers */
    std::vector<int> marks(count);
    for (int i = 0; i < candidates; i++) {
        node_t* root = array_item(node_t*, roots, i);
        array_t* support = array_item(array_t*, supports, i);
        std::fill(marks.begin(), marks.end(), 0);
        for (int s = 0; s < array_length(support); s++)
            marks[nodeindex_indexof(pld_match_node_index, array_item(node_t*, support, s))] = 1;
        array_t* covered = array_make(node_t*, 0);
        DFS_covered_node(root, covered, marks.data());
        /* the column's rows in increasing order: each joins its column at the end */
        std::vector<int> rows;
        // A constant node reached inside a block gets no row: it has no place in the flow graph
        // and no candidates of its own. Candidate 3 covering the nodes 7 and 5 enters column 6 in
        // rows 5 and 7.
        for (int c = 0; c < array_length(covered); c++) {
            node_t* node = array_item(node_t*, covered, c);
            if (node_type(node) == NODE_PI || node_num_fanin(node) > 0)
                rows.push_back(nodeindex_indexof(pld_match_node_index, node));
        }
        std::sort(rows.begin(), rows.end());
        for (int row : rows)
            sm_insert(matrix, row, 2 * i);
        if (XLN_DEBUG) {
            printf("Cover(%d) = %s(%d) | ", i, node_long_name(root), nodeindex_indexof(pld_match_node_index, root));
            print_array(covered, pld_match_node_index);
        }
        array_free(covered);
    }

    /* then a row per output: some candidate rooted at its driver */
    std::vector<std::vector<int>> by_root = candidates_by_root(roots, count);
    int row = count;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        // An output driven by a constant takes no row number, as no block has to produce it. One
        // driven directly by a primary input enters no element but still uses up a number.
        node_t* driver = node_get_fanin(output, 0);
        if (node_type(driver) == NODE_INTERNAL && node_num_fanin(driver) == 0)
            continue;
        if (node_type(driver) != NODE_PI) {
            for (int j : by_root[nodeindex_indexof(pld_match_node_index, driver)])
                sm_insert(matrix, row, 2 * j);
        }
        row++;
    }
    *first_binate_row = row;

    /* then per candidate and non-input support node: the node is realised
       by some candidate, or the candidate is not chosen */
    for (int i = 0; i < candidates; i++) {
        array_t* support = array_item(array_t*, supports, i);
        for (int s = 0; s < array_length(support); s++) {
            node_t* node = array_item(node_t*, support, s);
            if (node_type(node) == NODE_PI)
                continue;
            /* the row's columns in increasing order: each joins its row at the end */
            bool odd_entered = false;
            // The row says that if candidate i is chosen, its support node must be the root of a
            // chosen block too. For candidate 2 and a support node rooted by candidates 1 and 4,
            // the row gets columns 2, 5 and 8. Column 5, the complement of candidate 2, goes in
            // just before the first higher candidate, or after the loop when there is none.
            for (int j : by_root[nodeindex_indexof(pld_match_node_index, node)]) {
                if (!odd_entered && j > i) {
                    sm_insert(matrix, row, 2 * i + 1);
                    odd_entered = true;
                }
                sm_insert(matrix, row, 2 * j);
            }
            if (!odd_entered)
                sm_insert(matrix, row, 2 * i + 1);
            row++;
        }
    }
}

/* ------------------------------------------------------------------------ */
/* Solution and final collapse                                               */
/* ------------------------------------------------------------------------ */

void xln_cover_read_solution(sm_row_t* solution, array_t* roots, array_t* supports, array_t* chosen_roots,
                             array_t* chosen_supports) {
    // Candidates are generated root by root, so those of one root have neighbouring numbers and
    // comparing with the last root is enough to catch a repeat. The first one chosen wins; a
    // second would make partial_collapse replace the same root twice.
    node_t* last = nullptr;
    for (sm_element_t* element = solution->first_col; element; element = element->next_col) {
        int column = element->col_num;
        if (column % 2) {
            if (XLN_DEBUG)
                printf("Cover(%d)'\n", (column - 1) / 2);
            continue;
        }
        node_t* root = array_item(node_t*, roots, column / 2);
        if (root == last)
            continue;
        last = root;
        array_t* support = array_item(array_t*, supports, column / 2);
        array_store_last(node_t*, chosen_roots, root);
        array_store_last(array_t*, chosen_supports, support);
        if (XLN_DEBUG) {
            printf("Cover(%d) = %s(%d) | ", column / 2, node_long_name(root),
                   nodeindex_indexof(pld_match_node_index, root));
            print_array(support, pld_match_node_index);
        }
    }
}

// Changes the given node in place and returns it. With support {b, c, d}, where the node reads a
// and b, and a reads c and d, the first pass collapses a, the second finds only support nodes and
// the loop stops.
node_t* partial_collapse_node(node_t* node, array_t* support) {
    for (int collapsed = 1; collapsed;) {
        collapsed = 0;
        if (XLN_DEBUG)
            printf("( ");
        // Collapsing changes the node's fanin list, so the pass walks the list of a copy taken
        // beforehand. Fanins brought in by a collapse are seen in the next pass.
        node_t* copy = node_dup(node);
        for (int i = 0; i < node_num_fanin(copy); i++) {
            node_t* fanin = node_get_fanin(copy, i);
            bool kept = false;
            for (int s = 0; s < array_length(support) && !kept; s++)
                kept = strcmp(node_long_name(array_item(node_t*, support, s)), node_long_name(fanin)) == 0;
            if (kept)
                continue;
            // A fanin that is not collapsed does not count as progress, so it cannot keep the
            // outer loop running forever.
            if (node_collapse(node, fanin)) {
                collapsed = 1;
                if (XLN_DEBUG)
                    printf("%s ", node_long_name(fanin));
            }
        }
        node_free(copy);
        if (XLN_DEBUG)
            printf(") --> ");
    }
    if (XLN_DEBUG)
        printf("end");
    return node;
}

void partial_collapse(array_t* roots, array_t* supports) {
    /* every block from the functions before any replacement */
    std::vector<node_t*> blocks;
    // Suppose f's block absorbs g and stops at h inside g's cone, while g is also a root whose
    // block reaches past h to c and d. Were g replaced first, collapsing it into f would bring in
    // c and d instead of h, and f would no longer read its chosen support.
    for (int i = 0; i < array_length(roots); i++) {
        node_t* root = array_item(node_t*, roots, i);
        if (XLN_DEBUG)
            printf("Node %s : ", node_long_name(root));
        blocks.push_back(partial_collapse_node(node_dup(root), array_item(array_t*, supports, i)));
        if (XLN_DEBUG)
            printf("\n");
    }
    for (int i = 0; i < array_length(roots); i++)
        node_replace(array_item(node_t*, roots, i), blocks[i]);
}

/* ------------------------------------------------------------------------ */
/* The run                                                                   */
/* ------------------------------------------------------------------------ */

int partition_network(network_t* network, int n, int heuristic) {
    /* 1: every node must fit a block already */
    ULM_INPUT_SIZE = n;
    // Once this test passes, every root's own fanins form a separating set of at most n nodes. The
    // first flow of each root, with nothing suppressed, is thus within the limit and yields a
    // candidate.
    lsGen_t* gen;
    node_t* node;
    bool too_wide = false;
    foreach_node(network, gen, node) {
        too_wide = too_wide || node_num_fanin(node) > n;
    }
    if (too_wide) {
        printf("Error: The network has a node with > %d fanins\n", n);
        printf("Run xl_imp (xl_ao) -n %d to decompose these nodes\n", n);
        return 0;
    }

    /* 2: numbering and flow graph */
    pld_match_network = network;
    array_t* roots = array_make(node_t*, 0);
    array_t* supports = array_make(array_t*, 0);
    pld_match_node_index = nodeindex_alloc();
    // Constants are numbered too, although they have no flow nodes, because DFS_covered_node marks
    // them by index. The numbering and the graph must both be complete before xln_cover_flow_build
    // joins them.
    foreach_node(network, gen, node) {
        if (node_type(node) != NODE_PO)
            nodeindex_insert(pld_match_node_index, node);
    }
    construct_maxflow_network();
    xln_cover_flow_t flow;
    xln_cover_flow_build(&flow, pld_match_node_index, pld_match_graph);
    pld_match_flow = &flow;

    /* 3: the candidates of every internal node */
    foreach_node(network, gen, node) {
        if (node_type(node) != NODE_INTERNAL)
            continue;
        if (node_num_fanin(node) == 0) {
            printf("%s has 0 fanin. Skipping.\n\n", node_long_name(node));
            continue;
        }
        // The bottom node is the sink, which leaves the root's own edge of capacity 1 out of the
        // flow; otherwise the root could serve as its own support. It is made ordinary again after
        // the search, before the next root takes its place.
        mf_node_t* bottom = mf_get_node(pld_match_graph, bottom_name(node).c_str());
        mf_change_node_type(pld_match_graph, bottom, MF_SINK);
        xln_cover_flow_set_root(pld_match_flow, nodeindex_indexof(pld_match_node_index, node));
        // The remembered covers hold for one sink: a set too wide for this root may be narrow
        // enough for the next.
        too_wide_covers.clear();
        if (XLN_DEBUG) {
            printf("Generate matching for %s", node_long_name(node));
            node_t* output = first_output_fanout(node);
            if (output)
                printf(" (PO: %s)", node_long_name(output));
            printf("\n");
        }
        // Separate lists per root, since the squeeze matrix must be built from this root's
        // supports alone. Appending them hands the support arrays over to `supports`, so
        // afterwards just the outer arrays are freed.
        array_t* found_roots = array_make(node_t*, 0);
        array_t* found_supports = array_make(array_t*, 0);
        generate_matching(found_roots, found_supports, array_length(roots));
        // generate_matching returns with nodes still suppressed, which would distort the next
        // root's flows.
        initialize_edge_capacity();
        mf_change_node_type(pld_match_graph, bottom, MF_ORDINARY);
        array_append(roots, found_roots);
        array_append(supports, found_supports);
        array_free(found_roots);
        array_free(found_supports);
    }

    /* 4: the covering matrix */
    sm_matrix_t* matrix = sm_allocate();
    // The extra entry keeps the vector non-empty when there are no candidates.
    std::vector<int> weights(2 * array_length(roots) + 1);
    // Used by the solver for heuristic 4 alone; the greedy one does not take it.
    int first_binate_row;
    form_binate_matrix(network, matrix, weights.data(), roots, supports, &first_binate_row);
    if (XLN_DEBUG)
        xln_write_trace_matrix("xln_merge.bin_matrix.", matrix);

    /* 5: solve */
    sm_row_t* solution = heuristic == 4
                             ? sm_mat_bin_minimum_cover_my(matrix, weights.data(), 4, first_binate_row)
                             : sm_mat_bin_minimum_cover_greedy(matrix, weights.data(), heuristic);

    /* 6, 7: the chosen blocks collapsed into their roots */
    array_t* chosen_roots = array_make(node_t*, 0);
    array_t* chosen_supports = array_make(array_t*, 0);
    // Without a solution no root is replaced. The tables are still released below, and the
    // function returns before the sweep and the check.
    if (solution) {
        if (XLN_DEBUG)
            printf("\nCover solution");
        xln_cover_read_solution(solution, roots, supports, chosen_roots, chosen_supports);
        if (XLN_DEBUG)
            printf("\nCollapsing the nodes ...");
        partial_collapse(chosen_roots, chosen_supports);
    }

    /* 8: release, sweep and check */
    array_free(chosen_roots);
    // The arrays inside are shared with `supports` and are released once, by free_supports.
    array_free(chosen_supports);
    array_free(roots);
    free_supports(supports);
    mf_free_graph(pld_match_graph);
    pld_match_graph = nullptr;
    pld_match_flow = nullptr;
    too_wide_covers.clear();
    nodeindex_free(pld_match_node_index);
    pld_match_node_index = nullptr;
    sm_free_space(matrix);
    if (!solution)
        return 0;
    sm_row_free(solution);
    // Nodes absorbed into all the blocks that used them have lost their fanouts, and the sweep
    // removes them. The error text is cleared before the check so that what is printed comes from
    // the check.
    network_sweep(network);
    error_init();
    if (!network_check(network))
        printf(" %s\n", error_string());
    return 0;
}

/* ------------------------------------------------------------------------ */
/* Traces and counts                                                         */
/* ------------------------------------------------------------------------ */

void xln_write_trace_matrix(const char* prefix, sm_matrix_t* matrix) {
    /* the name is made exclusively; a name without a file is not opened */
    char* name = util_tempnam(nullptr, prefix);
    FILE* file = nullptr;
    // Opened without O_CREAT, so a name with no file behind it fails here, and O_NOFOLLOW refuses
    // a symbolic link as the last part of the path. Either way the trace is skipped and the run
    // continues.
    int fd = open(name, O_WRONLY | O_TRUNC | O_NOFOLLOW);
    // When fdopen fails no stream owns the descriptor, so it is closed by hand; otherwise fclose
    // closes both.
    if (fd >= 0 && !(file = fdopen(fd, "w")))
        close(fd);
    if (file) {
        sm_print(file, matrix);
        fclose(file);
        printf("matrix written to %s\n", name);
    } else {
        printf("matrix not written\n");
    }
    MMfree(name);
}

void print_fanin(node_t* node) {
    printf("Fanins of node %s = ", node_long_name(node));
    for (int i = 0; i < node_num_fanin(node); i++)
        printf("%s ", node_long_name(node_get_fanin(node, i)));
    printf("\n");
}

int print_table_entry(char* key, char* value, char* arg) {
    // The value is a pointer-sized word printed as an unsigned int, so on a 64-bit platform just
    // its low 32 bits show.
    printf("key = %s, value = %x arg = %s\n", key, (unsigned)(uintptr_t)value, arg ? arg : "");
    return 0;
}

void print_table(st_table_t* table) { st_foreach(table, print_table_entry, nullptr); }

void print_array(array_t* nodes, nodeindex_t* index_map) {
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        printf("%s(%d) ", node_long_name(node), nodeindex_indexof(index_map, node));
    }
    printf("\n");
}

// Both arrays must be in ascending address order and free of duplicates, or the counts are wrong.
// For addresses 10, 20, 30 against 20, 40 the walk skips 10, matches 20, skips 30 and stops:
// intersection 1, union 3 + 2 - 1 = 4. If one array is empty, the union is the length of the
// other.
void count_intsec_union(array_t* a, array_t* b, int* intersection, int* union_count) {
    /* both sorted by address: walk them in step */
    int i = 0, j = 0, common = 0;
    while (i < array_length(a) && j < array_length(b)) {
        uintptr_t x = (uintptr_t)array_item(char*, a, i), y = (uintptr_t)array_item(char*, b, j);
        if (x == y) {
            common++;
            i++;
            j++;
        } else if (x < y) {
            i++;
        } else {
            j++;
        }
    }
    *intersection = common;
    *union_count = array_length(a) + array_length(b) - common;
}
