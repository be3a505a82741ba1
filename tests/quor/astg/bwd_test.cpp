// Strongly connected components of state transition graphs, the names of
// present-state and next-state signals, and the state-graph text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../environment_once.h"
#include "astg/astg.h"
#include "astg_test_support.h"
#include "quor.h"
#include "stg/stg.h"
#include "util/util.h"

namespace {

// Tests component search, signal naming and state-graph printing on small state transition graphs
// built in memory. A builder owns each graph and hands out its vertices, and two helpers turn
// results into text, so that an expectation checks contents and order in one comparison. Tests
// that change the global debug level or output stream put them back before finishing, because
// later tests share them. The initializer here starts the common environment before the tests run.
const bool started = quor_test::start_environment_once();

// A graph of named states with transitions (from, to, input cube).
struct graph_builder {
    // The member initializer allocates stg before this body runs, although stg is declared further
    // down. Input cubes passed to link need one character per input, so the default "0" suits only
    // one-input graphs.
    explicit graph_builder(int inputs = 1) {
        g_set_g_slot_static(stg, STG_NUM_INPUTS, (gGeneric)(long)inputs);
        g_set_g_slot_static(stg, STG_NUM_OUTPUTS, (gGeneric)1L);
    }
    stg_t* stg = stg_alloc();
    std::vector<vertex_t*> states;
    vertex_t* add(const std::string& name) {
        states.push_back(stg_create_state(stg, name.c_str(), nullptr));
        return states.back();
    }
    void link(vertex_t* from, vertex_t* to, const char* cube = "0") {
        stg_create_transition(from, to, cube, "0");
    }
    ~graph_builder() { stg_free(stg); }
};

// The components as "a b;c;" with the states in their order.
std::string components_of(stg_t* stg) {
    // The caller owns the outer array and each component array inside it, but not the vertices,
    // which stay with the graph.
    array_t* components = graph_scc(stg);
    std::string text;
    for (int k = 0; k < array_length(components); k++) {
        array_t* component = array_item(array_t*, components, k);
        for (int i = 0; i < array_length(component); i++)
            text += std::string(i ? " " : "") +
                    (const char*)g_get_v_slot_static(array_item(vertex_t*, component, i),
                                                     STG_STATE_NAME);
        text += ";";
        array_free(component);
    }
    array_free(components);
    return text;
}

TEST(BwdScc, ComponentsInClosingOrder) {
    graph_builder empty;
    EXPECT_EQ(components_of(empty.stg), "");

    graph_builder ring;
    vertex_t *a = ring.add("a"), *b = ring.add("b"), *c = ring.add("c");
    ring.link(a, b);
    ring.link(b, c);
    ring.link(c, a);
    // The search goes a, b, c and the edge back to a joins them. The component closes only when
    // the search returns to a, and its members come out last reached first.
    EXPECT_EQ(components_of(ring.stg), "c b a;");

    /* a chain with self-loops: c closes first */
    graph_builder chain;
    a = chain.add("a"), b = chain.add("b"), c = chain.add("c");
    for (vertex_t* v : {a, b, c})
        chain.link(v, v, "0");
    chain.link(a, b, "1");
    chain.link(b, c, "1");
    // Self-loops join nothing, so each state is its own component, and a component is listed
    // before those that lead to it.
    EXPECT_EQ(components_of(chain.stg), "c;b;a;");
}

TEST(BwdScc, DebugLinesAreIndentedByDepth) {
    graph_builder g;
    vertex_t *a = g.add("a"), *b = g.add("b");
    g.link(a, b);
    g.link(b, a);
    astg_debug_flag = 3;
    // The trace goes to quorout, so it must point at stdout for the capture to see it.
    FILE* saved = quorout;
    quorout = stdout;
    std::string out = astg_test::stdout_of([&] { components_of(g.stg); });
    quorout = saved;
    astg_debug_flag = 0;
    // The edge from b back to a gives b the low value 0, which passes up to a. Only then are both
    // members listed, b before a.
    EXPECT_EQ(out, "v a\nw b\n v b\n w a\n low_v 0\nlow_v 0\nc b\nc a\n");
}

TEST(BwdScc, LongChainsNeedNoDeepStack) {
    graph_builder g;
    const int n = 100000;
    vertex_t* previous = nullptr;
    for (int i = 0; i < n; i++) {
        vertex_t* v = g.add("s" + std::to_string(i));
        if (previous)
            g.link(previous, v);
        previous = v;
    }
    // Closing the chain into a ring makes all 100000 states one component, which cannot close
    // until the search has gone through every state.
    g.link(previous, g.states[0]);
    array_t* components = graph_scc(g.stg);
    ASSERT_EQ(array_length(components), 1);
    EXPECT_EQ(array_length(array_item(array_t*, components, 0)), n);
    array_free(array_item(array_t*, components, 0));
    array_free(components);
}

TEST(BwdNames, PresentAndNextStateNames) {
    const struct {
        const char* name;
        const char* po;
        const char* pi;
        const char* next;
    } rows[] = {{"a_", "a", "a_", "a_next"},
                {"a_next", "a", "a_", "a_next"},
                {"a", "a", "a_", "a_next"},
                {"_next", "_next", "_next_", "_next_next"},
                {"anext", "anext", "anext_", "anext_next"}};
    for (const auto& row : rows) {
        EXPECT_STREQ(bwd_po_name(row.name), row.po) << row.name;
        EXPECT_STREQ(bwd_fake_pi_name(row.name), row.pi) << row.name;
        EXPECT_STREQ(bwd_fake_po_name(row.name), row.next) << row.name;
    }
    std::string long_name(300, 'x');
    EXPECT_EQ(std::string(bwd_fake_po_name((long_name + "_").c_str())), long_name + "_next");
}

std::string sg_text(stg_t* stg) {
    char* text = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&text, &size);
    bwd_write_sg(file, stg, nullptr);
    // Closing the stream brings text and size up to date, so it must come before they are read.
    // The buffer is then freed by the caller.
    fclose(file);
    std::string result(text, size);
    free(text);
    return result;
}

TEST(BwdWriteSg, StatesWithTheirExcitedSignals) {
    /* inputs r and a_; state 01 may raise r, state 11 may lower a */
    graph_builder g(2);
    vertex_t *s01 = g.add("s01"), *s11 = g.add("s11");
    // Each cube is the code of the state entered, so a self-loop carries the state's own code.
    // From 01, the edge 11 raises the first signal, giving R1; from 11, the edge 10 lowers the
    // second, giving 1F.
    g.link(s01, s01, "01");
    g.link(s01, s11, "11");
    g.link(s11, s11, "11");
    g.link(s11, s01, "10");
    EXPECT_EQ(sg_text(g.stg), "SG:\nSTATEVECTOR:input names cannot be found.\n\nSTATES:\nR1\n1F\n");
    array_t* names = array_make(char*, 0);
    array_store_last(char*, names, util_strsav("r"));
    array_store_last(char*, names, util_strsav("a_"));
    stg_set_names(g.stg, names, 1);
    EXPECT_EQ(sg_text(g.stg), "SG:\nSTATEVECTOR:INP r a \nSTATES:\nR1\n1F\n");
}

} // namespace
