// The reduction of cubes that may glitch while several signals change at
// once, on covers written by hand over graphs whose states were explored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../environment_once.h"
#include "astg/astg.h"
#include "astg/astg_internal.h"
#include "astg_test_support.h"
#include "io/io.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "util/util.h"

namespace {

const bool started = quor_test::start_environment_once();

using astg_test::graph_from_text;

// A cube space of the graph's signals as inputs (in the order given) and
// one output part per output name, with the name arrays of the synthesis.
struct synthesis_space {
    explicit synthesis_space(const std::vector<std::string>& inputs,
                             const std::vector<std::string>& outputs) {
        save_cube_struct();
        cube.num_binary_vars = (int)inputs.size();
        cube.num_vars = cube.num_binary_vars + 1;
        cube.var_size = ALLOC(int, cube.num_vars);
        cube.var_size[cube.num_binary_vars] = (int)outputs.size();
        cube_setup();
        real_pi_names = array_make(char*, 0);
        real_po_names = array_make(char*, 0);
        for (const std::string& name : inputs)
            array_store_last(char*, real_pi_names, util_strsav(name.c_str()));
        for (const std::string& name : outputs)
            array_store_last(char*, real_po_names, util_strsav(name.c_str()));
    }
    ~synthesis_space() {
        for (array_t* names : {real_pi_names, real_po_names}) {
            for (int i = 0; i < array_length(names); i++)
                MMfree(array_item(char*, names, i));
            array_free(names);
        }
        real_pi_names = real_po_names = nullptr;
        setdown_cube();
        FREE(cube.var_size);
        restore_cube_struct();
    }
};

// A cube from "1-0" input literals (1 must be 1, 0 must be 0, - either)
// and "10" output flags.
set_t cube_of(const std::string& inputs, const std::string& outputs) {
    set_t c = new_cube();
    set_clear(c, cube.num_parts);
    for (size_t i = 0; i < inputs.size(); i++) {
        if (inputs[i] != '1')
            set_insert(c, 2 * (int)i);
        if (inputs[i] != '0')
            set_insert(c, 2 * (int)i + 1);
    }
    int first = cube.var_first_part[cube.output_var];
    for (size_t j = 0; j < outputs.size(); j++)
        if (outputs[j] == '1')
            set_insert(c, first + (int)j);
    return c;
}

set_family_t* cover_of(const std::vector<std::pair<std::string, std::string>>& cubes) {
    set_family_t* F = sf_new(0, cube.num_parts);
    for (const auto& [inputs, outputs] : cubes) {
        set_t c = cube_of(inputs, outputs);
        F = sf_addset(F, c);
        set_free(c);
    }
    return F;
}

// The input literals of a cube as "1-0".
std::string inputs_of(const unsigned int* c) {
    std::string text;
    for (int i = 0; i < cube.num_binary_vars; i++) {
        int literal = si_input_literal(c, i);
        text += literal == SI_LITERAL_ONE ? '1' : literal == SI_LITERAL_ZERO ? '0' : '-';
    }
    return text;
}

// What `body` writes on quorout.
std::string quorout_of(const std::function<void()>& body) {
    FILE* saved = quorout;
    quorout = stdout;
    std::string out = astg_test::stdout_of(body);
    quorout = saved;
    return out;
}

astg_graph_t* flowed(const std::string& text) {
    astg_graph_t* g = graph_from_text(text);
    EXPECT_NE(g, nullptr);
    EXPECT_EQ(astg_token_flow(g, 0), 0);
    return g;
}

astg_scode bit(astg_graph_t* g, const char* name) {
    return astg_find_named_signal(g, name)->state_bit;
}

// Outputs a and b rise, then x and y together; the falling phase is
// sequential, so a=1 b=1 x=0 y=0 is the only state with two changes.
std::string rise_together(const char* inputs, const char* outputs) {
    return std::string(".model rt\n.inputs") + inputs + "\n.outputs" + outputs +
           "\n.graph\na+ b+\nb+ x+ y+\nx+ a-\ny+ a-\na- b-\nb- x-\nx- y-\ny- a+\n"
           ".marking {<y-,a+>}\n.end\n";
}

TEST(SiGlitch, CubesThatGlitchAndCubesHeldAcrossTheChange) {
    astg_graph_t* g = flowed(rise_together("", " a b x y"));
    synthesis_space space({"a", "b", "x", "y"}, {"x", "y"});
    multi_change_state s{bit(g, "a") | bit(g, "b"), bit(g, "x") | bit(g, "y"), 2, 0};

    /* x and y both turn true: no glitch */
    set_family_t* W = cover_of({{"--11", "10"}});
    EXPECT_EQ(possible_glitch(sf_set(W, 0), &s, g, W), 0);
    sf_free(W);

    /* x turns true while y turns false */
    W = cover_of({{"--10", "10"}});
    g_debug = 1;
    std::string out = quorout_of([&] { EXPECT_EQ(possible_glitch(sf_set(W, 0), &s, g, W), 1); });
    EXPECT_EQ(out, "glitching cube = !y x || x \n\tenabled transitions : [x+ y+ ]\n"
                   "\t..> checking for constant 1 : c1 = (1100 11), c2 = (1111 11)\n"
                   "\t..< no constant 1 cube\n")
        << out;
    sf_free(W);

    /* a cube spanning the change holds the output */
    W = cover_of({{"--10", "10"}, {"11--", "10"}});
    out = quorout_of([&] { EXPECT_EQ(possible_glitch(sf_set(W, 0), &s, g, W), 0); });
    EXPECT_NE(out.find("\t..> detected a constant 1 cube\n"), std::string::npos) << out;
    g_debug = 0;
    sf_free(W);
    astg_delete(g);
}

struct reduction_case {
    const char* title;
    const char* inputs;  // the graph's input signals
    const char* outputs; // its outputs
    bool dont_care;      // the cut-off halves are don't cares
    const char* reduced; // the glitching cube's inputs afterwards
    const char* report;  // a line the reduction prints at debug level 1
};

TEST(SiGlitch, TheReducingLiteral) {
    const reduction_case cases[] = {
        // a and b cost nothing: the later-scanned a must be strictly cheaper,
        // so b (the higher-numbered input) is used, at level 0 since b is 1
        {"tie", "", " a b x y", true, "-010", "\t..< reduction is valid (0 additional glitches)\n"},
        // an input at level 1 cannot take the literal 0
        {"input high", " b", " a x y", true, "0-10",
         "\t..>< invalid reduction because of neg output b\n"},
        // nothing covers the half cut off
        {"not covered", "", " a b x y", false, "--10",
         "\t..< invalid reduction because this cube is no longer covered : !y x b || x \n"},
    };
    for (const reduction_case& c : cases) {
        SCOPED_TRACE(c.title);
        astg_graph_t* g = flowed(rise_together(c.inputs, c.outputs));
        synthesis_space space({"a", "b", "x", "y"}, {"x", "y"});
        set_family_t* F = cover_of({{"--10", "10"}});
        set_family_t* D = c.dont_care ? cover_of({{"----", "10"}}) : sf_new(0, cube.num_parts);
        g_debug = 1;
        std::string out = quorout_of([&] { F = si_reduce_glitches(g, F, D); });
        g_debug = 0;
        ASSERT_EQ(F->count, 1);
        EXPECT_EQ(inputs_of(sf_set(F, 0)), c.reduced);
        EXPECT_NE(out.find(c.report), std::string::npos) << out;
        bool warned = out.find("warning: no valid reduction found for cube :") != std::string::npos;
        EXPECT_EQ(warned, std::string(c.reduced) == "--10") << out;
        sf_free(F);
        sf_free(D);
        astg_delete(g);
    }
}

TEST(SiGlitch, ALogicHazardRulesTheLiteralOut) {
    /* on y, -0-- turns off and -1-- turns on while b changes alone, and
       nothing holds y: reducing by b would be checked against that */
    astg_graph_t* g = flowed(rise_together("", " a b x y"));
    synthesis_space space({"a", "b", "x", "y"}, {"x", "y"});
    set_family_t* F = cover_of({{"--10", "10"}, {"-0--", "01"}, {"-1--", "01"}});
    set_family_t* D = cover_of({{"----", "10"}});
    g_debug = 1;
    std::string out = quorout_of([&] { F = si_reduce_glitches(g, F, D); });
    g_debug = 0;
    EXPECT_NE(out.find("\t....<< found logic hazard in y (r=1,f=1,1=0)\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("\t....<< no logic hazard in a\n"), std::string::npos) << out;
    EXPECT_EQ(inputs_of(sf_set(F, 0)), "0-10");
    sf_free(F);
    sf_free(D);
    astg_delete(g);
}

TEST(SiGlitch, RecordsLeaveOutChoicesAndPutMostChangesFirst) {
    /* the state machine's choice place p0 is marked where x and y are both
       enabled: no record */
    astg_graph_t* sm = flowed(".model sm\n.inputs x\n.outputs y\n.graph\np0 x+ y+\nx+ p1\n"
                              "p1 x-\nx- p0\ny+ p2\np2 y-\ny- p0\n.marking {p0}\n.end\n");
    synthesis_space space({"x", "y"}, {"y"});
    set_family_t* F = sf_new(0, cube.num_parts);
    set_family_t* D = sf_new(0, cube.num_parts);
    g_debug = 2;
    std::string out = quorout_of([&] { F = si_reduce_glitches(sm, F, D); });
    g_debug = 0;
    EXPECT_EQ(out, "## 1 free-choice places found\n");
    sf_free(F);
    sf_free(D);
    astg_delete(sm);

    multi_change_state two{0, 0, 2, 0}, three{0, 0, 3, 0};
    EXPECT_GT(compare_fanouts(&two, &three), 0);
    EXPECT_LT(compare_fanouts(&three, &two), 0);
    EXPECT_EQ(compare_fanouts(&two, &two), 0);
}

TEST(SiMin, NamesThatAreNoSignalsSkipTheHazardSteps) {
    /* a circuit read from BLIF carrying a graph whose signals it does not
       name: the cover is only expanded */
    std::string text = ".model comb\n.inputs a b\n.outputs f\n.names a b f\n11 1\n10 1\n.end\n";
    FILE* file = fmemopen((void*)text.data(), text.size(), "r");
    network_t* network = nullptr;
    ASSERT_EQ(read_blif(file, &network), 1);
    fclose(file);
    astg_set_current(&network, astg_test::handshake(), 0);
    g_debug = 2;
    network_t* result = nullptr;
    std::string out = quorout_of([&] { result = astg_min(network); });
    g_debug = 0;
    EXPECT_NE(out.find("warning: b is not a signal of the STG; hazard steps skipped\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("state "), std::string::npos) << out;
    EXPECT_EQ(out.find("free-choice places"), std::string::npos) << out;
    ASSERT_NE(result, nullptr);
    EXPECT_NE(astg_current(result), nullptr); // the graph moved along
    EXPECT_EQ(astg_current(network), nullptr);
    node_t* f = network_find_node(result, "f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(node_num_fanin(node_get_fanin(f, 0)), 1); // f = a
    network_free(result);
    network_free(network);
}

} // namespace
