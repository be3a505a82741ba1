// Pattern graphs of form networks: their nodes, terminals, symmetric nodes
// and walk, the structural errors, latch forms, tree isomorphism with its
// fatal stop, and the dump.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>

#include "../exact_text.h"
#include "error/error.h"
#include "io/io.h"
#include "map_test_support.h"

namespace {

using namespace map_test;

// A pattern released at the end of the scope.
using prim_ptr = std::unique_ptr<prim_t, void (*)(prim_t*)>;

// "name:type:nfanin/nfanout[:iso][:latch]" of every pattern node, in list
// order, separated by blanks.
std::string nodes_of(prim_t* prim) {
    // The type is printed as a number: in the expected texts 0 is an input, 1 an output and 2 an
    // internal node.
    std::string text;
    for (prim_node_t* node = prim->nodes; node; node = node->next) {
        text += (text.empty() ? "" : " ") + std::string(node->name) + ":" +
                std::to_string(node->type) + ":" + std::to_string(node->nfanin) + "/" +
                std::to_string(node->nfanout);
        if (node->isomorphic)
            text += ":iso";
        if (node->latch_output)
            text += ":latch";
    }
    return text;
}

// "this<connected:DIR" of every step, separated by blanks ("-" for none).
std::string edges_of(prim_t* prim) {
    // Each step names the node reached and the node it was reached from. IN means the new node is
    // a fanin of the connected one, OUT that it is a fanout, so "i2<a:OUT" goes from a up to i2.
    std::string text;
    for (prim_edge_t* edge = prim->edges; edge; edge = edge->next)
        text += (text.empty() ? "" : " ") + std::string(edge->this_node->name) + "<" +
                (edge->connected ? edge->connected->name : "-") + ":" +
                (edge->dir == PRIM_OUT ? "OUT" : "IN");
    return text;
}

// Converts a form and checks the result code. Callers declare the form before the returned
// pattern, so the pattern is released first.
prim_ptr build(network_t* network, int expected_result = 1) {
    prim_t* prim = nullptr;
    // Clears the error buffer, so error_string() afterwards holds only what this conversion
    // reported.
    error_init();
    read_register_filename(nullptr);
    EXPECT_EQ(map_network_to_prim(network, &prim), expected_result);
    // A failed conversion must leave the pointer null. The returned prim_ptr is then empty and
    // does not call prim_free.
    if (!expected_result) {
        EXPECT_EQ(prim, nullptr);
    }
    return prim_ptr(prim, prim_free);
}

TEST(MapPatterns, NorOfInvertersIsSymmetric) {
    start_map();
    network_ptr form = owned(nor_of_inverters_form("nor_inv"));
    prim_ptr prim = build(form.get());
    ASSERT_NE(prim, nullptr);
    // The gate r and the output it drives become one pattern node, which takes the name O and type
    // 1. The node list runs from the root to the inputs, with b before a, while the inputs array
    // keeps the network's order.
    EXPECT_EQ(nodes_of(prim.get()), "O:1:2/1:iso i2:2:1/1 i1:2:1/1 b:0:0/1 a:0:0/1");
    EXPECT_EQ(prim->ninputs, 2);
    EXPECT_STREQ(prim->inputs[0]->name, "a");
    EXPECT_STREQ(prim->inputs[1]->name, "b");
    EXPECT_EQ(prim->noutputs, 1);
    EXPECT_STREQ(prim->outputs[0]->name, "O");
    EXPECT_EQ(prim->type, COMBINATIONAL);
    // The walk goes depth first: from O down i1 to a, then back to O for i2 and b. Each step's
    // connected node has been reached by an earlier step.
    EXPECT_EQ(edges_of(prim.get()), "O<-:IN i1<O:IN a<i1:IN i2<O:IN b<i2:IN");
    // The first step has nothing to come from, so its connected node is null.
    EXPECT_EQ(prim->edges->connected, nullptr);

    /* the table of symmetric nodes names the root */
    st_table_t* symmetric = map_find_isomorphisms(form.get());
    EXPECT_EQ(symmetric->num_entries, 1);
    // The table is keyed by nodes of the form network, so the lookup uses r there and not the
    // pattern node O.
    EXPECT_TRUE(st_lookup(symmetric, (char*)network_find_node(form.get(), "r"), nullptr));
    // The caller owns the returned table and frees it.
    st_free_table(symmetric);
}

TEST(MapPatterns, ShapesAndWalks) {
    start_map();
    struct Case {
        const char* what;
        // A builder rather than a finished network, so each form is made, owned and released
        // inside its own turn of the loop.
        std::function<network_t*()> form;
        const char* nodes;
        const char* edges;
    } cases[] = {
        {"inverter on one side only", [] { return nor_of_inverters_form("nor_inv1", true); },
         "O:1:2/1 i1:2:1/1 b:0:0/1 a:0:0/1", "O<-:IN i1<O:IN a<i1:IN b<O:IN"},
        {"reconvergent input: no symmetry, arcs met from both sides",
         [] {
             // Both inverters have the same shape, yet O is not marked symmetric, because they
             // meet again at a. The walk climbs from a to i2 and then reaches O a second time,
             // which gives five steps for four nodes.
             network_t* network = named_form("reconvergent", COMBINATIONAL);
             node_t* a = add_input(network, "a");
             node_t* i1 = add_internal(network, "i1", {a}, {"0"});
             node_t* i2 = add_internal(network, "i2", {a}, {"0"});
             add_output(network, add_internal(network, "r", {i1, i2}, {"00"}), "O");
             return network;
         },
         "O:1:2/1 i2:2:1/1 i1:2:1/1 a:0:0/2", "O<-:IN i1<O:IN a<i1:IN i2<a:OUT O<i2:OUT"},
        {"gate driving two outputs takes the last one's name",
         [] {
             // r drives both outputs but gives a single pattern node. It is named O2, after the
             // output added last, and has a fanout of 2.
             network_t* network = named_form("two_outputs", COMBINATIONAL);
             node_t* a = add_input(network, "a");
             node_t* r = add_internal(network, "r", {a}, {"0"});
             add_output(network, r, "O1");
             add_output(network, r, "O2");
             return network;
         },
         "O2:1:1/2 a:0:0/1", "O2<-:IN a<O2:IN"},
    };
    // The form is declared before the pattern in the body, so the pattern is released first on
    // every turn.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        network_ptr form = owned(c.form());
        prim_ptr prim = build(form.get());
        ASSERT_NE(prim, nullptr);
        EXPECT_EQ(nodes_of(prim.get()), c.nodes);
        EXPECT_EQ(edges_of(prim.get()), c.edges);
    }
}

TEST(MapPatterns, LatchFormHasItsOutputNode) {
    start_map();
    // The model name is registered as RISING_EDGE, the type the pattern is expected to carry.
    network_ptr form = owned(named_form("dff_form", RISING_EDGE));
    node_t* d = add_input(form.get(), "D");
    node_t* q = add_input(form.get(), "Q");
    node_t* next = add_internal(form.get(), "n", {d, q}, {"00"});
    node_t* input = add_output(form.get(), next, "N");
    latch_t* latch;
    // Ties output N to input Q through a latch, which is what gives Q its ":latch" mark in the
    // node list.
    network_create_latch(form.get(), &latch, input, q);

    prim_ptr prim = build(form.get());
    ASSERT_NE(prim, nullptr);
    // Unlike in the combinational forms, the output N stays a node of its own with no fanout, and
    // its driver n remains an internal node below it.
    EXPECT_EQ(nodes_of(prim.get()), "N:1:1/0 n:2:2/1 Q:0:0/1:latch D:0:0/1");
    EXPECT_EQ(prim->type, RISING_EDGE);
    EXPECT_STREQ(prim->outputs[0]->name, "N");
    EXPECT_EQ(edges_of(prim.get()), "N<-:IN n<N:IN D<n:IN Q<n:IN");
}

TEST(MapPatterns, StructuralErrorsReleaseEverything) {
    start_map();
    struct Case {
        const char* what;
        std::function<network_t*()> form;
        const char* message;
    } cases[] = {
        {"two unconnected parts",
         [] {
             // The added input c, gate u and output U share no node with the first part, so a walk
             // from one part cannot reach the other.
             network_t* network = nor_of_inverters_form("two_parts");
             node_t* c = add_input(network, "c");
             add_output(network, add_internal(network, "u", {c}, {"0"}), "U");
             return network;
         },
         "network 'two_parts' is not connected\n"},
        {"no outputs",
         [] {
             network_t* network = named_form("no_outputs", COMBINATIONAL);
             add_internal(network, "u", {add_input(network, "a")}, {"0"});
             return network;
         },
         "network 'no_outputs' has no outputs ?\n"},
        {"unregistered gate type",
         [] {
             // The helper registers the name it is given; renaming the network afterwards leaves
             // it with a name that has no entry in the type table. This failure is expected to
             // leave no message.
             network_t* network = nor_of_inverters_form("registered_later");
             network_set_name(network, "never_registered");
             return network;
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        network_ptr form = owned(c.form());
        prim_ptr prim = build(form.get(), 0);
        // Since build() clears the buffer first, the empty text expected in the last case cannot
        // be hidden by the message of the case before.
        EXPECT_STREQ(error_string(), c.message);
    }
}

// Nodes of a subject network for the isomorphism cases: leaves a, b, c, d,
// their inverters, and two-input nodes over them.
struct trees {
    network_ptr network = owned(network_alloc());
    // Every node with fanins gets one cube of all '1's, so the trees compared below differ only in
    // how their nodes are connected.
    node_t* node(const char* name, std::vector<node_t*> fanins) {
        node_t* result = fanins.empty() ? add_input(network.get(), name)
                                        : add_internal(network.get(), name, fanins,
                                                       {std::string(fanins.size(), '1')});
        return result;
    }
};

TEST(MapPatterns, TreeEquality) {
    start_map();
    trees t;
    node_t* a = t.node("a", {});
    node_t* b = t.node("b", {});
    node_t* c = t.node("c", {});
    node_t* d = t.node("d", {});
    node_t* na = t.node("na", {a});
    node_t* nc = t.node("nc", {c});
    node_t* nd = t.node("nd", {d});
    node_t* nna = t.node("nna", {na});
    node_t* ab = t.node("ab", {na, b});        // (!a) b
    node_t* cd = t.node("cd", {nc, d});        // (!c) d: straight
    node_t* dc = t.node("dc", {d, nc});        // d (!c): crossed
    node_t* cdd = t.node("cdd", {nc, nd});     // (!c)(!d)
    node_t* wrapped = t.node("wrapped", {cd}); // one more level above cd
    // ab equals dc only when the fanins are compared crosswise. nna and nc differ in depth, and
    // wrapped and nna agree at the top but then compare a two-fanin node with a one-fanin node.
    struct Case {
        node_t *x, *y;
        int equal;
    } cases[] = {
        {a, b, 1},   {na, nc, 1}, {nna, b, 0},  {nna, nc, 0},     {na, b, 0},
        {ab, cd, 1}, {ab, dc, 1}, {ab, cdd, 0}, {ab, wrapped, 0}, {wrapped, nna, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x->name) + " " + c.y->name);
        EXPECT_EQ(tree_equal(c.x, c.y), c.equal);
        // Swapping the arguments must not change the answer, so each pair is tried in both orders.
        EXPECT_EQ(tree_equal(c.y, c.x), c.equal);
    }
}

TEST(MapPatternsDeathTest, ThreeFaninNodesStop) {
    start_map();
    trees t;
    node_t* a = t.node("a", {});
    // Listing a three times gives the node three fanins, more than the one or two used in the
    // equality cases.
    node_t* x = t.node("x", {a, a, a});
    node_t* y = t.node("y", {a, a, a});
    // EXPECT_EXIT runs the call in a child process, so the abort ends only that child, and its
    // standard error is matched against the text.
    EXPECT_EXIT(tree_equal(x, y), testing::KilledBySignal(SIGABRT),
                quor_test::exact("Fatal error: file map/tree, line 97\n"
                                 "bad node degree in tree_equal\n"));
}

// The dump with every nonzero reference shown as "REF".
std::string masked(std::string text) {
    // Example: "binding=0040a1c0" becomes "binding=REF", while "binding=00000000" stays, so a null
    // reference can still be told from a set one.
    for (const std::string key : {"binding=", "this_node=", "connected="}) {
        // The key itself is left in place, so searching on from at + 1 stays correct although the
        // replacement shortens the text.
        for (std::size_t at = text.find(key); at != std::string::npos;
             at = text.find(key, at + 1)) {
            std::size_t value = at + key.size();
            // Eight characters are compared and replaced because a reference is printed as eight
            // hexadecimal digits.
            if (text.compare(value, 8, "00000000") != 0)
                text.replace(value, 8, "REF");
        }
    }
    return text;
}

TEST(MapPatterns, Dump) {
    start_map();
    // Declared before the pattern and so destroyed after it: the pattern's gate list points to a
    // gate this library owns.
    hand_library lib;
    lib.add_basic_gates();
    network_ptr form = owned(nor_of_inverters_form("nor_inv"));
    prim_ptr prim = build(form.get());
    ASSERT_NE(prim, nullptr);
    // The gate is put in the list by hand, which gives the "matches:" line a name to print.
    lsNewEnd(prim->gates, lib_get_gate(&lib.library, "nand2"), nullptr);
    auto dump = [&](int detail) {
        char* text = nullptr;
        size_t size = 0;
        FILE* file = open_memstream(&text, &size);
        map_prim_dump(file, prim.get(), detail);
        // The buffer and size of a memory stream are only dependable after a flush or close, so
        // the file is closed before they are read. The buffer is then the caller's to free.
        fclose(file);
        std::string result(text, size);
        free(text);
        return result;
    };
    EXPECT_EQ(dump(0), "matches: nand2 [type=COMBINATIONAL]\n");

    /* in detail, with a binding shown */
    network_ptr subject = owned(network_alloc());
    // Binds only input a, so one node line shows a reference and the others show zeros.
    prim->inputs[0]->binding = add_input(subject.get(), "x");
    std::string text = dump(1);
    const char* a_line = "\tname=a          iso=0 nfanin= 0 nfanout= 1 type=PI  binding=REF\n"
                         "\tlatch_output=0\n";
    const char* b_line = "\tname=b          iso=0 nfanin= 0 nfanout= 1 type=PI  binding=00000000\n"
                         "\tlatch_output=0\n";
    const char* o_line = "\tname=O          iso=1 nfanin= 2 nfanout= 1 type=PO  binding=00000000\n"
                         "\tlatch_output=0\n";
    const char* i1_line = "\tname=i1         iso=0 nfanin= 1 nfanout= 1 type=INT binding=00000000\n"
                          "\tlatch_output=0\n";
    const char* i2_line = "\tname=i2         iso=0 nfanin= 1 nfanout= 1 type=INT binding=00000000\n"
                          "\tlatch_output=0\n";
    // Every step after the first has a connected node, so both references are masked. The first
    // step is written out separately with a zero one.
    const char* step = "    this_node=REF connected=REF dir=IN\n";
    // Under each step the dump prints the node reached and then the connected node, in the order
    // of the walk: O, i1, a, i2, b. The "ninputs=2" text is followed directly by the first node
    // line, without a line break, unlike "noutputs=1".
    std::string expected =
        std::string("matches: nand2 [type=COMBINATIONAL]\n") + "ninputs=2" + a_line + b_line +
        "noutputs=1\n" + o_line + "nodes ...\n" + o_line + i2_line + i1_line + b_line + a_line +
        "edges ...\n" + "    this_node=REF connected=00000000 dir=IN\n" + o_line + step + i1_line +
        o_line + step + a_line + i1_line + step + i2_line + o_line + step + b_line + i2_line;
    EXPECT_EQ(masked(text), expected);

    /* references are the low 32 bits of the address */
    char first_step[64];
    // The address goes through uintptr_t and is masked to 32 bits to fit %08x, which pads with
    // zeros. The search uses the unmasked text, where the digits are still present.
    snprintf(first_step, sizeof first_step, "this_node=%08x connected=00000000",
             (unsigned)((uintptr_t)prim->edges->this_node & 0xffffffffu));
    EXPECT_NE(text.find(first_step), std::string::npos);
    // The subject network is declared after the pattern and so is released before it. Clearing
    // here keeps the pattern from holding a pointer to a freed node.
    prim_clear_binding(prim.get());
    EXPECT_EQ(prim->inputs[0]->binding, nullptr);
}

} // namespace
