// Output phases: .phase in the reader, set_phase, the double-phase form, and
// the phase chosen for all outputs at once, one output at a time and by
// trying every phase, checked against the truth tables of the function.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../exact_text.h"
#include "mapping_helpers.h"
#include "minimiser_helpers.h"

namespace {

using Texts = std::vector<std::string>;

// Output 0 is a + b + c (its complement one cube), output 1 is a b.
const char* const complement_smaller = ".i 3\n.o 2\n1-- 10\n-1- 10\n--1 10\n11- 01\n";

// Checks that F is the function of the truth tables in the phase: outputs
// whose phase part is present as given, the others complemented, outside
// the don't-cares.
void expect_phased(const set_family_t* F, const unsigned int* phase, const std::vector<char>& on,
                   const std::vector<char>& dc) {
    std::vector<char> table = truth_table(F);
    ASSERT_EQ(table.size(), on.size());
    int first = cube.var_first_part[cube.num_vars - 1];
    for (int i = 0; i < values_of(cube.num_vars - 1); i++) {
        bool positive = phase == nullptr || is_in_set(phase, first + i);
        for (long x = 0; x < (1L << cube.num_binary_vars); x++) {
            if (at(dc, x, i))
                continue;
            ASSERT_EQ(at(table, x, i), positive ? at(on, x, i) : !at(on, x, i))
                << "output " << i << " at input " << x;
        }
    }
}

// The trace names of a text written under summary, one per line.
Texts trace_names(const std::string& text) {
    Texts names;
    for (size_t at = 0; (at = text.find("# ", at)) != std::string::npos; at++)
        names.push_back(text.substr(at + 2, text.find('\t', at) - at - 2));
    return names;
}

TEST(PhaseRead, ComplementedOutputsAreWritten) {
    ReadPla r(".i 1\n.o 2\n.phase 01\n1 11\n");
    ASSERT_EQ(r.status, 1);
    EXPECT_EQ(written_pla(r.pla, F_TYPE), ".i 1\n.o 2\n#.phase 01\n.p 2\n1 01\n0 10\n.e\n");
    EXPECT_EQ(cubes_in_order(r.pla->off_set), (Texts{"1 10", "0 01"}));
}

// A phase read with the text gives the complement of its negative outputs.
TEST(PhaseRead, RandomFunctions) {
    std::mt19937 random(11);
    for (int round = 0; round < 8; round++) {
        std::string text = random_pla_text(random, 4, 3, 6);
        std::vector<char> on, dc;
        {
            ReadPla plain(text);
            on = truth_table(plain.pla->on_set);
            dc = truth_table(plain.pla->dc_set);
        }
        const char* phase = round % 2 ? "010" : "100";
        ReadPla r(text + ".phase " + phase + "\n");
        SCOPED_TRACE(text + phase);
        ASSERT_EQ(r.status, 1);
        expect_phased(r.pla->on_set, r.pla->phase, on, dc);
        EXPECT_EQ(truth_table(r.pla->dc_set), dc);
        /* the OFF-set is the rest */
        std::vector<char> F = truth_table(r.pla->on_set), R = truth_table(r.pla->off_set);
        for (size_t m = 0; m < F.size(); m++)
            EXPECT_TRUE(!(F[m] && R[m]) && (F[m] || R[m] || dc[m])) << m;
    }
}

TEST(SetPhase, CoversExchangeTheNegativeOutputs) {
    struct Case {
        const char* name;
        Texts on, off;
        const char* phase;
        Texts new_on, new_off;
    };
    const Case cases[] = {
        {"every output positive: cubes without outputs go",
         {"01 11", "1- 10", "11 00"},
         {"00 01"},
         "-- 11",
         {"01 11", "1- 10"},
         {"00 01"}},
        {"output 0 negative", {"01 11"}, {"10 10"}, "-- 01", {"01 01", "10 10"}, {"01 10"}},
        {"every output negative", {"01 11"}, {}, "-- 00", {}, {"01 11"}},
        // the don't-care stays one in the complemented output
        {"output 1 negative where it is also a don't-care", {"1- 01"}, {}, "-- 10", {}, {"10 01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CubeSpaceGuard space(2, {2});
        PLA_t* pla = new_PLA();
        pla->on_set = parse_cover(c.on);
        pla->off_set = parse_cover(c.off);
        pla->dc_set = parse_cover({"11 01"});
        pla->phase = parse_cube(c.phase);
        EXPECT_EQ(set_phase(pla), pla);
        EXPECT_EQ(cubes_in_order(pla->on_set), c.new_on);
        EXPECT_EQ(cubes_in_order(pla->off_set), c.new_off);
        EXPECT_EQ(cubes_in_order(pla->dc_set), Texts{"11 01"});
        free_PLA(pla);
    }
}

TEST(OutputPhaseSetup, NegativeCopiesFollowTheOutputs) {
    struct Case {
        int first_output;
        int size;
        Texts on, off, dc;
    };
    // Output 1 is both ON and don't-care at input 1: its negative copy stays
    // a don't-care there instead of entering the OFF-set.
    const Case cases[] = {
        {1, 3, {"1 110"}, {"0 100"}, {"- 011"}},
        {0, 4, {"1 1100", "0 0010"}, {"1 0010", "0 1000"}, {"- 0101"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_output);
        CubeSpaceGuard space(1, {2});
        PLA_t* pla = new_PLA();
        pla->on_set = parse_cover({"1 11"});
        pla->off_set = parse_cover({"0 10"});
        pla->dc_set = parse_cover({"- 01"});
        output_phase_setup(pla, c.first_output);
        EXPECT_EQ(cube.var_size[1], c.size);
        EXPECT_EQ(cubes_in_order(pla->on_set), c.on);
        EXPECT_EQ(cubes_in_order(pla->off_set), c.off);
        EXPECT_EQ(cubes_in_order(pla->dc_set), c.dc);
        free_PLA(pla);
    }
}

// Output 0 is cheaper as its complement: both searches choose it and the
// PLA ends up with one cube per output.
TEST(PhaseAssignment, ChoosesTheSmallerPhase) {
    for (int strategy : {0, 1, 2, 3}) {
        SCOPED_TRACE(strategy);
        FlagGuard flags;
        ReadPla r(complement_smaller, 1, 1);
        std::vector<char> on = truth_table(r.pla->on_set), dc = truth_table(r.pla->dc_set);
        phase_assignment(r.pla, strategy);
        ASSERT_NE(r.pla->phase, nullptr);
        EXPECT_STREQ(pc1(r.pla->phase), "--- 01");
        EXPECT_EQ(cover_text(r.pla->on_set), (Texts{"000 10", "11- 01"}));
        expect_phased(r.pla->on_set, r.pla->phase, on, dc);
        EXPECT_EQ(skip_make_sparse, 0);
    }
}

// An output variable without parts leaves nothing to choose.
TEST(PhaseAssignment, NoOutputParts) {
    for (int strategy : {0, 2}) {
        FlagGuard flags;
        ReadPla r(".i 2\n.o 0\n.e\n", 1, 1);
        phase_assignment(r.pla, strategy);
        EXPECT_EQ(cube.var_size[2], 0);
        EXPECT_EQ(r.pla->on_set->count, 0);
        EXPECT_TRUE(setp_equal(r.pla->phase, cube.full_cube));
    }
}

TEST(PhaseAssignment, TraceUnderSummary) {
    struct Case {
        int strategy;
        Texts names;
        Texts loops; // the lines of each output's loop
    };
    const Case cases[] = {
        {0, {"OPO-SETUP ", "ESPRESSO  ", "OPO       ", "ESPRESSO  "}, {}},
        {2,
         {"OPO-SETUP ", "ESPRESSO  ", "OPO       ", "OPO-SETUP ", "ESPRESSO  ", "OPO       ",
          "ESPRESSO  "},
         {"\nOPO loop for output #0\nPLA->phase is --- 01\nphase      is --- 01\n",
          "\nOPO loop for output #1\nPLA->phase is --- 01\nphase      is --- 11\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strategy);
        FlagGuard flags;
        summary = 1;
        ReadPla r(complement_smaller, 1, 1);
        std::string text = captured_stdout([&] { phase_assignment(r.pla, c.strategy); });
        EXPECT_EQ(trace_names(text), c.names) << text;
        for (const std::string& loop : c.loops)
            EXPECT_NE(text.find(loop), std::string::npos) << text;
    }
}

// Any phase chosen, the PLA keeps its function in that phase.
TEST(PhaseAssignment, RandomFunctionsKeepTheirFunction) {
    std::mt19937 random(5);
    for (int round = 0; round < 6; round++) {
        std::string text = random_pla_text(random, 4, 3, 7);
        for (int strategy : {0, 1, 2, 3, 4, 6}) {
            SCOPED_TRACE(text + std::to_string(strategy));
            FlagGuard flags;
            ReadPla r(text, 1, 1);
            std::vector<char> on = truth_table(r.pla->on_set), dc = truth_table(r.pla->dc_set);
            phase_assignment(r.pla, strategy);
            expect_phased(r.pla->on_set, r.pla->phase, on, dc);
        }
    }
}

TEST(Opoall, TriesEveryPhase) {
    FlagGuard flags;
    ReadPla r(complement_smaller, 1, 1);
    std::vector<char> on = truth_table(r.pla->on_set), dc = truth_table(r.pla->dc_set);
    std::string text = captured_stdout([&] { opoall(r.pla, 0, 1, 0); });
    Texts phases;
    for (size_t at = 0; (at = text.find("# phase is ", at)) != std::string::npos; at++)
        phases.push_back(text.substr(at + 11, text.find('\n', at) - at - 11));
    EXPECT_EQ(phases, (Texts{"--- 00", "--- 01", "--- 10", "--- 11"}));
    EXPECT_STREQ(pc1(r.pla->phase), "--- 01");
    EXPECT_EQ(r.pla->on_set->count, 2);
    expect_phased(r.pla->on_set, r.pla->phase, on, dc);
    EXPECT_EQ(summary, 0);
}

// One output: the negative phase is tried first, and a later trial replaces
// the best only with strictly fewer cubes than the unminimised ON-set.
TEST(Opoall, OneOutput) {
    struct Case {
        const char* text;
        const char* first_trial;
        const char* phase;
    };
    const Case cases[] = {
        {complement_smaller, "--- 01", "--- 01"},
        // one cube either way: nothing beats the ON-set as it is
        {".i 2\n.o 2\n11 10\n-- 01\n", "-- 01", "-- 11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FlagGuard flags;
        ReadPla r(c.text, 1, 1);
        std::vector<char> on = truth_table(r.pla->on_set), dc = truth_table(r.pla->dc_set);
        std::string text = captured_stdout([&] { opoall(r.pla, 0, 0, 1); });
        EXPECT_EQ(text.find("# phase is "), text.find("# phase is " + std::string(c.first_trial)));
        EXPECT_STREQ(pc1(r.pla->phase), c.phase);
        expect_phased(r.pla->on_set, r.pla->phase, on, dc);
    }
}

void phase_setup_without_outputs() {
    CubeSpaceGuard space(2, {});
    PLA_t* pla = new_PLA();
    pla->on_set = parse_cover({"01"});
    pla->off_set = parse_cover({});
    pla->dc_set = parse_cover({});
    output_phase_setup(pla, 0);
    std::exit(0);
}

TEST(PhaseAssignmentDeathTest, NoOutputs) {
    EXPECT_EXIT(phase_setup_without_outputs(), testing::ExitedWithCode(1),
                quor_test::exact("espresso: output_phase_setup: must have an output\n"));
}

} // namespace
