// The single cube restriction of state transition graphs, the signal
// transition graph built back from a restricted graph, and the completing
// self-loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../environment_once.h"
#include "../stream_text.h"
#include "astg/astg.h"
#include "astg/bwd_internal.h"
#include "astg_test_support.h"
#include "io/io.h"
#include "network/network.h"
#include "quor.h"
#include "stg/stg.h"

namespace {

const bool started = quor_test::start_environment_once();

stg_t* kiss(const std::string& text) {
    FILE* file = fmemopen((void*)text.data(), text.size(), "r");
    stg_t* stg = nullptr;
    read_kiss(file, &stg);
    fclose(file);
    return stg;
}

std::string kiss_text(stg_t* stg) {
    return stream_text([&](FILE* file) { write_kiss(file, stg); });
}

vertex_t* start_of(stg_t* stg) { return (vertex_t*)g_get_g_slot_static(stg, STG_START_STATE); }

bool cube_holds(const char* cube, const std::string& minterm) {
    for (size_t k = 0; k < minterm.size(); k++)
        if (cube[k] != '-' && cube[k] != minterm[k])
            return false;
    return true;
}

// One step on a minterm: the first transition whose cube holds it, or null.
edge_t* step(vertex_t* state, const std::string& minterm) {
    for (lsHandle_t* item = g_get_out_edges(state)->first; item; item = item->next)
        if (cube_holds(bwd_cube((edge_t*)item->data), minterm))
            return (edge_t*)item->data;
    return nullptr;
}

// Both machines give the same outputs on random input sequences from their
// start states (a missing move ends a run in both).
void expect_same_behaviour(stg_t* a, stg_t* b, int n_inputs) {
    std::mt19937 random(7);
    for (int run = 0; run < 20; run++) {
        vertex_t* sa = start_of(a);
        vertex_t* sb = start_of(b);
        for (int i = 0; i < 30; i++) {
            std::string minterm;
            for (int k = 0; k < n_inputs; k++)
                minterm += random() & 1 ? '1' : '0';
            edge_t* ea = step(sa, minterm);
            edge_t* eb = step(sb, minterm);
            ASSERT_EQ(ea == nullptr, eb == nullptr) << minterm;
            if (!ea)
                break;
            ASSERT_STREQ(bwd_output(ea), bwd_output(eb)) << minterm;
            sa = g_e_dest(ea);
            sb = g_e_dest(eb);
        }
    }
}

// Applies the input until the machine rests (no move, or a self-loop): the
// state reached; `output` holds the last output given.
vertex_t* settle(vertex_t* state, const std::string& input, std::string& output) {
    for (int k = 0; k < 100; k++) {
        edge_t* e = step(state, input);
        if (!e)
            return state;
        output = bwd_output(e);
        if (g_e_dest(e) == state)
            return state;
        state = g_e_dest(e);
    }
    ADD_FAILURE() << "no rest on " << input;
    return state;
}

struct restricted {
    stg_t* source;
    stg_t* result = nullptr;
    std::string messages;
    explicit restricted(const std::string& text) : source(kiss(text)) {
        messages = astg_test::quorerr_of([&] { result = bwd_stg_scr(source); });
    }
    ~restricted() {
        stg_free(result);
        stg_free(source);
    }
};

// A ring a -> b -> a of one input and one output.
const char* const ring_kiss = ".i 1\n.o 1\n.r a\n1 a b 1\n0 b a 0\n.e\n";

TEST(BwdStgScr, KeepsTheBehaviourWithOneStatePerEnteringLabel) {
    const struct {
        const char* text;
        const char* start;    // old start name
        const char* expected; // the restricted table
        const char* messages;
    } cases[] = {
        {ring_kiss, "a", ".i 1\n.o 1\n.p 2\n.s 2\n.r a_0_0\n1 a_0_0 b_1_1 1\n0 b_1_1 a_0_0 0\n",
         ""},
        // b is entered with two labels; the self-loop follows each copy
        {".i 2\n.o 1\n.r a\n1- a b 1\n01 a b 0\n00 a a 0\n-- b a 0\n.e\n", "a", nullptr, nullptr},
        // the start is the state made for s1, not one for s10
        {".i 1\n.o 1\n.r s1\n1 s10 s1 0\n0 s1 s10 1\n1 s1 s1 1\n0 s10 s10 0\n.e\n", "s1", nullptr,
         ""},
    };
    for (const auto& c : cases) {
        restricted r(c.text);
        ASSERT_TRUE(r.result) << c.text;
        if (c.messages) {
            EXPECT_EQ(r.messages, c.messages) << c.text;
        }
        EXPECT_TRUE(stg_check(r.result));
        if (c.expected) {
            EXPECT_EQ(kiss_text(r.result), c.expected);
        }
        std::string start_name = bwd_state_name(start_of(r.result));
        EXPECT_EQ(start_name.rfind(std::string(c.start) + "_", 0), 0u) << start_name;

        /* every state is named by the labels of the transitions entering it */
        for (lsHandle_t* item = g_get_edges(r.result)->first; item; item = item->next) {
            edge_t* e = (edge_t*)item->data;
            if (g_e_source(e) == g_e_dest(e))
                continue;
            std::string name = bwd_state_name(g_e_dest(e));
            std::string ending = std::string("_") + bwd_cube(e) + "_" + bwd_output(e);
            EXPECT_EQ(name.substr(name.size() - ending.size()), ending) << name;
        }
        expect_same_behaviour(r.source, r.result, bwd_int_slot(r.source, STG_NUM_INPUTS));
    }
}

TEST(BwdStgScr, RefusesOutputDontCaresAndOverlappingCubes) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {".i 1\n.o 2\n.r a\n1 a b 1-\n0 b a 00\n.e\n", "invalid output don't care:\n1 a b 1-\n"},
        {".i 2\n.o 1\n.r a\n1- a b 1\n-1 a b 1\n00 b a 0\n.e\n",
         "overlapping transitions leave state a\n"},
        // an output don't care is reported before an overlap met earlier
        {".i 2\n.o 1\n.r a\n1- a b 1\n-1 a b 1\n00 b a -\n.e\n",
         "invalid output don't care:\n00 b a -\n"},
        {".i 2\n.o 1\n.r a\n1- a a 1\n01 a b 0\n-- b a 0\n.e\n", ""},
    };
    for (const auto& c : cases) {
        restricted r(c.text);
        EXPECT_EQ(r.messages, c.message) << c.text;
        EXPECT_EQ(r.result == nullptr, *c.message != 0) << c.text;
    }
}

TEST(BwdStgScr, WarnsOfStatesWithoutMovesInAndOfUndistinguishedMoves) {
    /* x enters the start but is never reached: its copy of a is kept */
    restricted lonely(".i 1\n.o 1\n.r a\n1 a b 1\n0 b a 0\n1 x a 1\n0 x x 0\n.e\n");
    ASSERT_TRUE(lonely.result);
    EXPECT_EQ(lonely.messages, "state a_1_1 has only self loops ?\n");
    EXPECT_TRUE(stg_get_state_by_name(lonely.result, "a_1_1"));

    /* b entered with 11 leaves with 10 and 0-: 10 is not told apart */
    restricted subset(".i 2\n.o 1\n.r a\n11 a b 0\n0- b c 1\n10 b a 1\n-- c a 0\n.e\n");
    ASSERT_TRUE(subset.result);
    EXPECT_EQ(subset.messages, "warning: changing input signals of transition\n"
                               "10 b_11_0 a_10_1 1\n"
                               "are a subset of transition\n"
                               "0- b_11_0 c_0-_1 1\n"
                               "(old input signal values 11)\n");
}

TEST(BwdStgScr, StatesOfOneNameShareTheStatesOfTheirLabels) {
    /* p and q are both named a, and q is entered with the labels that enter
       p: it takes p's new state, so q itself is never walked */
    stg_t* source = kiss(".i 1\n.o 1\n.r s\n1 s p 1\n1 p q 1\n0 p s 0\n0 q s 0\n.e\n");
    stg_set_state_name(stg_get_state_by_name(source, "p"), "a");
    stg_set_state_name(stg_get_state_by_name(source, "q"), "a");
    stg_t* result = nullptr;
    std::string messages = astg_test::quorerr_of([&] { result = bwd_stg_scr(source); });
    ASSERT_TRUE(result);
    EXPECT_EQ(messages, "");
    EXPECT_EQ(kiss_text(result), ".i 1\n.o 1\n.p 3\n.s 2\n.r s_0_0\n1 s_0_0 a_1_1 1\n"
                                 "1 a_1_1 a_1_1 1\n0 a_1_1 s_0_0 0\n");
    stg_free(result);
    stg_free(source);
}

TEST(BwdStgScr, MakesAStateForEveryLabelEnteringOneState) {
    /* h enters t with 20 different cubes and outputs, t goes back with any
       input */
    std::string text = ".i 5\n.o 2\n.r h\n";
    for (int m = 0; m < 20; m++) {
        std::string cube;
        for (int bit = 4; bit >= 0; bit--)
            cube += (m >> bit) & 1 ? '1' : '0';
        text += cube + " h t " + std::to_string(m % 2) + std::to_string(m / 2 % 2) + "\n";
    }
    restricted r(text + "----- t h 00\n.e\n");
    ASSERT_TRUE(r.result);
    EXPECT_EQ(lsLength(g_get_vertices(r.result)), 21);
    EXPECT_EQ(lsLength(g_get_edges(r.result)), 40);
    EXPECT_TRUE(stg_get_state_by_name(r.result, "t_00000_00"));
    EXPECT_TRUE(stg_get_state_by_name(r.result, "t_10011_11"));
    expect_same_behaviour(r.source, r.result, 5);
}

// States s0..s(n-1) of one input: 1 goes on to the next state, 0 to a
// random one (the seed fixes the table).
std::string random_machine(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::string text = ".i 1\n.o 1\n.r s0\n";
    for (int k = 0; k < n; k++) {
        text += "1 s" + std::to_string(k) + " s" + std::to_string((k + 1) % n) + " " +
                std::to_string(random() & 1) + "\n";
        text += "0 s" + std::to_string(k) + " s" + std::to_string(random() % n) + " " +
                std::to_string(random() & 1) + "\n";
    }
    return text + ".e\n";
}

TEST(BwdStgScr, WritesEveryWarningOfALargeGraph) {
    /* state k goes on to k + 1 with 1 and to k + 2 with 0: each of its two
       copies warns once, far more text than one write takes */
    const int n = 2000;
    std::string text = ".i 1\n.o 1\n.r s0\n";
    for (int k = 0; k < n; k++) {
        std::string from = " s" + std::to_string(k) + " s";
        text += "1" + from + std::to_string((k + 1) % n) + " 0\n";
        text += "0" + from + std::to_string((k + 2) % n) + " 0\n";
    }
    restricted r(text + ".e\n");
    ASSERT_TRUE(r.result);
    ASSERT_EQ(lsLength(g_get_vertices(r.result)), 2 * n);

    std::vector<std::string> lines;
    size_t begin = 0;
    for (size_t end; (end = r.messages.find('\n', begin)) != std::string::npos; begin = end + 1)
        lines.push_back(r.messages.substr(begin, end - begin));
    EXPECT_EQ(begin, r.messages.size()) << "text after the last line";
    ASSERT_EQ(lines.size(), 5u * 2 * n);
    for (size_t k = 0; k < lines.size(); k += 5) {
        ASSERT_EQ(lines[k], "warning: changing input signals of transition") << k;
        ASSERT_EQ(lines[k + 2], "are a subset of transition") << k;
        ASSERT_EQ(lines[k + 4].rfind("(old input signal values ", 0), 0u) << k;
        /* both transitions leave the same state */
        ASSERT_EQ(lines[k + 1].substr(1, lines[k + 1].find(' ', 2)),
                  lines[k + 3].substr(1, lines[k + 3].find(' ', 2)))
            << k;
    }
}

TEST(BwdStgScr, SameResultWhateverTheTransitionRecordsLookLike) {
    /* a table as read, and the same table with one more transition made
       long after the others (an unreached state's self-loop): its record
       numbers then lie far apart */
    const std::string table = random_machine(60, 3);
    restricted plain(table);
    ASSERT_TRUE(plain.result);

    stg_t* spread = kiss(table);
    graph_t* other = g_alloc();
    for (int k = 0; k < 5000; k++)
        g_add_vertex(other);
    g_free(other, nullptr, nullptr, nullptr);
    vertex_t* unreached = stg_create_state(spread, "z", nullptr);
    stg_create_transition(unreached, unreached, "0", "0");
    stg_t* result = nullptr;
    std::string messages = astg_test::quorerr_of([&] { result = bwd_stg_scr(spread); });
    ASSERT_TRUE(result);
    EXPECT_EQ(kiss_text(result), kiss_text(plain.result));
    EXPECT_EQ(messages, plain.messages);
    stg_free(result);
    stg_free(spread);
}

// The graph's transitions in the order they were made, which a table does
// not show: "cube source destination output" each.
std::string transitions_in_order(stg_t* stg) {
    std::string text;
    for (lsHandle_t* item = g_get_edges(stg)->first; item; item = item->next) {
        edge_t* transition = (edge_t*)item->data;
        text += std::string(bwd_cube(transition)) + " " + bwd_state_name(g_e_source(transition)) +
                " " + bwd_state_name(g_e_dest(transition)) + " " + bwd_output(transition) + "\n";
    }
    return text;
}

TEST(BwdStgScr, SameResultWhateverOrderTheIdsGiveTheEnteringTransitions) {
    /* a state's entering transitions are taken in the order of its list
       whatever their ids say: ids in the reverse order of the transitions,
       all equal, or two swapped inside a list of four or more (its ends
       as made) */
    const std::string table = random_machine(60, 3);
    restricted plain(table);
    ASSERT_TRUE(plain.result);
    enum { reversed, equal, swapped_inside };
    for (int rewrite : {reversed, equal, swapped_inside}) {
        stg_t* source = kiss(table);
        int k = 0;
        for (lsHandle_t* item = g_get_edges(source)->first; item; item = item->next, k++) {
            edge_t* transition = (edge_t*)item->data;
            if (rewrite == reversed)
                transition->id = 100000 - k;
            else if (rewrite == equal)
                transition->id = 7;
        }
        if (rewrite == swapped_inside) {
            /* two transitions of different labels, so that their order
               tells in the result */
            auto labels = [](lsHandle_t* item) {
                edge_t* transition = (edge_t*)item->data;
                return std::string(bwd_cube(transition)) + bwd_output(transition);
            };
            lsHandle_t* second = nullptr;
            for (lsHandle_t* item = g_get_vertices(source)->first; item && !second;
                 item = item->next) {
                lsList_t* entering = g_get_in_edges((vertex_t*)item->data);
                if (lsLength(entering) >= 4 &&
                    labels(entering->first->next) != labels(entering->first->next->next))
                    second = entering->first->next;
            }
            ASSERT_TRUE(second) << "no state entered four times";
            std::swap(((edge_t*)second->data)->id, ((edge_t*)second->next->data)->id);
        }
        stg_t* result = nullptr;
        std::string messages = astg_test::quorerr_of([&] { result = bwd_stg_scr(source); });
        ASSERT_TRUE(result) << rewrite;
        EXPECT_EQ(kiss_text(result), kiss_text(plain.result)) << rewrite;
        EXPECT_EQ(transitions_in_order(result), transitions_in_order(plain.result)) << rewrite;
        EXPECT_EQ(messages, plain.messages) << rewrite;
        stg_free(result);
        stg_free(source);
    }
}

// The signal transition graph of a table, with what it printed on quorerr.
struct converted {
    stg_t* stg;
    astg_graph_t* astg = nullptr;
    std::string messages;
    explicit converted(stg_t* source, network_t* network = nullptr) : stg(source) {
        messages = astg_test::quorerr_of([&] { astg = bwd_stg_to_astg(stg, network); });
    }
    ~converted() {
        astg_delete(astg);
        stg_free(stg);
    }
};

std::string signal_list(astg_graph_t* astg, int type) {
    std::string names;
    for (astg_signal_t* s = astg->first_signal; s; s = s->next)
        if (s->type == type)
            names += std::string(names.empty() ? "" : " ") + s->name;
    return names;
}

// The copy numbers of the graph's transitions.
std::vector<int> copies(astg_graph_t* astg) {
    std::vector<int> numbers;
    for (astg_vertex_t* v = astg->first_vertex; v; v = v->next)
        if (v->kind == ASTG_TRANS)
            numbers.push_back(v->copy);
    return numbers;
}

stg_t* restricted_ring() {
    stg_t* source = kiss(ring_kiss);
    stg_t* result = bwd_stg_scr(source);
    stg_free(source);
    return result;
}

// The compact text of the graph with every copy number counted from the
// first one the graph holds (so that earlier graphs do not matter).
std::string renumbered(astg_graph_t* astg) {
    std::vector<int> numbers = copies(astg);
    int base = numbers.empty() ? 0 : *std::min_element(numbers.begin(), numbers.end()) - 1;
    std::string text = stream_text([&](FILE* file) { astg_write(astg, 1, file); }), out;
    for (size_t k = 0; k < text.size(); k++) {
        out += text[k];
        if (text[k] != '/' || k + 1 >= text.size() || !isdigit((unsigned char)text[k + 1]))
            continue;
        size_t end = k + 1;
        while (end < text.size() && isdigit((unsigned char)text[end]))
            end++;
        out += std::to_string(std::stoi(text.substr(k + 1, end - k - 1)) - base);
        k = end - 1;
    }
    return out;
}

TEST(BwdStgToAstg, BuildsEveryMoveBetweenDummyTransitions) {
    converted c(restricted_ring());
    ASSERT_TRUE(c.astg);
    EXPECT_EQ(c.messages, "");
    /* b -> a first (the start's place waits for b's), then a -> b; the
       start's place holds the token */
    EXPECT_EQ(renumbered(c.astg), ".model \n.inputs I0\n.outputs O0\n.dummy dummy\n.graph\n"
                                  "dummy/1 I0-/4 dummy/3\ndummy/2 dummy/6\n"
                                  "dummy/3 O0-/5 dummy/2\nI0-/4 dummy/3\nO0-/5 dummy/2\n"
                                  "dummy/6 I0+/9 dummy/8\ndummy/7 dummy/1\n"
                                  "dummy/8 O0+/10 dummy/7\nI0+/9 dummy/8\nO0+/10 dummy/7\n"
                                  ".marking {<dummy/2,dummy/6>}\n.end\n");
    astg_vertex_t* start = astg_find_place(c.astg, "a_0_0", 0);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->tokens, 1);
    EXPECT_EQ(c.astg->has_marking, 1);
    EXPECT_EQ(c.astg->saved_change_count, c.astg->change_count);
}

TEST(BwdStgToAstg, ConvertsBackIntoTheSameMachine) {
    /* the ring, and the handshake r+ a+ r- a- as a table of input r */
    const char* const tables[] = {
        ring_kiss,
        ".i 1\n.o 1\n.r s0\n1 s0 s1 1\n0 s0 s0 0\n1 s1 s2 1\n0 s2 s3 0\n1 s2 s2 1\n0 s3 s0 0\n.e\n",
    };
    for (const char* table : tables) {
        stg_t* source = kiss(table);
        converted c(bwd_stg_scr(source));
        ASSERT_TRUE(c.astg) << table;
        astg_scode code = 0;
        astg_initial_state(c.astg, &code);
        stg_t* back = bwd_astg_to_stg(c.astg, code, 0, 0);
        ASSERT_TRUE(back) << table;

        /* the built-back machine passes through states that wait for the
           outputs, so the two are compared where they rest */
        vertex_t* sa = start_of(source);
        vertex_t* sb = start_of(back);
        std::string oa, ob;
        for (int k = 0; k < 8; k++) {
            const char* input = k % 2 ? "0" : "1";
            sa = settle(sa, input, oa);
            sb = settle(sb, input, ob);
            EXPECT_EQ(oa, ob) << table << " step " << k;
        }
        stg_free(back);
        stg_free(source);
    }
}

TEST(BwdStgToAstg, UnfoldsARingOfStatesEnteredWithDontCares) {
    /* every state of the ring is entered with 1-, so each gets a place per
       minterm; the move to the next state's second minterm is made while
       that state is still being unfolded (unfolding it again never ended) */
    stg_t* source = kiss(".i 2\n.o 1\n.r a\n1- a b 1\n0- a a 0\n1- b c 0\n0- b b 1\n"
                         "1- c a 1\n0- c c 0\n.e\n");
    converted c(bwd_stg_scr(source));
    stg_free(source);
    ASSERT_TRUE(c.astg);
    EXPECT_EQ(c.messages, "");

    /* every pair of minterms of a state and of its successor is one move:
       two leave each place and two enter it, three dummies each (no
       state codes) */
    for (const char* name : {"a_10_1", "a_11_1", "b_10_1", "b_11_1", "c_10_0", "c_11_0"}) {
        astg_vertex_t* p = astg_find_place(c.astg, name, 0);
        ASSERT_TRUE(p) << name;
        int leaving = 0, entering = 0;
        for (astg_edge_t* e = p->out_arcs; e; e = e->next_out)
            leaving++;
        for (astg_edge_t* e = p->in_arcs; e; e = e->next_in)
            entering++;
        EXPECT_EQ(leaving, 2) << name;
        EXPECT_EQ(entering, 2) << name;
    }
    int dummies = 0;
    for (astg_vertex_t* v = c.astg->first_vertex; v; v = v->next)
        dummies += v->kind == ASTG_TRANS && v->signal && strcmp(v->signal->name, "dummy") == 0;
    EXPECT_EQ(dummies, 12 * 3);
}

TEST(BwdStgToAstg, NumbersContinueFromCallToCall) {
    converted first(restricted_ring());
    converted second(restricted_ring());
    std::vector<int> a = copies(first.astg), b = copies(second.astg);
    ASSERT_FALSE(a.empty());
    EXPECT_GE(*std::min_element(a.begin(), a.end()), 1);
    EXPECT_EQ(*std::min_element(b.begin(), b.end()), *std::max_element(a.begin(), a.end()) + 1);
}

TEST(BwdStgToAstg, NamesSignalsAfterTheNetworkWhenTheCountsFit) {
    const struct {
        const char* blif; // null: no network
        const char* inputs;
        const char* outputs;
    } cases[] = {
        {nullptr, "I0", "O0"},
        {".model m\n.inputs r\n.outputs z\n.names r z\n1 1\n.end\n", "r", "z"},
        {".model m\n.inputs r q\n.outputs z\n.names r q z\n11 1\n.end\n", "I0", "z"},
    };
    for (const auto& c : cases) {
        network_t* network = nullptr;
        if (c.blif) {
            FILE* file = fmemopen((void*)c.blif, strlen(c.blif), "r");
            read_blif(file, &network);
            fclose(file);
            ASSERT_TRUE(network);
        }
        {
            converted converted_ring(restricted_ring(), network);
            ASSERT_TRUE(converted_ring.astg);
            EXPECT_EQ(signal_list(converted_ring.astg, ASTG_INPUT_SIG), c.inputs);
            EXPECT_EQ(signal_list(converted_ring.astg, ASTG_OUTPUT_SIG), c.outputs);
            EXPECT_STREQ(converted_ring.astg->name, c.blif ? "m" : "");
        }
        network_free(network);
    }
}

TEST(BwdStgToAstg, StateCodesAddStateSignals) {
    const struct {
        const char* code_a;
        const char* code_b;
        const char* graph; // renumbered
    } cases[] = {
        // S0 rises between T3 and T4 on a -> b and falls on b -> a
        {"01", "11",
         ".model \n.inputs I0\n.outputs O0\n.internal S0 S1\n.dummy dummy\n.graph\n"
         "dummy/1 I0-/5 dummy/3\ndummy/2 dummy/8\ndummy/3 S0-/6\ndummy/4 O0-/7 dummy/2\n"
         "I0-/5 dummy/3\nS0-/6 dummy/4\nO0-/7 dummy/2\ndummy/8 I0+/12 dummy/10\n"
         "dummy/9 dummy/1\ndummy/10 S0+/13\ndummy/11 O0+/14 dummy/9\nI0+/12 dummy/10\n"
         "S0+/13 dummy/11\nO0+/14 dummy/9\n.marking {<dummy/2,dummy/8>}\n.end\n"},
        // equal codes: T3 -> T4 directly
        {"10", "10",
         ".model \n.inputs I0\n.outputs O0\n.internal S0 S1\n.dummy dummy\n.graph\n"
         "dummy/1 I0-/5 dummy/3\ndummy/2 dummy/7\ndummy/3 dummy/4\ndummy/4 O0-/6 dummy/2\n"
         "I0-/5 dummy/3\nO0-/6 dummy/2\ndummy/7 I0+/11 dummy/9\ndummy/8 dummy/1\n"
         "dummy/9 dummy/10\ndummy/10 O0+/12 dummy/8\nI0+/11 dummy/9\nO0+/12 dummy/8\n"
         ".marking {<dummy/2,dummy/7>}\n.end\n"},
    };
    for (const auto& c : cases) {
        stg_t* stg = restricted_ring();
        stg_set_state_encoding(stg_get_state_by_name(stg, "a_0_0"), c.code_a);
        stg_set_state_encoding(stg_get_state_by_name(stg, "b_1_1"), c.code_b);
        converted coded(stg);
        ASSERT_TRUE(coded.astg);
        EXPECT_EQ(signal_list(coded.astg, ASTG_INTERNAL_SIG), "S0 S1");
        EXPECT_EQ(renumbered(coded.astg), c.graph);
    }
}

TEST(BwdStgToAstg, WarnsOfOutputDontCares) {
    converted c(kiss(".i 1\n.o 1\n.r a_0_0\n1 a_0_0 b_1_- -\n0 b_1_- a_0_0 0\n.e\n"));
    ASSERT_TRUE(c.astg);
    EXPECT_EQ(c.messages, "illegal output don't care value\n1 a_0_0 b_1_- -\n");
}

TEST(BwdStgToAstg, KeepsStatesWithUnderscoresInTheirOldNamesApart) {
    stg_t* source =
        kiss(".i 1\n.o 1\n.r q_0\n1 q_0 q_1 0\n1 q_1 q_0 0\n0 q_0 q_0 0\n0 q_1 q_1 0\n.e\n");
    converted c(bwd_stg_scr(source));
    stg_free(source);
    ASSERT_TRUE(c.astg);
    std::set<std::string> places;
    for (astg_vertex_t* v = c.astg->first_vertex; v; v = v->next)
        if (v->kind == ASTG_PLACE && strncmp(astg_v_name(v), "p_", 2) != 0)
            places.insert(astg_v_name(v));
    EXPECT_EQ(places, (std::set<std::string>{"q_0_1_0", "q_1_1_0"}));
}

TEST(BwdStgToAstg, RefusesGraphsWithoutStartOrOutsideTheRestrictedForm) {
    const std::string refusal =
        "the state transition graph is not in single cube restriction form (state ";
    const struct {
        const char* text;
        std::string message;
    } cases[] = {
        // no move into the start from another state
        {".i 1\n.o 1\n.r a_0_0\n1 a_0_0 b_1_0 0\n0 b_1_0 b_1_0 0\n.e\n", refusal + "a_0_0)\n"},
        // c never leaves
        {".i 1\n.o 1\n.r a_0_0\n1 a_0_0 b_1_0 0\n0 b_1_0 a_0_0 0\n0 a_0_0 c_0_0 0\n"
         "- c_0_0 c_0_0 0\n.e\n",
         refusal + "c_0_0)\n"},
        // names without the labels
        {ring_kiss, refusal + "a)\n"},
        // b is entered with 1- and with 11
        {".i 2\n.o 1\n.r a_00_0\n1- a_00_0 b_1-_0 0\n00 b_1-_0 a_00_0 0\n01 b_1-_0 c_01_0 0\n"
         "11 c_01_0 b_1-_0 0\n.e\n",
         refusal + "b_1-_0)\n"},
    };
    for (const auto& c : cases) {
        converted refused(kiss(c.text));
        EXPECT_FALSE(refused.astg) << c.text;
        EXPECT_EQ(refused.messages, c.message) << c.text;
    }
    stg_t* no_start = stg_alloc();
    converted none(no_start);
    EXPECT_FALSE(none.astg);
    EXPECT_EQ(none.messages, "the state transition graph needs an initial state\n");
}

TEST(BwdDcToSelfLoop, CompletesStatesEnteredFromOthers) {
    const struct {
        const char* text;
        const char* expected; // the table afterwards
    } cases[] = {
        // every input combination is covered already
        {".i 1\n.o 1\n.r a\n- a b 1\n0 b a 0\n1 b b 0\n.e\n",
         ".i 1\n.o 1\n.p 3\n.s 2\n.r a\n- a b 1\n0 b a 0\n1 b b 0\n"},
        // b leaves with 1- only: 0- stays in b with b's entering output
        {".i 2\n.o 1\n.r a\n-- a b 1\n1- b a 0\n.e\n",
         ".i 2\n.o 1\n.p 3\n.s 2\n.r a\n-- a b 1\n1- b a 0\n0- b b 1\n"},
        // c is entered only by its own self-loop: left alone
        {".i 1\n.o 1\n.r a\n1 a b 1\n0 b a 0\n1 c c 0\n.e\n",
         ".i 1\n.o 1\n.p 5\n.s 3\n.r a\n1 a b 1\n0 a a 0\n0 b a 0\n1 b b 1\n1 c c 0\n"},
    };
    for (const auto& c : cases) {
        stg_t* stg = kiss(c.text);
        bwd_dc_to_self_loop(stg);
        EXPECT_EQ(kiss_text(stg), c.expected) << c.text;
        stg_free(stg);
    }
}

} // namespace
