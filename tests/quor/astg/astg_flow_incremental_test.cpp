// The exploration of reachable markings against the plain step-by-step
// one, and the compact counter arrays that the states keep.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../environment_once.h"
#include "astg/astg.h"
#include "astg/astg_internal.h"
#include "astg_test_support.h"

namespace {

// Compares two explorations of the same graph text: flow_state, and a plain recursive walk that
// serves as the reference. The function explored parses the text, runs one of them and has
// table_of write the outcome as a string, so any difference in states, markings or flags shows up
// as differing text. A long ring then tries the flow on a large graph. The last test holds compact
// counter arrays, and the markings built on them, to the behaviour of full arrays.
const bool started = quor_test::start_environment_once();

using astg_test::graph_from_text;

// Every step through the plain exploration step, recursively.
void explore_step_by_step(astg_flow_t* flow, astg_scode code) {
    // Null ends this branch, with no array to free. On a cyclic graph this is what stops the
    // recursion from going round without end.
    array_t* enabled = astg_check_new_state(flow, code);
    if (!enabled)
        return;
    // The firing order, last to first, is part of the reference: it decides the order in which
    // markings are met, and table_of writes states and markings in their stored order.
    for (int i = array_length(enabled) - 1; i >= 0; i--) {
        astg_vertex_t* t = array_item(astg_vertex_t*, enabled, i);
        // The one marking in flow is changed in place. It has to be unfired after the recursive
        // call returns, or the next transition would start from the wrong marking.
        explore_step_by_step(flow, astg_fire(flow->marking, t));
        astg_unfire(flow->marking, t);
    }
    array_free(enabled);
}

// The state table in its order with every marking, the useful bits, the
// phase mask, the status and the selection.
std::string table_of(astg_graph_t* g) {
    std::string text;
    astg_generator gen;
    astg_state_t* state;
    astg_foreach_state(g, gen, state) {
        text += "state " + std::to_string(astg_state_code(state)) + ":";
        astg_generator markings;
        astg_marking_t* m;
        astg_foreach_marking(state, markings, m) {
            text += " [" + std::to_string(m->code) + " e" + std::to_string(m->enabled) + " d" +
                    std::to_string(m->dummy_enabled);
            // Places with a zero count are left out and the rest are read through
            // astg_get_nmarked, so the text is the same whether a marking's counters are compact
            // or full.
            for (astg_vertex_t* v = g->first_vertex; v; v = v->next)
                if (v->kind == ASTG_PLACE && astg_get_nmarked(m, v) != 0)
                    text += " " + std::string(astg_v_name(v)) + "=" +
                            std::to_string(astg_get_nmarked(m, v));
            text += "]";
        }
        text += "\n";
    }
    text += "useful:";
    for (astg_vertex_t* v = g->first_vertex; v; v = v->next)
        if (astg_get_useful(v))
            text += std::string(" ") + astg_v_name(v);
    // The status and the selection message are compared too, so both explorations must report the
    // same error and point at the same vertices.
    text += "\nphase " + std::to_string(g->phase_mask) + " status " +
            std::to_string(g->flow_status) + " selection " +
            (g->sel_message ? g->sel_message : "-") + ":";
    for (astg_vertex_t* v = g->first_vertex; v; v = v->next)
        if (v->mark_flags & ASTG_SELECTED)
            text += std::string(" ") + astg_v_name(v);
    return text;
}

// The graph explored from its own marking, by flow_state or step by step.
std::string explored(const std::string& text, bool step_by_step, int two_tokens_on_p) {
    // The text is parsed anew on each call, so the two explorations share no graph and cannot
    // influence each other.
    astg_graph_t* g = graph_from_text(text);
    EXPECT_NE(g, nullptr) << text;
    if (!g)
        return "";
    // The marking in the text puts one token on p. The second is set directly, and before the
    // initial marking is taken from the graph.
    if (two_tokens_on_p)
        astg_find_place(g, "p", 0)->tokens = 2;
    astg_reset_state_graph(g);
    astg_flow_t flow{0, 0, g, astg_initial_marking(g)};
    if (step_by_step)
        explore_step_by_step(&flow, 0);
    else
        flow_state(&flow, 0);
    // The working marking belongs to this function. It can go before the table is written because
    // table_of reads the markings stored in the states.
    astg_delete_marking(flow.marking);
    std::string table = table_of(g);
    astg_delete(g);
    return table;
}

TEST(AstgFlowIncremental, ExploresAsTheStepByStepExploration) {
    // In "one code, two markings" the cycle a+ b+ a- b- a+/1 a-/1 has six markings over four
    // codes: a=0 b=0 and a=1 b=0 occur twice each, the other two once.
    const struct {
        const char* what;
        const char* text;
        int two_tokens_on_p;
    } cases[] = {
        {"handshake", ".inputs r\n.outputs a\n.graph\nr+ a+\na+ r-\nr- a-\na- r+\n"
                      ".marking {<a-,r+>}\n.end\n", 0},
        {"one code, two markings", ".inputs a\n.outputs b\n.graph\na+ b+\nb+ a-\na- b-\nb- a+/1\n"
                                   "a+/1 a-/1\na-/1 a+\n.marking {<a-/1,a+>}\n.end\n", 0},
        {"free choice with a join and a redundant place",
         ".inputs a b\n.outputs c\n.graph\np0 a+ b+\na+ c+ q\nq c+\nb+ c+/1\nc+ a-\nc+/1 b-\n"
         "a- c-\nb- c-/1\nc- p0\nc-/1 p0\n.marking {p0}\n.end\n", 0},
        {"a place of two tokens", ".dummy t u\n.graph\np t\nt q\nq u\nu p\n.marking {p}\n.end\n", 1},
        {"phase errors, the second inconsistent",
         ".outputs a\n.graph\na+ a+/1\na+/1 a+\n.marking {<a+/1,a+>}\n.end\n", 0},
        {"initial level 1", ".outputs a\n.graph\na- a+\na+ a-\n.marking {<a+,a->}\n.end\n", 0},
        {"a self-loop place", ".inputs a\n.graph\na+ a-\na- a+\np a+\na+ p\n"
                              ".marking {<a-,a+> p}\n.end\n", 0},
        {"a dummy in the cycle", ".inputs a\n.outputs b\n.dummy d\n.graph\na+ d\nd b+\nb+ a-\n"
                                 "a- b-\nb- a+\n.marking {<b-,a+>}\n.end\n", 0},
        {"a pipeline of three stages",
         ".inputs c0 c4\n.outputs c1 c2 c3\n.graph\nc1- c0+\nc1+ c0-\nc0+ c1+\nc0- c1-\n"
         "c2- c1+\nc2+ c1-\nc1+ c2+\nc1- c2-\nc3- c2+\nc3+ c2-\nc2+ c3+\nc2- c3-\n"
         "c4- c3+\nc4+ c3-\nc3+ c4+\nc3- c4-\n"
         ".marking {<c1-,c0+> <c2-,c1+> <c3-,c2+> <c4-,c3+>}\n.end\n", 0},
        {"a transition marking an already marked place",
         ".dummy t u\n.graph\np t\nt q r\nq u\nr u\nu p\n.marking {p r}\n.end\n", 0},
    };
    for (const auto& c : cases) {
        std::string expected = explored(c.text, true, c.two_tokens_on_p);
        EXPECT_EQ(explored(c.text, false, c.two_tokens_on_p), expected) << c.what;
        // Two failed parses would both yield an empty string and compare equal, so the reference
        // must contain at least one state. The word "status" in the table does not match "state".
        EXPECT_NE(expected.find("state"), std::string::npos) << c.what;
    }
}

// The single path is 100000 firings long, so an exploration that nested one call per firing would
// go that deep.
TEST(AstgFlowIncremental, ARingOfAHundredThousandTransitionsFlows) {
    /* 25000 groups a+ b+ a- b-: 10^5 markings over the 4 codes, one token
       each */
    const int groups = 25000;
    std::string text = ".model ring\n.inputs a\n.outputs b\n.graph\n";
    for (int k = 0; k < groups; k++) {
        // The modulo closes the ring: group 24999 leads back to a+/0, which is where the marking
        // below puts the token.
        std::string c = "/" + std::to_string(k), next = "/" + std::to_string((k + 1) % groups);
        text += "a+" + c + " b+" + c + "\nb+" + c + " a-" + c + "\na-" + c + " b-" + c + "\nb-" +
                c + " a+" + next + "\n";
    }
    text += ".marking {<b-/" + std::to_string(groups - 1) + ",a+/0>}\n.end\n";
    astg_graph_t* g = graph_from_text(text);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(astg_token_flow(g, 0), 0);
    EXPECT_EQ(astg_state_count(g), 4);
    astg_generator gen;
    astg_state_t* state;
    astg_foreach_state(g, gen, state) {
        // With one token the marking is fixed by the place that holds it. The 100000 places spread
        // evenly over the 4 codes, which gives 25000 markings each.
        ASSERT_EQ(astg_state_n_marking(state), groups);
        /* the stored markings hold their one token, read as any other */
        for (int i : {0, groups - 1}) {
            astg_marking_t* m = array_item(astg_marking_t*, state->markings, i);
            int tokens = 0;
            for (astg_vertex_t* v = g->first_vertex; v; v = v->next)
                if (v->kind == ASTG_PLACE)
                    tokens += astg_get_nmarked(m, v);
            EXPECT_EQ(tokens, 1);
        }
    }
    for (astg_vertex_t* v = g->first_vertex; v; v = v->next)
        ASSERT_TRUE(astg_get_useful(v)) << astg_v_name(v);
    astg_delete(g);
}

// Counter arrays of n = 7 from (index, count) pairs.
astg_ba_t* counters(std::initializer_list<std::pair<int, int>> values) {
    // The argument 7 is the highest index, so there are 8 counters, 0 to 7. Counts are added, may
    // be negative, and the caller disposes of the array.
    astg_ba_t* counts = astg_ba_new(7);
    for (auto [index, count] : values)
        astg_ba_inc(counts, index, count);
    return counts;
}

TEST(AstgCounters, CompactCopiesReadAndCompareAsFullOnes) {
    // Entries are paired by index with those of the second list. The pairs -1 against 1 and 256
    // against 1 matter because comparing raw bytes can order them differently from comparing
    // integers.
    const std::initializer_list<std::pair<int, int>> left[] = {
        {}, {{3, 1}}, {{3, 1}}, {{0, 2}, {5, -1}}, {{1, 256}}, {{6, 1}, {7, 1}}, {{2, 1}}};
    const std::initializer_list<std::pair<int, int>> right[] = {
        {}, {{3, 1}}, {{4, 1}}, {{0, 2}, {5, 1}}, {{1, 1}}, {{6, 1}}, {{2, 1}, {3, 1}}};
    for (size_t i = 0; i < std::size(left); i++) {
        astg_ba_t* a = counters(left[i]);
        astg_ba_t* b = counters(right[i]);
        // The order of the two full arrays is the reference for the three mixed and compact
        // comparisons below.
        int full = astg_ba_cmp(a, b);
        astg_ba_t* ca = astg_ba_compact(a);
        astg_ba_t* cb = astg_ba_compact(b);
        EXPECT_NE(ca->sparse, nullptr) << i; // at most 2 of 8 counters are nonzero
        // Comparisons may return any positive or negative number, so just the direction is
        // compared.
        auto sign = [](int x) { return (x > 0) - (x < 0); };
        EXPECT_EQ(sign(astg_ba_cmp(ca, cb)), sign(full)) << i;
        EXPECT_EQ(sign(astg_ba_cmp(a, cb)), sign(full)) << i;
        EXPECT_EQ(sign(astg_ba_cmp(ca, b)), sign(full)) << i;
        for (int k = 0; k <= 7; k++) {
            EXPECT_EQ(astg_ba_nget(ca, k), astg_ba_nget(a, k)) << i << " " << k;
            EXPECT_EQ(astg_ba_get(ca, k), astg_ba_get(a, k)) << i << " " << k;
        }
        /* markings in one block, of either form, read, compare, change and
           go as others do */
        for (astg_ba_t* form : {a, ca}) {
            // This marking lives on the stack and borrows its counters from the loop, so it is not
            // deleted; the block copy must bring counters of its own.
            astg_marking_t source{5, 6, form, 1};
            astg_marking_t* block = astg_marking_block_copy(&source);
            EXPECT_EQ(block->code, 5u);
            EXPECT_EQ(block->enabled, 6u);
            EXPECT_EQ(block->dummy_enabled, 1);
            EXPECT_NE(block->counts, form);
            EXPECT_EQ((block->counts->sparse != nullptr), (form->sparse != nullptr)) << i;
            EXPECT_EQ(astg_cmp_marking(block, &source), 0) << i;
            astg_marking_t* again = astg_dup_marking(block);
            EXPECT_EQ(astg_cmp_marking(again, &source), 0) << i;
            astg_delete_marking(again);
            // Writing to the block's counters turns them into the full form and must leave the
            // source alone: counter 4 of the block ends 3 above that of the source.
            astg_ba_inc(block->counts, 4, 3);
            EXPECT_EQ(block->counts->sparse, nullptr) << i;
            EXPECT_EQ(astg_ba_nget(block->counts, 4), astg_ba_nget(form, 4) + 3) << i;
            astg_delete_marking(block);
        }
        astg_ba_t* copy = astg_ba_dup(ca);
        EXPECT_EQ(astg_ba_cmp(copy, a), 0) << i;
        /* a change makes the compact copy whole again */
        astg_ba_inc(copy, 4, 3);
        // The same change goes to the full array, so the two can be compared byte by byte over 8
        // integers. For the empty pair both hold 3 at index 4 and zeros elsewhere.
        astg_ba_inc(a, 4, 3);
        EXPECT_EQ(copy->sparse, nullptr);
        EXPECT_EQ(memcmp(copy->counts, a->counts, 8 * sizeof(int)), 0) << i;
        for (astg_ba_t* x : {a, b, ca, cb, copy})
            astg_ba_dispose(x);
    }
    /* a copy of mostly nonzero counters stays whole */
    astg_ba_t* dense = counters({{0, 1}, {1, 1}, {2, 1}, {3, 1}});
    astg_ba_t* copy = astg_ba_compact(dense);
    // Here 4 of 8 counters are nonzero. The result is still an array of its own, which is why both
    // are disposed of.
    EXPECT_EQ(copy->sparse, nullptr);
    EXPECT_EQ(astg_ba_cmp(copy, dense), 0);
    astg_ba_dispose(dense);
    astg_ba_dispose(copy);
}

} // namespace
