// The virtual network over hand-annotated networks: links built from the
// bindings, recursive removal, wires, the choice of the complement
// inverter, flattening of an inverter tree and the debug listing.
#include <map>

#include "map/fanout_internal.h"
#include "map_delay_test_support.h"

namespace {

using namespace map_delay_test;

// Being at namespace scope, this is initialised before the tests run, so SetUp can read a library
// at once.
const bool started = quor_test::start_environment_once();

// The tests write a gate cover into the map records by hand, let virtual_network_setup_gate_links
// derive the links from it, run one operation, and compare the resulting links as sets, so the
// order in which links are stored does not matter.
class VirtualNetwork : public ::testing::Test {
  protected:
    void SetUp() override {
        read_library("buffer_two_inverters.genlib");
        inv1 = lib_get_gate(lib_get_library(), "inv1");
        nand2 = lib_get_gate(lib_get_library(), "nand2");
    }
    // The position in bindings is the pin number. Only the record of the node changes here: links
    // made earlier still show the old cover until virtual_network_setup_gate_links runs again.
    void bind(node_t* node, lib_gate_t* gate, const std::vector<node_t*>& bindings) {
        map_t* r = map_record_of(node);
        r->gate = gate;
        // The record owns its binding array, so the old one is released before the pointer is
        // overwritten; a node may therefore be bound repeatedly.
        FREE(r->fanin_binding);
        r->ninputs = (int)bindings.size();
        r->fanin_binding = bindings.empty() ? nullptr : ALLOC(node_t*, bindings.size());
        for (size_t i = 0; i < bindings.size(); i++)
            r->fanin_binding[i] = bindings[i];
    }
    // The links of a node as (sink, pin) pairs.
    std::map<std::pair<node_t*, int>, double> links(node_t* node) {
        // The pin is part of the key because one sink may read the node on several pins; keyed by
        // sink alone, those links would merge into one.
        std::map<std::pair<node_t*, int>, double> result;
        gate_link_t link;
        // Both calls fill link and return zero once no link is left, so a node without links gives
        // an empty map.
        for (int more = gate_link_first(node, &link); more; more = gate_link_next(node, &link))
            result[{link.sink, link.pin}] = link.load;
        return result;
    }
    // Drops the loads, for tests that care only about who reads the node and on which pin.
    std::set<std::pair<node_t*, int>> sinks(node_t* node) {
        std::set<std::pair<node_t*, int>> result;
        for (auto& [key, load] : links(node))
            result.insert(key);
        return result;
    }
    lib_gate_t* inv1 = nullptr;
    lib_gate_t* nand2 = nullptr;
};

TEST_F(VirtualNetwork, RemovalClimbsTheCoverWhileNodesLoseTheirLastSink) {
    network_ptr network = read_network("nand_chain.blif");
    node_t* a = network_find_node(network.get(), "a");
    node_t* b = network_find_node(network.get(), "b");
    node_t* n1 = network_find_node(network.get(), "n1");
    node_t* n2 = network_find_node(network.get(), "n2");
    node_t* z = network_get_po(network.get(), 0);
    node_t* zn = z->fanin[0];
    // The cover is a chain: n1 = nand2(a, b), n2 = inv1(n1), zn = inv1(n2), and zn drives the
    // output z. Each gate has exactly one reader, which is what lets the removal below climb to
    // the inputs.
    bind(n1, nand2, {a, b});
    bind(n2, inv1, {n1});
    bind(zn, inv1, {n2});
    virtual_network_setup_gate_links(network.get(), DEFAULT_OPTIONS);
    // A primary output is a sink without a gate pin, so its link carries pin -1.
    EXPECT_EQ(sinks(zn), (std::set<std::pair<node_t*, int>>{{z, -1}}));
    EXPECT_EQ(sinks(n2), (std::set<std::pair<node_t*, int>>{{zn, 0}}));
    EXPECT_EQ(sinks(n1), (std::set<std::pair<node_t*, int>>{{n2, 0}}));
    // b is the second binding of n1, hence pin 1.
    EXPECT_EQ(sinks(b), (std::set<std::pair<node_t*, int>>{{n1, 1}}));

    // The second argument asks for recursive removal. Without zn, n2 has no sink and goes too,
    // then n1 for the same reason; the climb ends at the inputs a and b, which merely lose their
    // links.
    virtual_network_remove_node(zn, 1);
    for (node_t* node : {zn, n2, n1}) {
        SCOPED_TRACE(node_long_name(node));
        EXPECT_EQ(map_record_of(node)->gate, nullptr);
        EXPECT_EQ(map_record_of(node)->ninputs, 0);
        EXPECT_EQ(map_record_of(node)->fanin_binding, nullptr);
        EXPECT_TRUE(gate_link_is_empty(node));
        expect_time(map_record_of(node)->required, MINUS_INFINITY.rise, MINUS_INFINITY.fall);
    }
    EXPECT_TRUE(gate_link_is_empty(a));
    EXPECT_TRUE(gate_link_is_empty(b));
    /* not recursive: only the node itself */
    bind(n1, nand2, {a, b});
    bind(n2, inv1, {n1});
    // zn still has no gate from the removal above, so n1 and n2 lead to no output. Setup drops n2,
    // and then n1, whose only reader was n2.
    virtual_network_setup_gate_links(network.get(), DEFAULT_OPTIONS);
    EXPECT_EQ(map_record_of(n2)->gate, nullptr); // dead: nobody binds it
    EXPECT_EQ(map_record_of(n1)->gate, nullptr);
}

TEST_F(VirtualNetwork, DeadGateNodesGoAtSetup) {
    network_ptr network = read_network("nand_chain.blif");
    node_t* a = network_find_node(network.get(), "a");
    node_t* b = network_find_node(network.get(), "b");
    node_t* n1 = network_find_node(network.get(), "n1");
    node_t* n2 = network_find_node(network.get(), "n2");
    node_t* zn = network_get_po(network.get(), 0)->fanin[0];
    /* zn's gate covers n2: n2 keeps a gate but no sink binds it */
    bind(n1, nand2, {a, b});
    bind(n2, inv1, {n1});
    // zn reads n1 on both pins and passes n2 by. n2 still binds n1, but nothing binds n2.
    bind(zn, nand2, {n1, n1});
    virtual_network_setup_gate_links(network.get(), DEFAULT_OPTIONS);
    EXPECT_EQ(map_record_of(n2)->gate, nullptr);
    // One link for each pin of zn, and none from n2: a dead node must not leave its own links
    // behind on its fanins. n1 survives because zn still reads it.
    EXPECT_EQ(sinks(n1), (std::set<std::pair<node_t*, int>>{{zn, 0}, {zn, 1}}));
    EXPECT_EQ(map_record_of(n1)->gate, nand2);
}

TEST_F(VirtualNetwork, AWireBeforeAnOutputIsBypassed) {
    network_ptr network = read_network("nand_chain.blif");
    node_t* a = network_find_node(network.get(), "a");
    node_t* b = network_find_node(network.get(), "b");
    node_t* n1 = network_find_node(network.get(), "n1");
    node_t* n2 = network_find_node(network.get(), "n2");
    node_t* z = network_get_po(network.get(), 0);
    node_t* zn = z->fanin[0];
    // The record of zn will point into this local object, so it has to live until the wire has
    // been removed; the last checks expect that pointer to be cleared.
    test_gate wire("**wire**", {pin({0, 0}, {0, 0}, DELAY_PHASE_NONINVERTING)});
    bind(n1, nand2, {a, b});
    bind(n2, inv1, {n1});
    bind(zn, &wire.gate, {n2});
    virtual_network_setup_gate_links(network.get(), DEFAULT_OPTIONS);
    virtual_network_remove_wires(network.get());
    // An assertion, since the next line indexes the binding array.
    ASSERT_EQ(map_record_of(z)->ninputs, 1);
    // The output now binds n2 directly, and the link of n2 moves from pin 0 of zn to pin -1 of z.
    EXPECT_EQ(map_record_of(z)->fanin_binding[0], n2);
    EXPECT_EQ(map_po_get_fanin(z), n2);
    EXPECT_EQ(sinks(n2), (std::set<std::pair<node_t*, int>>{{z, -1}}));
    EXPECT_EQ(map_record_of(zn)->gate, nullptr);
    EXPECT_TRUE(gate_link_is_empty(zn));
}

TEST_F(VirtualNetwork, ComplementInverterChoice) {
    network_t* network = network_alloc();
    node_t* a = node_alloc();
    a->name = util_strsav("a");
    network_add_primary_input(network, a);
    node_t* inverters[3];
    // Each inverter is the negative literal of a and drives its own output, so the three are equal
    // in function and differ only in the gates bound below.
    for (node_t*& inverter : inverters) {
        inverter = node_literal(a, 0);
        network_add_node(network, inverter);
        network_add_primary_output(network, inverter);
    }
    // Has to precede the loop over the cases, because bind works on the map records of the nodes.
    map_setup_network(network);
    struct Case {
        std::vector<lib_gate_t*> gates; // of the three inverters
        // Index of the inverter expected as complement of a. An ungated inverter loses to a gated
        // one, nand2 wins over inv1 in either position, and between two inv1 the first is taken;
        // with no gate at all the last inverter is expected.
        int chosen;
    } cases[] = {
        {{nullptr, inv1, inv1}, 1},
        {{nullptr, inv1, nand2}, 2},
        {{nand2, inv1, inv1}, 0},
        {{inv1, nand2, nullptr}, 1},
        {{nullptr, nullptr, nullptr}, 2},
    };
    for (const Case& c : cases) {
        /* outputs read their drivers again (flattening rebinds them) */
        for (int i = 0; i < 3; i++)
            bind(network_get_po(network, i), nullptr, {});
        for (int i = 0; i < 3; i++) {
            // A nand2 with both pins on a computes the complement of a, so it can stand in for an
            // inverter.
            if (c.gates[i] == nand2)
                bind(inverters[i], nand2, {a, a});
            else if (c.gates[i])
                bind(inverters[i], inv1, {a});
            else
                bind(inverters[i], nullptr, {});
        }
        // Flattening changes links and bindings, so the links are derived afresh for each case.
        virtual_network_setup_gate_links(network, DEFAULT_OPTIONS);
        virtual_network_flatten(network);
        EXPECT_EQ(map_record_of(a)->complement_node, inverters[c.chosen]) << c.chosen;
    }
    network_free(network);
}

TEST_F(VirtualNetwork, FlatteningAnInputWhoseInvertersFeedInverters) {
    network_ptr network = read_network("inverter_tree.blif");
    node_t* a = network_find_node(network.get(), "a");
    node_t* p = network_get_po(network.get(), 0);
    node_t* q = network_get_po(network.get(), 1);
    // Climbing from the outputs gives the chain a, i1, i2, i3, where p reads i2 and q reads i3. So
    // p carries a itself and q its complement.
    node_t* i2 = p->fanin[0];
    node_t* i3 = q->fanin[0];
    node_t* i1 = i2->fanin[0];
    bind(i1, inv1, {a});
    bind(i2, inv1, {i1});
    bind(i3, inv1, {i2});
    virtual_network_setup_gate_links(network.get(), DEFAULT_OPTIONS);
    virtual_network_flatten(network.get());
    EXPECT_EQ(map_record_of(a)->complement_node, i1);
    /* a drives the positive phase, i1 the negative one */
    EXPECT_EQ(sinks(a), (std::set<std::pair<node_t*, int>>{{p, -1}, {i1, 0}}));
    // q needs the complement, which i1 already supplies, so it moves there from i3. With p moved
    // to a, neither i2 nor i3 has a reader left.
    EXPECT_EQ(sinks(i1), (std::set<std::pair<node_t*, int>>{{q, -1}}));
    EXPECT_EQ(map_po_get_fanin(p), a);
    EXPECT_EQ(map_po_get_fanin(q), i1);
    for (node_t* node : {i2, i3}) {
        EXPECT_EQ(map_record_of(node)->gate, nullptr);
        EXPECT_TRUE(gate_link_is_empty(node));
    }

    /* the listing of the input */
    std::string out = quor_test::quor_streams_of([&] { fanout_print_node(i3); }).first;
    char address[32];
    // The expected text keeps only the low 32 bits of the pointer, so it matches on 64-bit
    // platforms as well.
    snprintf(address, sizeof address, "0x%x", (unsigned)(uintptr_t)i3);
    EXPECT_EQ(out, std::string("node: ") + node_name(i3) + "(" + address +
                       ")\nl(0.00) a(0.00,0.00) r(-1073741824.00,-1073741824.00)\nno gate\nempty gate link\n");
}

TEST_F(VirtualNetwork, AnUngatedComplementGetsTheDefaultInverter) {
    network_ptr network = read_network("inverter_tree.blif");
    node_t* a = network_find_node(network.get(), "a");
    node_t* p = network_get_po(network.get(), 0);
    node_t* i2 = p->fanin[0];
    node_t* i1 = i2->fanin[0];
    node_t* i3 = network_get_po(network.get(), 1)->fanin[0];
    /* i1 is not bound (the cover took it into i2's gate as a double inversion) */
    bind(i2, inv1, {i1});
    bind(i3, inv1, {i2});
    bind(i1, nullptr, {});
    virtual_network_setup_gate_links(network.get(), DEFAULT_OPTIONS);
    // i1 has no gate, yet setup keeps the link from i2, which still binds it.
    ASSERT_EQ(sinks(i1), (std::set<std::pair<node_t*, int>>{{i2, 0}}));
    virtual_network_flatten(network.get());
    // q still needs the complement of a, so flattening cannot leave i1 ungated: it receives the
    // library's default inverter, bound to a, and a gains the matching link on pin 0.
    EXPECT_EQ(map_record_of(i1)->gate, lib_get_default_inverter());
    EXPECT_EQ(map_record_of(i1)->fanin_binding[0], a);
    EXPECT_EQ(sinks(a), (std::set<std::pair<node_t*, int>>{{p, -1}, {i1, 0}}));
}

} // namespace
