// Mapping records: classification of networks, the record's copy and
// invalidation through the node daemons, redirected bindings of a copied
// network, the gate-link table, traversals, queries and the node report.
#include <gtest/gtest.h>

#include "map_test_support.h"

namespace {

using namespace map_test;
using network_test::names_of;

// Gives a node a fresh record with a gate and, when any, fanin bindings.
void annotate(node_t* node, lib_gate_t* gate, const std::vector<node_t*>& binding = {}) {
    // map_alloc replaces a record the node already has, so a node can be annotated twice and keeps
    // nothing from the first time.
    map_alloc(node);
    map_t* record = map_record_of(node);
    // The record holds a bare pointer to the gate. The tests declare their hand_library before the
    // subject, so the library outlives the nodes that point into it.
    record->gate = gate;
    record->ninputs = (int)binding.size();
    // The vector is usually a temporary that ends with the call, so the record needs an array of
    // its own. Without bindings, fanin_binding stays as map_alloc left it, null with ninputs 0.
    if (!binding.empty())
        record->fanin_binding = nodevec_dup(const_cast<node_t**>(binding.data()), binding.size());
}

// Inputs a, b; x = a b; y = !x; output z = y; a latch from the output l
// (driven by x) to the input s, and a constant node k driving output w.
struct subject {
    // Owns the nodes below; the bare pointers stay valid as long as this member does, unless a
    // test deletes a node.
    network_ptr network = owned(network_alloc());
    node_t *a, *b, *s, *x, *y, *k, *z, *l, *w;
    latch_t* latch;
    // Fanins have to exist before the nodes that read them, and the latch comes last because it
    // joins two nodes already in the network, l and s.
    subject() {
        a = add_input(network.get(), "a");
        b = add_input(network.get(), "b");
        s = add_input(network.get(), "s");
        x = add_internal(network.get(), "x", {a, b}, {"11"});
        y = add_internal(network.get(), "y", {x}, {"0"});
        k = add_internal(network.get(), "k", {}, {""});
        z = add_output(network.get(), y, "z");
        w = add_output(network.get(), k, "w");
        // A second reader of x besides y. It makes x visible outside any match that would swallow
        // it, which the classification cases depend on.
        l = add_output(network.get(), x, "l");
        network_create_latch(network.get(), &latch, l, s);
    }
};

// Expected types are 0 for unmapped, 1 for annotated and 2 for mapped, with 4 for a null network.
// The cases differ in which of x and y have a record, a gate and bindings, and in whether the
// latch has a gate.
TEST(MapRecords, NetworkClassification) {
    start_map();
    hand_library lib;
    lib.add_basic_gates();
    lib_gate_t* gate = lib_get_gate(&lib.library, "nand2");
    struct Case {
        const char* what;
        std::function<void(subject&)> setup;
        int type;
    } cases[] = {
        {"no records", [](subject&) {}, 0},
        {"mapped: gates without bindings, gated latch",
         [&](subject& n) {
             // k gets no record at all and the type is still 2, so a constant without a gate does
             // not stop a network from counting as mapped.
             annotate(n.x, gate);
             annotate(n.y, gate);
             n.latch->gate = gate;
         },
         2},
        {"mapped nodes, latch without gate",
         [&](subject& n) {
             // The nodes are as in the case before; the missing latch gate alone turns 2 into 0.
             annotate(n.x, gate);
             annotate(n.y, gate);
         },
         0},
        {"annotated: bindings, a node inside a match",
         [&](subject& n) {
             // y's match reaches past x to a and b, leaving x with a record but no gate. The latch
             // still reads x through l, so its input has no gate behind it.
             map_alloc(n.x);
             annotate(n.y, gate, {n.a, n.b});
             n.latch->gate = gate;
         },
         0},
        {"annotated: every gate node bound, latch fed by a gate",
         [&](subject& n) {
             // The roles are swapped: x, which feeds the latch, has the bound gate, and y has a
             // record without one. The latch has no gate here and the type is still 1.
             annotate(n.x, gate, {n.a, n.b});
             map_alloc(n.y);
         },
         1},
        {"annotated except one node without a record",
         [&](subject& n) {
             // x has no record at all, unlike a node inside a match, which has a record with a
             // null gate.
             annotate(n.y, gate, {n.a, n.b});
         },
         0},
        {"gate nodes bound and unbound",
         [&](subject& n) {
             // x is in the style of an annotated network and y in that of a mapped one; the
             // mixture counts as neither.
             annotate(n.x, gate, {n.a, n.b});
             annotate(n.y, gate);
             n.latch->gate = gate;
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so records and latch gates from one case cannot reach the
        // next.
        subject n;
        c.setup(n);
        EXPECT_EQ(map_get_network_type(n.network.get()), c.type);
        EXPECT_EQ(lib_network_is_mapped(n.network.get()), c.type == 2);
    }
    // A null network is a valid argument with its own answer, outside the range used for real
    // networks above.
    EXPECT_EQ(map_get_network_type(nullptr), 4);
}

TEST(MapRecords, NoGateNodeIsUnmappedWhateverTheLatches) {
    start_map();
    hand_library lib;
    lib.add_basic_gates();
    // The single internal node is the constant k; z is driven directly by an input and the latch
    // by k.
    network_ptr network = owned(network_alloc());
    node_t* a = add_input(network.get(), "a");
    node_t* s = add_input(network.get(), "s");
    node_t* k = add_internal(network.get(), "k", {}, {""});
    add_output(network.get(), a, "z");
    node_t* l = add_output(network.get(), k, "l");
    latch_t* latch;
    network_create_latch(network.get(), &latch, l, s);
    latch->gate = lib_get_gate(&lib.library, "inv");
    map_setup_network(network.get());
    // Both the latch and the constant now have a gate, and the answer is still 0: with no node
    // that needs a gate, there is nothing to call mapped.
    map_record_of(k)->gate = latch->gate;
    EXPECT_EQ(map_get_network_type(network.get()), 0);
}

TEST(MapRecords, CopyKeepsGateCostAndBindingButNoLinks) {
    start_map();
    hand_library lib;
    lib.add_basic_gates();
    lib_gate_t* gate = lib_get_gate(&lib.library, "nand2");
    subject n;
    // This node is not part of n's network, so the test has to free it itself; its bindings point
    // to nodes that the network owns.
    node_t* original = network_test::node_of("n", {n.a, n.b}, {"11"});
    annotate(original, gate, {n.a, n.b});
    map_record_of(original)->cost = 3.5;
    map_record_of(original)->arrival = {1.0, 2.0};
    // Given to the original so that a null in the copy means something: a pointer copied as it
    // stands would be released twice, once with each node.
    map_record_of(original)->fanin_arrivals = ALLOC(delay_time_t, 2);
    gate_link_t link = {n.y, 0, 1.0, {2.0, 2.0}};
    gate_link_put(original, &link);

    /* both orders of release keep the survivor's bindings */
    for (bool free_original_first : {true, false}) {
        SCOPED_TRACE(free_original_first ? "original freed first" : "copy freed first");
        // In the first round the source is itself a copy, so that it can be freed while the
        // original stays for the second round. There the original is the source and its copy is
        // the one freed.
        node_t* source = free_original_first ? node_dup(original) : original;
        node_t* copy = node_dup(source);
        map_t* record = map_record_of(copy);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->gate, gate);
        EXPECT_EQ(record->cost, 3.5);
        EXPECT_EQ(record->arrival.fall, 2.0);
        EXPECT_EQ(record->ninputs, 2);
        // The arrays differ but their entries name the same nodes. Copying a single node does not
        // redirect its bindings; copying a whole network does.
        EXPECT_NE(record->fanin_binding, map_record_of(source)->fanin_binding);
        EXPECT_EQ(record->fanin_binding[1], n.b);
        EXPECT_EQ(record->fanin_arrivals, nullptr);
        EXPECT_TRUE(gate_link_is_empty(copy));
        EXPECT_EQ(record->gate_link_gen, nullptr);

        // Read after the other node is gone: a shared binding array would by then have been
        // released.
        node_t* survivor = free_original_first ? copy : source;
        node_free(free_original_first ? source : copy);
        EXPECT_EQ(map_record_of(survivor)->fanin_binding[0], n.a);
        EXPECT_EQ(map_record_of(survivor)->fanin_binding[1], n.b);
        // In the second round the survivor is the original, which the checks after the loop still
        // need.
        if (free_original_first)
            node_free(copy);
    }
    // Two rounds of copying and freeing have neither moved nor dropped the original's link.
    EXPECT_EQ(gate_link_n_elts(original), 1);
    node_free(original);
}

TEST(MapRecords, InvalidClearsTheGate) {
    start_map();
    hand_library lib;
    lib.add_basic_gates();
    subject n;
    // On a node without a record the call must do nothing, and in particular must not create one.
    map_invalid(n.x);
    EXPECT_EQ(map_record_of(n.x), nullptr);
    annotate(n.x, lib_get_gate(&lib.library, "nand2"), {n.a, n.b});
    // Goes through the node package instead of calling map_invalid directly, so it also checks
    // that the daemon is registered.
    node_invalid(n.x);
    EXPECT_EQ(map_record_of(n.x)->gate, nullptr);
    // Just the gate is cleared. A non-zero ninputs is therefore no sign of a valid match; the gate
    // has to be tested.
    EXPECT_EQ(map_record_of(n.x)->ninputs, 2);
}

TEST(MapRecords, FreshRecord) {
    start_map();
    subject n;
    map_setup_network(n.network.get());
    for (lsHandle_t* item = n.network->nodes->first; item; item = item->next) {
        map_t* record = map_record_of((node_t*)item->data);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->gate, nullptr);
        EXPECT_EQ(record->ninputs, 0);
        EXPECT_EQ(record->load, 0.0);
        // The same number that gate_link_compute_min_required returns for a node without links, so
        // a fresh record and an unread node agree.
        EXPECT_EQ(record->required.rise, 1073741824.0);
        EXPECT_EQ(record->required.fall, 1073741824.0);
        // The table pointer is set even though there are no links, so an empty table and a freed
        // one, which is null, can be told apart.
        EXPECT_NE(record->gate_link, nullptr);
        EXPECT_TRUE(gate_link_is_empty((node_t*)item->data));
    }
}

TEST(MapRecords, CopiedNetworkBindsItsOwnNodes) {
    start_map();
    hand_library lib;
    lib.add_basic_gates();
    subject n;
    map_setup_network(n.network.get());
    // The binding skips y's real fanin x. The copy therefore cannot rebuild it from fanins and has
    // to translate each bound node to its counterpart.
    annotate(n.y, lib_get_gate(&lib.library, "nand2"), {n.a, n.b});
    network_ptr copy = owned(network_dup(n.network.get()));
    node_t* y = network_find_node(copy.get(), "y");
    ASSERT_NE(y, nullptr);
    map_t* record = map_record_of(y);
    ASSERT_EQ(record->ninputs, 2);
    EXPECT_EQ(record->fanin_binding[0], network_find_node(copy.get(), "a"));
    EXPECT_EQ(record->fanin_binding[1], network_find_node(copy.get(), "b"));
    // Redirecting the copy must not write through to the original's array.
    EXPECT_EQ(map_record_of(n.y)->fanin_binding[0], n.a);
}

std::string links_of(node_t* node) {
    std::vector<std::string> entries;
    gate_link_t link;
    // The calls take no iterator, so the position is kept with the node, and one walk of its links
    // has to finish before another starts. Both calls return 0 when no link is left.
    for (int more = gate_link_first(node, &link); more; more = gate_link_next(node, &link))
        entries.push_back(std::string(link.sink->name) + ":" + std::to_string(link.pin) + " " +
                          std::to_string((int)link.load) + " " +
                          std::to_string((int)link.required.rise) + "/" +
                          std::to_string((int)link.required.fall));
    // The table gives no useful order, so the entries are sorted to make the text comparable.
    std::sort(entries.begin(), entries.end());
    std::string text;
    for (const std::string& entry : entries)
        text += entry + "\n";
    return text;
}

TEST(MapRecords, GateLinks) {
    start_map();
    subject n;
    // A global shared with other tests. It is put back at the end, before n is destroyed, or it
    // would go on pointing to a released network.
    network_t* saved = map_current_network;
    map_current_network = n.network.get();
    // With three links this slope gives the wire load of 3 * 0.5 = 1.5 in the load check below.
    delay_set_default_parameter(n.network.get(), DELAY_WIRE_LOAD_SLOPE, 0.5);
    map_alloc(n.x);

    /* no links */
    delay_time_t none = gate_link_compute_min_required(n.x);
    EXPECT_EQ(none.rise, 1073741824.0);
    EXPECT_EQ(none.fall, 1073741824.0);
    EXPECT_EQ(gate_link_compute_load(n.x), 0.0);

    /* one entry per (sink, pin), the last put winning */
    gate_link_t puts[] = {{n.y, 0, 1.0, {9.0, 9.0}},
                          {n.y, 0, 2.0, {7.0, 8.0}},
                          {n.y, 1, 3.0, {6.0, 10.0}},
                          {n.l, -1, 4.0, {11.0, 5.0}}};
    for (gate_link_t& link : puts)
        gate_link_put(n.x, &link);
    // Four puts leave three links, because the first two have the same sink and pin.
    EXPECT_EQ(gate_link_n_elts(n.x), 3);
    EXPECT_EQ(links_of(n.x), "l:-1 4 11/5\ny:0 2 7/8\ny:1 3 6/10\n");
    // Sink and pin are the key; the load of -1 and the zero times are there to be overwritten by a
    // successful lookup.
    gate_link_t query = {n.y, 0, -1.0, {0.0, 0.0}};
    EXPECT_EQ(gate_link_get(n.x, &query), 1);
    EXPECT_EQ(query.load, 2.0);
    EXPECT_EQ(query.required.fall, 8.0);
    gate_link_t absent = {n.y, 2, -1.0, {0.0, 0.0}};
    EXPECT_EQ(gate_link_get(n.x, &absent), 0);
    // A failed lookup leaves the caller's link alone, so its old content must not be mistaken for
    // a result.
    EXPECT_EQ(absent.load, -1.0);

    /* load with the wire load of three fanouts, minimum required per edge */
    EXPECT_EQ(gate_link_compute_load(n.x), 2.0 + 3.0 + 4.0 + 1.5);
    // Rise and fall are minimised separately: 6 is the least of 7, 6 and 11 and comes from pin 1
    // of y, while 5 is the least of 8, 10 and 5 and comes from l.
    delay_time_t earliest = gate_link_compute_min_required(n.x);
    EXPECT_EQ(earliest.rise, 6.0);
    EXPECT_EQ(earliest.fall, 5.0);

    /* removal, and emptying */
    gate_link_remove(n.x, &absent);
    gate_link_remove(n.x, &query);
    EXPECT_EQ(links_of(n.x), "l:-1 4 11/5\ny:1 3 6/10\n");
    gate_link_delete_all(n.x);
    EXPECT_TRUE(gate_link_is_empty(n.x));
    EXPECT_EQ(map_record_of(n.x)->gate_link_gen, nullptr);
    // Emptying leaves a table that takes new links, whereas gate_link_free below sets the pointer
    // to null.
    gate_link_put(n.x, &puts[0]);
    gate_link_free(n.x);
    EXPECT_EQ(map_record_of(n.x)->gate_link, nullptr);
    map_current_network = saved;
}

// Records start with no links of their own: a link put on one node shows on
// no other (fresh, copied or emptied) record, and a record made again for a
// node that had one is as fresh as a first one.
TEST(MapRecords, GateLinksStayWithTheirNode) {
    start_map();
    hand_library lib;
    lib.add_basic_gates();
    subject n;
    map_setup_network(n.network.get());
    gate_link_t first = {n.y, 0, 1.0, {2.0, 3.0}};
    gate_link_t second = {n.l, -1, 4.0, {5.0, 6.0}};
    gate_link_put(n.x, &first);
    // Copied after x has received its link, so a copy that took the link along would be caught in
    // the loop below. It belongs to no network and is freed by hand further down.
    node_t* copy = node_dup(n.x);

    /* every other record still reads empty, through every query */
    for (node_t* other : {n.a, n.y, n.k, copy}) {
        SCOPED_TRACE(node_name(other));
        EXPECT_TRUE(gate_link_is_empty(other));
        gate_link_t walked;
        EXPECT_EQ(gate_link_first(other, &walked), 0);
        // Asks for the very key stored on x: if records shared a table, this lookup would succeed.
        gate_link_t query = first;
        EXPECT_EQ(gate_link_get(other, &query), 0);
        gate_link_remove(other, &query);
        EXPECT_EQ(gate_link_compute_load(other), 0.0);
    }

    /* links of two nodes, emptied and released separately */
    gate_link_put(copy, &second);
    gate_link_delete_all(n.x);
    EXPECT_TRUE(gate_link_is_empty(n.x));
    EXPECT_EQ(links_of(copy), "l:-1 4 5/6\n");
    gate_link_put(n.y, &second);
    gate_link_put(n.y, &first);
    // Freeing the copy must release its own links and leave those of y, one of which was put from
    // the same variable.
    node_free(copy);
    EXPECT_EQ(links_of(n.y), "l:-1 4 5/6\ny:0 1 2/3\n");
    EXPECT_TRUE(gate_link_is_empty(n.a));

    /* a record made again over links, a binding and a gate */
    annotate(n.y, lib_get_gate(&lib.library, "nand2"), {n.a, n.b});
    gate_link_put(n.y, &first);
    map_record_of(n.y)->cost = 2.0;
    // Called on a record that is in full use, with a link, a binding, a gate and a cost; each must
    // be gone afterwards.
    map_alloc(n.y);
    // Fetched after map_alloc, as a pointer taken before it may lead to the old record.
    map_t* record = map_record_of(n.y);
    EXPECT_EQ(record->gate, nullptr);
    EXPECT_EQ(record->ninputs, 0);
    EXPECT_EQ(record->fanin_binding, nullptr);
    EXPECT_EQ(record->cost, 0.0);
    EXPECT_EQ(record->required.rise, 1073741824.0);
    EXPECT_TRUE(gate_link_is_empty(n.y));
    EXPECT_TRUE(gate_link_is_empty(n.a));
}

// Global because the visitor is a lambda without captures and has no other place to leave the
// names it sees.
std::vector<std::string> visited;

TEST(MapRecords, TraversalsAndQueries) {
    start_map();
    hand_library lib;
    lib.add_basic_gates();
    subject n;
    auto visit = [](node_t* node) { visited.push_back(node->name); };
    // Also empties the list, so each call returns just the visits since the last one.
    auto order = [] {
        std::string text;
        for (const std::string& name : visited)
            text += (text.empty() ? "" : " ") + name;
        visited.clear();
        return text;
    };
    // The expected order comes from the network package's own depth-first search, so the test does
    // not fix one particular order of names.
    bin_for_all_nodes_inputs_first(n.network.get(), visit);
    EXPECT_EQ(order(), names_of(network_dfs(n.network.get())));
    bin_for_all_nodes_outputs_first(n.network.get(), visit);
    EXPECT_EQ(order(), names_of(network_dfs_from_input(n.network.get())));

    /* the first latch input among the outputs */
    EXPECT_EQ(network_latch_input(n.network.get()), n.l);
    subject without_latch;
    network_delete_latch(without_latch.network.get(), without_latch.latch);
    EXPECT_EQ(network_latch_input(without_latch.network.get()), nullptr);

    /* an output's mapping fanin: its binding unless it is a latch input */
    map_setup_network(n.network.get());
    // Without a binding the answer is the output's real fanin.
    EXPECT_EQ(map_po_get_fanin(n.z), n.y);
    // The gate stays null: for an output the binding alone decides. z is bound to x instead of its
    // real fanin y, and l to a, a value that must be ignored because l feeds the latch.
    annotate(n.z, nullptr, {n.x});
    annotate(n.l, nullptr, {n.a});
    EXPECT_EQ(map_po_get_fanin(n.z), n.x);
    EXPECT_EQ(map_po_get_fanin(n.l), n.x);
}

TEST(MapRecords, NodeReport) {
    start_map();
    hand_library lib;
    lib.add_basic_gates();
    subject n;
    map_setup_network(n.network.get());
    annotate(n.x, lib_get_gate(&lib.library, "nand2"), {n.a, n.b});
    map_record_of(n.x)->load = 1.5;
    map_record_of(n.x)->arrival = {2.25, 3.125};
    // Arrivals that get printed are set by hand, since FreshRecord promises nothing about their
    // first value.
    map_record_of(n.a)->arrival = {0.0, 0.0};
    map_record_of(n.z)->arrival = {4.0, 5.0};
    map_record_of(n.y)->arrival = {0.0, 0.0};
    // An output with neither name nor fanin, to reach the form of the report that ends in PO
    // without an arrow.
    node_t* loose_output = node_alloc();
    loose_output->type = NODE_PO;
    map_alloc(loose_output);
    map_record_of(loose_output)->arrival = {0.0, 0.0};

    struct Case {
        node_t* node;
        const char* text;
    } cases[] = {
        {n.x, "node x l(1.500) a(2.250,3.125) nand2 -> a b \n"},
        {n.a, "node a l(0.000) a(0.000,0.000) PI\n"},
        {n.z, "node {z} l(0.000) a(4.000,5.000) PO -> {z}\n"},
        {n.y, ""},
        {n.k, ""},
        {loose_output, "node [NAME] l(0.000) a(0.000,0.000) PO\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string expected = c.text;
        // The nameless output gets its name from node_name at run time, so the expected text is
        // completed here; the other cases have no placeholder and stay as written.
        std::size_t made_up = expected.find("[NAME]");
        if (made_up != std::string::npos)
            expected.replace(made_up, 6, node_name(c.node));
        EXPECT_EQ(quorout_of([&] { map_report_node_data(c.node); }), expected);
    }
    // Outside any network, so n's destructor does not release it.
    node_free(loose_output);
}

} // namespace
