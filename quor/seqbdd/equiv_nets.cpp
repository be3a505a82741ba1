// Merging of nets that carry the same or complementary functions on every
// reachable state: the classes, the source of each, and the moves of the
// other members' fanouts.
#include <cstdint>
#include <vector>

#include "ntbdd/ntbdd.h"
#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "util/util.h"

namespace {

constexpr int COST_UNKNOWN = 1073741824;

// One net: a node that is not a primary output.
struct net_entry_t {
    node_t* node;
    int position;
    // An entry is a representative exactly when class_of equals its own position; later steps use
    // this test to visit each class once.
    int class_of;                      // the position of its class's representative
    std::vector<net_entry_t*> members; // the class, representative first
    // Set by collapse_class, and only on the representative.
    net_entry_t* source = nullptr;
    int depth = 0;
    int cost = COST_UNKNOWN;
    bdd_t* restricted = nullptr; // the function under the care set
    bdd_t* complement = nullptr;
};

// step 2: every net with its function restricted to the care set
std::vector<net_entry_t> build_entries(network_t* network, prl_seq_info_t* info, bdd_t* care) {
    std::vector<net_entry_t> entries;
    bool empty_care = bdd_is_tautology(care, 0);
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node->type == NODE_PO)
            continue;
        net_entry_t entry{node, (int)entries.size(), (int)entries.size(), {}};
        // Nothing can be told apart on an empty care set, and a cofactor by zero has no meaning.
        // Giving every net the constant zero puts them all in one class.
        if (empty_care) {
            entry.restricted = bdd_zero(info->manager);
        } else {
            bdd_t* fn = ntbdd_node_to_bdd(node, info->manager, info->leaves);
            // The generalized cofactor gives the same BDD for two functions exactly when they
            // agree on the care set. With care = a, both a & b and b become b, so the two nets can
            // be merged although their functions differ.
            entry.restricted = bdd_cofactor(fn, care);
        }
        entry.complement = bdd_not(entry.restricted);
        entries.push_back(entry);
    }
    // The member pointers are taken only when the vector has reached its final size, because
    // push_back may move the entries. The vector must not grow afterwards either.
    for (net_entry_t& entry : entries)
        entry.members.push_back(&entry);
    return entries;
}

// step 3: each net joins the class of the first net equal or complementary
void find_classes(std::vector<net_entry_t>& entries) {
    for (std::size_t i = 0; i < entries.size(); i++) {
        if (entries[i].class_of != (int)i)
            continue;
        // Comparing with the representative alone is enough, since being equal or complementary
        // carries over between members. For nets f, g, !f, g the class_of values become 0, 1, 0,
        // 1.
        for (std::size_t j = i + 1; j < entries.size(); j++) {
            if (entries[j].class_of != (int)j)
                continue;
            if (bdd_equal(entries[j].restricted, entries[i].restricted) ||
                bdd_equal(entries[j].restricted, entries[i].complement)) {
                entries[i].members.push_back(&entries[j]);
                entries[j].class_of = (int)i;
            }
        }
    }
}

// step 4: the sizes of the classes
void report_classes(std::vector<net_entry_t>& entries) {
    std::vector<int> by_size;
    int n_classes = 0;
    for (net_entry_t& entry : entries) {
        if (entry.class_of != entry.position)
            continue;
        n_classes++;
        std::size_t size = entry.members.size();
        // The index is the class size, so slot 0 stays empty. Classes of sizes 1, 1 and 3 give 0,
        // 2, 0, 1, reported as 66.67%, 0.00% and 33.33% of three classes.
        if (by_size.size() <= size)
            by_size.resize(size + 1, 0);
        by_size[size]++;
    }
    fprintf(quorout, "Report on net equivalence classes:\n");
    fprintf(quorout, "Total Number of Classes: %d\n", n_classes);
    for (std::size_t s = 1; s < by_size.size(); s++)
        fprintf(quorout, "classes of size %d: %d %2.2f%%\n", (int)s, by_size[s],
                by_size[s] * (100.0 / n_classes));
    fprintf(quorout, "collapse equivalent nets ... \n");
}

// step 5.1: the least deep member, then the cheapest, then the first
net_entry_t* choose_source(net_entry_t& representative, int verbose) {
    // The tables are new for each class because collapsing an earlier one changes fanouts, and
    // with them depths and costs.
    st_table_t* costs = st_init_table(st_ptrcmp, st_ptrhash);
    st_table_t* depths = st_init_table(st_ptrcmp, st_ptrhash);
    net_entry_t* source = nullptr;
    for (net_entry_t* member : representative.members) {
        compute_node_cost_rec(member->node, costs, depths);
        st_lookup_int(depths, (const char*)member->node, &member->depth);
        st_lookup_int(costs, (const char*)member->node, &member->cost);
        if (verbose > 0)
            fprintf(quorout, "source %s depth=%d cost=%d\n", node_long_name(member->node),
                    member->depth, member->cost);
        // Depth must come before cost. A node is deeper than everything in its fanin cone, so the
        // least deep member depends on no other member nor on any of their readers. Moving those
        // readers to it, or to its inverter, therefore cannot close a cycle.
        if (!source || member->depth < source->depth ||
            (member->depth == source->depth && member->cost < source->cost))
            source = member;
    }
    st_free_table(costs);
    st_free_table(depths);
    return source;
}

// steps 5.2 and 5.3: the members' fanouts to the source or its inverter
void collapse_class(network_t* network, net_entry_t& representative, int verbose) {
    net_entry_t* source = choose_source(representative, verbose);
    representative.source = source;
    // The inverter takes its fanin from the source before any fanout moves. The source is itself a
    // member, but MoveFanout does nothing when both nodes are the same, so the inverter keeps
    // reading it.
    node_t* inverter = node_literal(source->node, 0);
    network_add_node(network, inverter);
    for (net_entry_t* member : representative.members) {
        // Members are equal or complementary to the representative and so to the source as well;
        // not equal therefore means complementary. The BDDs built before the first move stay
        // usable, since each move swaps a net for one that agrees with it on the care set.
        bool same = bdd_equal(member->restricted, source->restricted);
        MoveFanout(member->node, same ? source->node : inverter);
        if (verbose > 0) {
            fprintf(quorout, "move fanout of node %s to node %s ", node_long_name(member->node),
                    node_long_name(source->node));
            if (!same)
                fprintf(quorout, "(inverted -> %s)", node_long_name(inverter));
            fprintf(quorout, "\n");
        }
    }
}

} // namespace

// Fills both tables for the node and its whole fanin cone; an entry in costs marks a node as done.
// Depth is the longest path from a node without fanins, so fanins of depth 0 and 2 give 3. A
// node's own literals count only when it has a single fanout, as shared logic would remain for its
// other readers.
void compute_node_cost_rec(node_t* node, st_table_t* costs, st_table_t* depths) {
    if (st_lookup(costs, (const char*)node, nullptr))
        return;
    int depth = 0;
    int cost = node_num_fanout(node) == 1 ? node_num_literal(node) : 0;
    for (int i = 0; i < node->nin; i++) {
        node_t* fanin = node->fanin[i];
        compute_node_cost_rec(fanin, costs, depths);
        int fanin_depth = 0, fanin_cost = 0;
        st_lookup_int(depths, (const char*)fanin, &fanin_depth);
        st_lookup_int(costs, (const char*)fanin, &fanin_cost);
        if (fanin_depth + 1 > depth)
            depth = fanin_depth + 1;
        cost += fanin_cost;
    }
    st_insert(depths, (const char*)node, (char*)(intptr_t)depth);
    st_insert(costs, (const char*)node, (char*)(intptr_t)cost);
}

void MoveFanout(node_t* from, node_t* to) {
    if (from == to)
        return;
    // The fanouts are collected first because patching a reader changes the very list being
    // walked.
    std::vector<node_t*> fanouts;
    lsGen_t* gen;
    node_t* fanout;
    foreach_fanout(from, gen, fanout) fanouts.push_back(fanout);
    for (node_t* reader : fanouts) {
        node_patch_fanin(reader, from, to);
        // A reader may already have had the new node as a fanin. One computing from + to becomes
        // to + to after the patch, and this call removes the redundant cube.
        node_scc(reader);
    }
}

// Changes network in place. Members that lose their fanouts are not deleted here, and any
// don't-care network is gone on return.
void Prl_EquivNets(network_t* network, prl_options_t* options) {
    /* step 1: the care set of the reachable states */
    prl_seq_info_t* info = Prl_SeqInitNetwork(network, options);
    bdd_t* dc = Prl_GetSimpleDc(info);
    // The run goes on after this message: care is then one, and only nets equal or complementary
    // in every state are merged.
    if (network->dc_network && bdd_is_tautology(dc, 0))
        fprintf(quorerr, "no reachability information found in don't care network\n");
    bdd_t* care = bdd_not(dc);
    bdd_free(dc);

    /* steps 2 to 4 */
    if (options->verbose > 0)
        fprintf(quorout, "build BDDs for equivalence computation ... \n");
    std::vector<net_entry_t> entries = build_entries(network, info, care);
    bdd_free(care);
    if (options->verbose > 0)
        fprintf(quorout, "compute equivalence classes ... \n");
    find_classes(entries);
    if (options->verbose > 0)
        report_classes(entries);

    /* step 5: every class of two or more */
    for (net_entry_t& entry : entries)
        if (entry.class_of == entry.position && entry.members.size() > 1)
            collapse_class(network, entry, options->verbose);

    /* step 6 */
    for (net_entry_t& entry : entries) {
        // Each BDD is freed once, because the member lists hold pointers to entries and not copies
        // of them.
        bdd_free(entry.restricted);
        bdd_free(entry.complement);
    }
    Prl_SeqInfoFree(info, options);
    Prl_RemoveDcNetwork(network);
}
