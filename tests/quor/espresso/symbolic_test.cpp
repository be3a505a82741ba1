// Symbolic variables: .symbolic and .symbolic-output in the reader with the
// labels and the mapped variables, the phase carried along, the fatal uses,
// don't-care inputs and the split of a state-machine PLA.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../exact_text.h"
#include "mapping_helpers.h"
#include "minimiser_helpers.h"

namespace {

using Texts = std::vector<std::string>;

// The trace names of a text written under trace, one per line.
Texts trace_names(const std::string& text) {
    Texts names;
    // Stepping on by one character after a hit keeps the same "# " from being found again. Each
    // name runs up to the tab and keeps its padding, which is why the names expected in
    // MappingTraces end in blanks.
    for (size_t at = 0; (at = text.find("# ", at)) != std::string::npos; at++)
        names.push_back(text.substr(at + 2, text.find('\t', at) - at - 2));
    return names;
}

// The group leaves c as the one binary variable and puts a 4-valued variable between it and the
// output. In the row 1-0, a is 1 and b is free, so the group takes values 2 and 3, written 0011.
// Only two values are named; the others get X2 and X3 from their position.
TEST(SymbolicRead, InputGroupWithValueNames) {
    ReadPla r(".i 3\n.o 1\n.ilb a b c\n.symbolic a b ; p q ;\n1-0 1\n");
    ASSERT_EQ(r.status, 1);
    EXPECT_EQ(cube.num_binary_vars, 1);
    EXPECT_EQ(cube.num_vars, 3);
    EXPECT_EQ(cube.var_size[1], 4);
    EXPECT_EQ(cubes_in_order(r.pla->on_set), Texts{"0 0011 1"});
    EXPECT_EQ(labels_of(r.pla), (Texts{"c.bar", "c", "p", "q", "X2", "X3", ""}));
    EXPECT_EQ(written_pla(r.pla, F_TYPE),
              ".mv 3 1 4 1\n.ilb c\n.label var=1 p q X2 X3\n.p 1\n0 0011 1\n.e\n");
}

// Value v of a group of inputs a, b is the binary number a b.
TEST(SymbolicRead, ValuesOfAnInputGroup) {
    // A dash stands for both digits, so one row can cover several values: -0 is 00 and 10, values
    // 0 and 2, hence the parts 1010.
    struct Case {
        const char* inputs;
        const char* parts;
    };
    const Case cases[] = {
        {"00", "1000"}, {"01", "0100"}, {"10", "0010"}, {"11", "0001"},
        {"1-", "0011"}, {"-0", "1010"}, {"--", "1111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputs);
        ReadPla r(std::string(".i 2\n.o 1\n.symbolic 0 1 ; ;\n") + c.inputs + " 1\n", 0, 0);
        EXPECT_EQ(cubes_in_order(r.pla->on_set), Texts{std::string(" ") + c.parts + " 1"});
        EXPECT_EQ(labels_of(r.pla), (Texts{"X0", "X1", "X2", "X3", ""}));
    }
}

// The three covers of random functions keep their function: groups (x3 x0)
// and (x4) after the inputs x1 and x2 that stay.
TEST(SymbolicRead, RandomInputGroups) {
    std::mt19937 random(23);
    for (int round = 0; round < 6; round++) {
        std::string text = random_pla_text(random, 5, 2, 8);
        SCOPED_TRACE(text);
        std::vector<char> tables[3];
        {
            // The tables are copied out in an inner block because cube is global: the plain PLA
            // goes out of scope before the second read lays out the grouped variables.
            ReadPla plain(text, 1, 1);
            tables[0] = truth_table(plain.pla->on_set);
            tables[1] = truth_table(plain.pla->dc_set);
            tables[2] = truth_table(plain.pla->off_set);
        }
        ReadPla r(text + ".symbolic 3 0 ; ;\n.symbolic 4 ; ;\n", 1, 1);
        ASSERT_EQ(r.status, 1);
        ASSERT_EQ(cube.num_vars, 5);
        const set_family_t* covers[3] = {r.pla->on_set, r.pla->dc_set, r.pla->off_set};
        for (int k = 0; k < 3; k++) {
            std::vector<char> mapped = truth_table(covers[k]);
            for (long x = 0; x < 32; x++)
                for (int i = 0; i < 2; i++) {
                    auto bit = [x](int v) { return (x >> v) & 1; };
                    // Minterm numbers count the first variable fastest, and each variable adds its
                    // value times the sizes of all variables before it. The group (x3 x0) is worth
                    // 2 * x3 + x0 and weighs 4, (x4) weighs 16 and the output 32. For x = 9, x0
                    // and x3 are 1, so m is 4 * 3 = 12.
                    long m = bit(1) + 2 * bit(2) + 4 * (2 * bit(3) + bit(0)) + 16 * bit(4) + 32 * i;
                    ASSERT_EQ(mapped[m], tables[k][x + 32 * i]) << k << " " << x << " " << i;
                }
        }
    }
}

// Two grouped outputs become four parts placed ahead of h, so the output variable has 4 + 1 = 5
// parts. With f and g both off the group still has a value, 0: the row 0- 001 sets the first part
// as well as h, giving 10001.
TEST(SymbolicRead, OutputGroup) {
    ReadPla r(".i 2\n.o 3\n.ilb a b\n.ob f g h\n.symbolic-output f g ; u v ;\n"
              "11 101\n10 011\n0- 001\n");
    ASSERT_EQ(r.status, 1);
    ASSERT_EQ(cube.var_size[2], 5);
    EXPECT_EQ(labels_of(r.pla), (Texts{"a.bar", "a", "b.bar", "b", "u", "v", "X2", "X3", "h"}));

    /* f on and g off at 11: value 2; f off and g on at 10: value 1 */
    const char* expected[4] = {"10001", "10001", "01001", "00101"}; // inputs 00 01 10 11
    std::vector<char> on = truth_table(r.pla->on_set), off = truth_table(r.pla->off_set);
    for (long x = 0; x < 4; x++)
        for (int i = 0; i < 5; i++) {
            long input = (x >> 1) + 2 * (x & 1); // a is the first variable
            EXPECT_EQ(on[input + 4 * i], expected[x][i] == '1') << x << " " << i;
            EXPECT_EQ(off[input + 4 * i], expected[x][i] == '0') << x << " " << i;
        }
    EXPECT_EQ(written_pla(r.pla, F_TYPE).substr(0, 35), ".i 2\n.o 5\n.ilb a b\n.ob u v X2 X3 h\n");
}

TEST(SymbolicRead, MappingTraces) {
    FlagGuard flags;
    trace = 1;
    ReadPla r(".i 3\n.o 2\n.symbolic 0 1 ; ;\n.symbolic-output 0 ; ;\n111 11\n");
    EXPECT_EQ(r.status, 1);
    // The names show the order of the work: a complement before the groups are mapped, inputs
    // mapped before outputs, and a second complement after the output mapping.
    EXPECT_EQ(trace_names(r.out),
              (Texts{"READ       ", "COMPL      ", "MAP-INPUT  ", "MAP-OUTPUT ", "COMPL      "}));
}

// The phase follows the outputs to their new places.
TEST(SymbolicRead, PhaseFollowsTheLayout) {
    // The phase is compared as a whole cube, with the outputs in its last part. With outputs 1 and
    // 2 grouped under .phase 011, the four value parts come first as 1111 and output 0 follows
    // with its 0, giving 11110. Input groups and pairs change only the parts before the output.
    struct Case {
        const char* text;
        const char* phase;
        const char* comment;
    };
    const Case cases[] = {
        {".i 3\n.o 2\n.phase 01\n.symbolic 0 1 ; ;\n111 11\n", "- 1111 01", "#.phase 01\n"},
        {".i 2\n.o 3\n.phase 011\n.symbolic-output 1 2 ; ;\n11 111\n", "-- 11110",
         "#.phase 11110\n"},
        {".i 2\n.o 1\n.phase 0\n.pair 2 (0 1) (0 1)\n11 1\n", " 1111 1111 0", "#.phase 0\n"},
        {".i 3\n.o 2\n.ilb a DONT_CARE c\n.phase 10\n1-1 11\n", "-- 10", "#.phase 10\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ReadPla r(c.text);
        ASSERT_EQ(r.status, 1);
        if (std::string(c.text).find("DONT_CARE") != std::string::npos)
            map_dcset(r.pla);
        EXPECT_STREQ(pc1(r.pla->phase), c.phase);
        EXPECT_NE(written_pla(r.pla, FD_TYPE).find(c.comment), std::string::npos);
    }
}

// Fatal paths run in a child that reads the text.
void read_text(const std::string& text) {
    // Exit code 0 is reached only when the read returns, so a text that is wrongly accepted fails
    // the death test, which waits for code 1.
    PLA_t* pla = read_text_pla(text);
    (void)pla;
    std::exit(0);
}

TEST(SymbolicReadDeathTest, FatalMessages) {
    std::string wide_group = ".i 16\n.o 1\n.symbolic";
    std::string wide_output_group = ".i 1\n.o 16\n.symbolic-output";
    for (int v = 0; v < 16; v++) {
        wide_group += " " + std::to_string(v);
        wide_output_group += " " + std::to_string(v);
    }
    struct Case {
        std::string text;
        const char* message;
    };
    // An index past the inputs and the name of an output are refused alike by .symbolic. In the
    // cases with .mv 2 2 both variables are binary, so there is no output variable to work with.
    const Case cases[] = {
        {".i 2\n.o 1\n.symbolic 0 5 ; ;\n11 1\n", ".symbolic requires binary variables"},
        {".i 2\n.o 1\n.ilb a b\n.ob f\n.symbolic a f ; ;\n11 1\n",
         ".symbolic requires binary variables"},
        {".i 2\n.o 1\n.symbolic-output 3 ; ;\n11 1\n", "symbolic-output index out of range"},
        {".i 2\n.o 1\n.symbolic 0 ; ;\n?1 1\n", "bad cube in form_bitvector"},
        {".mv 2 2\n.symbolic 0 ; ;\n.e\n", ".symbolic requires an output variable"},
        {".mv 2 2\n.symbolic-output ; ;\n.e\n", ".symbolic-output requires an output variable"},
        // 2^16 values would not fit a cube
        {wide_group + " ; ;\n.e\n", "cube size is silly, error in .i/.o or .mv"},
        {wide_output_group + " ; ;\n.e\n", "cube size is silly, error in .i/.o or .mv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EXIT(read_text(c.text), testing::ExitedWithCode(1),
                    quor_test::exact(std::string("espresso: ") + c.message + "\n"));
    }
}

TEST(MapDcset, MarkedInputBecomesDontCares) {
    for (const char* marker : {"DONT_CARE", "DONTCARE", "dont_care", "dontcare"}) {
        SCOPED_TRACE(marker);
        ReadPla r(std::string(".i 3\n.o 1\n.ilb a b ") + marker + "\n1-- 1\n-11 1\n", 1, 1);
        // The marked input is dropped by comparing the function at its two values. At 1- it is on
        // for both, so that stays in the ON-set; at 01 it is on only when the marked input is 1,
        // which makes 01 a don't-care; at 00 it is off for both.
        map_dcset(r.pla);
        EXPECT_EQ(cube.num_binary_vars, 2);
        EXPECT_EQ(cover_text(r.pla->on_set), Texts{"1- 1"});
        EXPECT_EQ(cover_text(r.pla->dc_set), Texts{"01 1"});
        EXPECT_EQ(cover_text(r.pla->off_set), Texts{"00 1"});
        EXPECT_EQ(labels_of(r.pla), (Texts{"a.bar", "a", "b.bar", "b", ""}));
    }
}

TEST(MapDcset, WithoutMarkerNothingChanges) {
    for (const char* text :
         {".i 2\n.o 1\n.ilb a dont-care\n1- 1\n01 1\n", ".i 2\n.o 1\n1- 1\n01 1\n"}) {
        SCOPED_TRACE(text);
        ReadPla r(text, 1, 1);
        Texts on = cubes_in_order(r.pla->on_set), off = cubes_in_order(r.pla->off_set);
        map_dcset(r.pla);
        EXPECT_EQ(cube.num_binary_vars, 2);
        EXPECT_EQ(cubes_in_order(r.pla->on_set), on);
        EXPECT_EQ(cubes_in_order(r.pla->off_set), off);
    }
}

TEST(DisassembleFsm, TransitionsInKissForm) {
    struct Case {
        const char* name;
        const char* lines;
        const char* printed;
    };
    // In each row the first digit is the input, the next two parts are the present states s0 and
    // s1, and the last three are n0, n1 and z. A printed ~ stands where no part is set: - 10 001
    // has z but no next state and comes out as - s0 ~ 1. Both present states together print as a
    // dash.
    const Case cases[] = {
        {"from every state only", "1 11 010\n",
         "# state EVERY to 1, before=1 after=1\n"
         "# state ANY to NOWHERE, before=0 after=0\n"
         "1 - n1 ~\n"},
        {"per state, and to no state", "0 10 100\n1 01 101\n- 10 001\n",
         "# state ANY to NOWHERE, before=1 after=1\n"
         "# state 0 to 0, before=1 after=1\n"
         "# state 1 to 0, before=1 after=1\n"
         "- s0 ~ 1\n"
         "0 s0 n0 ~\n"
         "1 s1 n0 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlagGuard flags;
        ReadPla r(std::string(".mv 3 1 2 3\n.label var=1 s0 s1\n.ob n0 n1 z\n") + c.lines, 0, 0);
        int status = -1;
        std::string printed = captured_stdout([&] { status = disassemble_fsm(r.pla, 1); });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(printed, c.printed);
        // The 3-part output variable is split: its first two parts, as many as there are states,
        // become a next-state variable, and z is left alone in the output.
        EXPECT_EQ(cube.num_vars, 4);
        EXPECT_EQ(cube.var_size[3], 1);
        EXPECT_EQ(r.pla->dc_set->count, 0);
    }
}

void disassemble_text(const std::string& text) {
    PLA_t* pla = read_text_pla(text);
    disassemble_fsm(pla, 0);
    std::exit(0);
}

TEST(DisassembleFsmDeathTest, NotAStateMachine) {
    const std::string explanation = "use .symbolic and .symbolic-output to specify\n"
                                    "the present state and next state field information\n";
    EXPECT_EXIT(
        disassemble_text(".i 2\n.o 1\n11 1\n"), testing::ExitedWithCode(1),
        quor_test::exact(explanation +
                         "espresso: disassemble_pla: need two multiple-valued variables\n\n"));
    // Three present states but only two output parts: not every state could have a next-state
    // part.
    EXPECT_EXIT(
        disassemble_text(".mv 3 1 3 2\n1 100 10\n"), testing::ExitedWithCode(1),
        quor_test::exact(explanation + "espresso: disassemble_pla: # outputs < # states\n\n"));
}

} // namespace
