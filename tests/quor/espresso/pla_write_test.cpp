// The PLA writer: the cube-line form of every type with its header, made-up
// names, the pleasure, equation and kiss forms, the constraint listings, the
// cube printers, costs and the record summary.
#include <gtest/gtest.h>

#include <string>

#include "../exact_text.h"
#include "pla_helpers.h"

namespace {

// Checks what the PLA writer prints: a short PLA text is parsed, the record goes through one of
// the output functions, and the output is compared with a literal. Functions that take a stream
// are captured with stream_text, those that print to stdout with captured_stdout. Each read also
// sets up the global cube that the printers and several tests use directly, so records are read
// one at a time and nested blocks end one before the next begins. The cost tests also use the
// global trace flag and the step counters. Wrong input is tested in a child process, because the
// writer exits on it.
std::string written(PLA_t* pla, int type) {
    return stream_text([&](FILE* fp) { fprint_pla(fp, pla, type); });
}

// A PLA of two inputs and one output: ON-set 01 and 1-, don't-care set 11,
// OFF-set 00, with or without names.
std::string small_pla(bool named) {
    // The type fdr lets one text fill all three sets by the output character: 1 for the ON-set, -
    // for the don't-care set, 0 for the OFF-set.
    return std::string(".type fdr\n.i 2\n.o 1\n") + (named ? ".ilb a b\n.ob f\n" : "") +
           "01 1\n1- 1\n11 -\n00 0\n";
}

TEST(PlaWrite, CubeLineForms) {
    struct Case {
        const char* name;
        bool named;
        int type;
        const char* text;
    };
    // Only a type of exactly F_TYPE omits the .type line and ends in .e; the others end in .end.
    // The .p count covers just the sets that are written, so fdr gives 2 + 1 + 1 = 4 and type 0
    // gives 0. Don't-care cubes show their outputs as 2. The kiss bit beside a cover bit still
    // gives cube lines, but counts as another type and so gets the .type and .end lines.
    const Case cases[] = {
        {"f", false, F_TYPE, ".i 2\n.o 1\n.p 2\n01 1\n1- 1\n.e\n"},
        {"f with names", true, F_TYPE, ".i 2\n.o 1\n.ilb a b\n.ob f\n.p 2\n01 1\n1- 1\n.e\n"},
        {"fd", false, FD_TYPE, ".type fd\n.i 2\n.o 1\n.p 3\n01 1\n1- 1\n11 2\n.end\n"},
        {"fr", false, FR_TYPE, ".type fr\n.i 2\n.o 1\n.p 3\n01 1\n1- 1\n00 0\n.end\n"},
        {"fdr", true, FDR_TYPE,
         ".type fdr\n.i 2\n.o 1\n.ilb a b\n.ob f\n.p 4\n01 1\n1- 1\n11 2\n00 0\n.end\n"},
        {"r", false, R_TYPE, ".type r\n.i 2\n.o 1\n.p 1\n00 0\n.end\n"},
        {"d", false, D_TYPE, ".type d\n.i 2\n.o 1\n.p 1\n11 2\n.end\n"},
        {"dr", false, DR_TYPE, ".type dr\n.i 2\n.o 1\n.p 2\n11 2\n00 0\n.end\n"},
        {"type 0", false, 0, ".type \n.i 2\n.o 1\n.p 0\n.end\n"},
        {"kiss bit with a cover bit", false, KISS_TYPE | F_TYPE,
         ".type f\n.i 2\n.o 1\n.p 2\n01 1\n1- 1\n.end\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadPla r(small_pla(c.named), 0, 0);
        EXPECT_EQ(written(r.pla, c.type), c.text);
    }
}

// An ON-set cube lacking an output: "0" under type f, "~" otherwise.
TEST(PlaWrite, AbsentOutputs) {
    ReadPla r(".i 2\n.o 2\n01 10\n11 11\n");
    EXPECT_EQ(written(r.pla, F_TYPE), ".i 2\n.o 2\n.p 2\n01 10\n11 11\n.e\n");
    EXPECT_EQ(written(r.pla, FD_TYPE), ".type fd\n.i 2\n.o 2\n.p 2\n01 1~\n11 11\n.end\n");
}

TEST(PlaWrite, MultipleValuedHeader) {
    // The size -2 marks a variable whose values are names, numbered as they first appear: lo is
    // value 0 and hi value 1. The writer gives a plain size 2, the names on a .label line, and the
    // values as 10 and 01.
    ReadPla r(".mv 4 1 3 -2 2\n.ilb x\n.label var=1 p q r\n1 010 lo 11\n0 110 hi 01\n", 0, 0);
    EXPECT_EQ(written(r.pla, F_TYPE), ".mv 4 1 3 2 2\n.ilb x\n.label var=1 p q r\n"
                                      ".label var=2 lo hi\n.p 2\n1 010 10 11\n0 110 01 01\n.e\n");
}

TEST(PlaWrite, PhaseComment) {
    ReadPla r(".i 1\n.o 3\n1 111\n");
    // Variable 1 is the output here, so its first part plus one is the second of three outputs;
    // taking it out of the full cube gives 101. The phase only adds a comment line: the cube is
    // still written with outputs 111.
    r.pla->phase = set_copy(new_cube(), cube.full_cube);
    set_remove(r.pla->phase, cube.var_first_part[1] + 1);
    EXPECT_EQ(written(r.pla, FD_TYPE), ".type fd\n.i 1\n.o 3\n#.phase 101\n.p 1\n1 111\n.end\n");
}

// Words of any length and cubes of any width are written whole.
TEST(PlaWrite, LongNamesAndWideCubes) {
    // Three hundred binary inputs take 600 parts, so the cube spans many words of a set.
    const std::string name(400, 'q'), inputs(300, '1');
    ReadPla r(".i 300\n.o 1\n.ob " + name + "\n" + inputs + " 1\n", 0, 0);
    EXPECT_EQ(written(r.pla, F_TYPE),
              ".i 300\n.o 1\n.ob " + name + "\n.p 1\n" + inputs + " 1\n.e\n");
    EXPECT_EQ(std::string(pc1(sf_set(r.pla->on_set, 0))), inputs + " 1");
    EXPECT_EQ(std::string(pc2(sf_set(r.pla->on_set, 0))), inputs + " 1");
    EXPECT_EQ(captured_stdout([&] { cprint(r.pla->on_set); }), inputs + " 1\n");
}

TEST(PlaWrite, MadeUpLabels) {
    {
        // A binary variable gets two labels, the complemented one first since part 0 stands for
        // the value 0. Any other variable gets one numbered label per part, and the output is
        // simply the last variable: 2 + 2 + 3 labels.
        ReadPla r(".i 2\n.o 3\n.e\n");
        makeup_labels(r.pla);
        EXPECT_EQ(labels_of(r.pla), (std::vector<std::string>{"v0.bar", "v0", "v1.bar", "v1",
                                                              "v2.0", "v2.1", "v2.2"}));
    }
    {
        // names already given stay
        ReadPla r(".mv 3 1 2 2\n.ob f g\n.e\n");
        makeup_labels(r.pla);
        EXPECT_EQ(labels_of(r.pla),
                  (std::vector<std::string>{"v0.bar", "v0", "v1.0", "v1.1", "f", "g"}));
    }
    // a record without a label array gets one
    ReadPla r(".i 1\n.o 1\n.e\n");
    FREE(r.pla->labels);
    makeup_labels(r.pla);
    EXPECT_EQ(labels_of(r.pla), (std::vector<std::string>{"v0.bar", "v0", "v1.0"}));
}

TEST(PlaWrite, EquationForm) {
    {
        ReadPla r(".i 2\n.o 2\n.ilb a b\n.ob f g\n01 10\n1- 10\n-- 10\n?0 10\n", 0, 0);
        // A 1 gives the name, a 0 the name after an exclamation mark, and a dash nothing, so the
        // cube of dashes leaves an empty pair of parentheses. An output that no cube holds, such
        // as g, still gets its own empty equation.
        EXPECT_EQ(captured_stdout([&] { fprint_pla(stdout, r.pla, EQNTOTT_TYPE); }),
                  "f = (!a&b) | (a) | () | (a&!b);\n\ng = ;\n\n");
    }

    /* literals past column 72 go to a new line */
    const std::string x(30, 'x'), y(30, 'y'), z(30, 'z');
    // The first line reaches 5 + 30 + 2 + 30 = 67 characters; the last literal with its & would
    // take it to 98, so it moves to the next line.
    ReadPla wide(".i 3\n.o 1\n.ilb " + x + " " + y + " " + z + "\n.ob f\n101 1\n", 0, 0);
    EXPECT_EQ(captured_stdout([&] { eqn_output(wide.pla); }),
              "f = (" + x + "&!" + y + "\n    &" + z + ");\n\n");
}

TEST(PlaWriteDeathTest, EquationFormNeedsBinaryInputsAndOutputs) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The first text declares two variables, both binary, which leaves none to be the output. The
    // second has a three-valued input between its binary input and its outputs.
    const Case cases[] = {
        {".mv 2 2\n.e\n", "Cannot have no-output function for EQNTOTT output mode"},
        {".mv 3 1 3 2\n.e\n", "Must have binary-valued function for EQNTOTT output mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The text is read inside the statement, so the record exists only in the child process
        // and the parent has nothing to free.
        EXPECT_EXIT(eqn_output(read_text_pla(c.text)), testing::ExitedWithCode(1),
                    quor_test::exact(std::string("espresso: ") + c.message + "\n"));
    }
}

TEST(PlaWrite, PleasureForm) {
    {
        ReadPla r(".i 1\n.o 2\n1 11\n0 01\n", 0, 0);
        r.pla->phase = set_copy(new_cube(), cube.full_cube);
        set_remove(r.pla->phase, cube.var_first_part[1] + 1);
        // Each input prints one character per part, so 1 becomes ~1 and 0 becomes 1~. A present
        // output prints its phase and an absent one ~: with phase 10, outputs 11 give 10 and
        // outputs 01 give ~0.
        EXPECT_EQ(captured_stdout([&] { fprint_pla(stdout, r.pla, PLEASURE_TYPE); }),
                  ".option unmerged\n.label v0.bar v0 v1.0 v1.1\n.group (v0.bar v0)\n"
                  ".p 2\n~1 10\n1~ ~0\n.end\n");
    }
    {
        // multiple-valued parts print the other way round
        ReadPla r(".mv 3 1 2 1\n.ilb a\n1 10 1\n", 0, 0);
        // A present part prints ~ and an absent one 1, so the value 10 comes out as ~1. The output
        // variable gets labels but no group.
        EXPECT_EQ(captured_stdout([&] { pls_output(r.pla); }),
                  ".option unmerged\n.label a.bar a v1.0 v1.1 v2.0\n"
                  ".group (a.bar a) ( v1.0 v1.1)\n.p 1\n~1~1 1\n.end\n");
    }

    /* labels past column 75 start a new line */
    const std::string name(40, 'n');
    // The first label ends at column 7 + 44 = 51 and the second needs 41 more, so a backslash ends
    // the line before it. The group line breaks at the same place for the same reason.
    ReadPla r(".i 2\n.o 1\n.ilb " + name + " m\n.ob f\n.e\n", 0, 0);
    EXPECT_EQ(captured_stdout([&] {
                  pls_label(r.pla, stdout);
                  pls_group(r.pla, stdout);
              }),
              ".label " + name + ".bar \\\n" + name + " m.bar m f\n.group (" + name + ".bar \\\n" +
                  name + ") ( m.bar m)\n");
}

TEST(PlaWrite, KissForm) {
    {
        ReadPla r(".kiss\n.type fd\n.mv 4 1 -2 -2 1\n0 s1 s2 1\n1 s2 ANY -\n", 0, 0);
        // The next state is written as leading parts of the output: s2 and output 1 give ~11 over
        // s1, s2 and the output. In the second line ANY sets no state part and the dash goes to
        // the don't-care set, hence an ON-set line without parts and a separate line with a 2.
        EXPECT_EQ(written(r.pla, KISS_TYPE), "0 s1 ~11\n1 s2 ~~~\n1 s2 ~~2\n");
    }

    ReadPla symbolic(".mv 2 0 -3 1\n- 1\nb 1\n~ 1\n", 0, 0);
    // A full variable prints as a dash, a single value by its name and an empty one as ~. With no
    // binary inputs the line starts with the separating space.
    EXPECT_EQ(stream_text([&](FILE* fp) { kiss_output(fp, symbolic.pla); }), " - 1\n b 1\n ~ 1\n");
}

TEST(PlaWriteDeathTest, KissFormTakesOneValue) {
    // 110 holds two of three values, so it is neither a single name nor the dash of a full
    // variable.
    EXPECT_EXIT(written(read_text_pla(".mv 2 0 3 1\n110 1\n"), KISS_TYPE),
                testing::ExitedWithCode(1),
                quor_test::exact("espresso: more than 1 part in a symbolic variable\n\n"));
}

TEST(PlaWrite, ConstraintListings) {
    // Equal groups of values are merged and counted: 110 occurs twice, giving weight 2 for values
    // 0 and 1, and 011 once, giving weight 1. The single value 100 and the full 111 constrain
    // nothing and make up the unconstrained weight of 2.
    const char* text = ".mv 3 1 3 1\n1 110 1\n0 110 1\n- 011 1\n1 100 1\n1 111 1\n";
    const std::string numeric = "# Symbolic constraints for variable 1 (Numeric form)\n"
                                "# unconstrained weight = 2\nnum_codes=3\n"
                                "weight=2:  0 1\nweight=1:  1 2\n";
    const std::string symbolic = "# Symbolic constraints for variable 1 (Symbolic form)\n"
                                 "#   w=2: ( v1.0 v1.1 )\n#   w=1: ( v1.1 v1.2 )\n";
    {
        ReadPla r(text, 0, 0);
        EXPECT_EQ(written(r.pla, CONSTRAINTS_TYPE), numeric);
        EXPECT_EQ(written(r.pla, SYMBOLIC_CONSTRAINTS_TYPE), symbolic);
        EXPECT_EQ(written(r.pla, CONSTRAINTS_TYPE | SYMBOLIC_CONSTRAINTS_TYPE), numeric + symbolic);
        // The cube form follows the listing and now has name lines although the text gave no
        // names, because made-up labels stay in the record. What remains is the plain f form,
        // without .type and ending in .e.
        EXPECT_EQ(written(r.pla, CONSTRAINTS_TYPE | F_TYPE),
                  numeric + ".mv 3 1 3 1\n.ilb v0\n.ob v2.0\n.label var=1 v1.0 v1.1 v1.2\n.p 5\n"
                            "1 110 1\n0 110 1\n- 011 1\n1 100 1\n1 111 1\n.e\n");
    }

    /* nothing but single and whole values: the headers alone */
    {
        ReadPla unconstrained(".mv 3 1 2 1\n1 10 1\n0 11 1\n", 0, 0);
        EXPECT_EQ(written(unconstrained.pla, CONSTRAINTS_TYPE),
                  "# Symbolic constraints for variable 1 (Numeric form)\n"
                  "# unconstrained weight = 2\nnum_codes=2\n");
    }

    /* binary inputs only: no listing */
    ReadPla binary(".i 2\n.o 1\n11 1\n", 0, 0);
    EXPECT_EQ(written(binary.pla, CONSTRAINTS_TYPE), "");
}

TEST(PlaWrite, CubePrinters) {
    ReadPla r(".mv 5 2 3 -2 2\n0? 101 a 10\n", 0, 0);
    const unsigned int* c = sf_set(r.pla->on_set, 0);
    // The two characters stand for an absent and a present output, so outputs 10 print as 1~ with
    // this pair and as 2~ with the next.
    EXPECT_EQ(stream_text([&](FILE* fp) { print_cube(fp, c, "~1"); }), "0? 101 10 1~\n");
    char buffer[64];
    EXPECT_STREQ(fmt_cube(c, "~2", buffer), "0? 101 10 2~");
    // Every part gets a character. Binary inputs show present parts as 1, so 0? becomes 1~~~; the
    // multiple-valued ones are reversed, so 101 becomes ~1~ and 10 becomes ~1.
    EXPECT_EQ(stream_text([&](FILE* fp) { print_expanded_cube(fp, c, nullptr); }),
              "1~~~~1~~1 1~\n");
}

TEST(PlaCost, Text) {
    {
        ReadPla r(".i 3\n.o 2\n1-0 10\n011 11\n--- 01\n", 0, 0);
        set_flag(sf_set(r.pla->on_set, 0), PRIME_FLAG);
        set_flag(sf_set(r.pla->on_set, 2), PRIME_FLAG);
        cost_t cost;
        cover_cost(r.pla->on_set, &cost);
        EXPECT_EQ(cost.cubes, 3);
        // The inputs hold 2 + 3 + 0 literals and the outputs 1 + 2 + 1. With two cubes flagged
        // prime by hand, the number in parentheses is the remaining 3 - 2 = 1.
        EXPECT_EQ(cost.in_literals, 5);
        EXPECT_EQ(cost.out_literals, 4);
        EXPECT_EQ(cost.mv_literals, 0);
        EXPECT_EQ(cost.total_literals, 9);
        EXPECT_EQ(cost.primes, 2);
        EXPECT_STREQ(fmt_cost(&cost), "c=3(1) in=5 out=4 tot=9");
        EXPECT_STREQ(print_cost(r.pla->on_set), "c=3(1) in=5 out=4 tot=9");
        cost_t copy;
        copy_cost(&cost, &copy);
        EXPECT_STREQ(fmt_cost(&copy), "c=3(1) in=5 out=4 tot=9");
        EXPECT_EQ(captured_stdout([&] { size_stamp(r.pla->on_set, "STEP"); }),
                  "# STEP\tCost is c=3(1) in=5 out=4 tot=9\n");
        EXPECT_EQ(captured_stdout([&] { print_trace(r.pla->on_set, "STEP", 1250); }),
                  "# STEP\tTime was 1.25 sec, cost is c=3(1) in=5 out=4 tot=9\n");
    }

    /* multiple-valued: sparse variables count present parts, dense ones absent parts */
    ReadPla r(".mv 4 1 3 2 2\n1 110 10 11\n- 111 01 01\n", 0, 0);
    // Variable 2 is made dense by hand. Variable 1 then counts 2 + 3 present parts and variable 2
    // counts 1 + 1 absent ones, the 5 + 2 checked below.
    cube.var_sparse[2] = 0;
    cost_t cost;
    cover_cost(r.pla->on_set, &cost);
    EXPECT_EQ(cost.in_literals, 1);
    EXPECT_EQ(cost.mv_literals, 5 + 2);
    EXPECT_EQ(cost.out_literals, 3);
    EXPECT_EQ(cost.total_literals, 11);
    EXPECT_STREQ(fmt_cost(&cost), "c=2(2) in=1 mv=7 out=3");
}

TEST(PlaCost, StepCounters) {
    ReadPla r(".i 2\n.o 1\n11 1\n", 0, 0);
    // The counters run on through the whole process, so only the difference from this value can be
    // checked.
    int calls = total_calls[EXPAND_TIME];
    cost_t cost;
    EXPECT_EQ(captured_stdout([&] { totals(util_cpu_time(), EXPAND_TIME, r.pla->on_set, &cost); }),
              "");
    EXPECT_EQ(total_calls[EXPAND_TIME], calls + 1);
    EXPECT_EQ(cost.cubes, 1);

    trace = 1;
    std::string line =
        captured_stdout([&] { totals(util_cpu_time(), EXPAND_TIME, r.pla->on_set, &cost); });
    // Cleared before the checks, so that a failing ASSERT cannot leave tracing on for later tests.
    trace = 0;
    EXPECT_EQ(line.substr(0, 22), "# EXPAND     \tTime was");
    const std::string cost_end = ", cost is c=1(1) in=2 out=1 tot=3\n";
    // Without this check the unsigned subtraction below would wrap on a short line. The time
    // itself varies, so only the two ends of the line are compared.
    ASSERT_GT(line.size(), cost_end.size());
    EXPECT_EQ(line.substr(line.size() - cost_end.size()), cost_end);
    EXPECT_EQ(total_calls[EXPAND_TIME], calls + 2);
}

// With trace the read reports its two steps.
TEST(PlaCost, ReadTrace) {
    // The read happens in the constructor, so the flag must be set before it.
    trace = 1;
    ReadPla r(".i 2\n.o 1\n11 1\n", 0, 1);
    trace = 0;
    EXPECT_EQ(r.out.find("# READ       \tTime was "), 0u);
    EXPECT_NE(r.out.find(", cost is c=1(1) in=2 out=1 tot=3\n# COMPL      \tTime was "),
              std::string::npos);
    // The complement of 11 takes two cubes of one literal each, hence two input and two output
    // literals.
    EXPECT_EQ(r.out.substr(r.out.size() - 17), "in=2 out=2 tot=4\n");
}

TEST(PlaSummary, Text) {
    {
        ReadPla r(".i 2\n.o 1\n11 1\n0- -\n", 1, 1);
        r.pla->file_name = util_strsav("small.pla");
        // The OFF-set is what the other two leave over: without 11 and 0- only 10 remains, with
        // two literals.
        EXPECT_EQ(captured_stdout([&] { PLA_summary(r.pla); }),
                  "# PLA is small.pla with 2 inputs and 1 outputs\n"
                  "# ON-set cost is  c=1(1) in=2 out=1 tot=3\n"
                  "# OFF-set cost is c=1(1) in=2 out=1 tot=3\n"
                  "# DC-set cost is  c=1(1) in=1 out=1 tot=2\n");
    }
    FILE* fp = text_stream(".mv 3 1 3 2\n.pair 1 (0 0)\n.symbolic 0 ; a b ;\n"
                           ".symbolic-output 1 2 ; c ;\n.phase 10\n.e\n");
    // This record is parsed without ReadPla, so the old cube sizes must be dropped first and the
    // record and sizes released by hand at the end.
    undefine_cube_size();
    PLA_t* pla = new_PLA();
    parse_pla(fp, pla);
    fclose(fp);
    EXPECT_EQ(captured_stdout([&] { PLA_summary(pla); }),
              "# PLA is (no file name) with 3 variables (1 binary, mv sizes 3 2)\n"
              "# ON-set cost is  c=0(0) in=0 mv=0 out=0\n"
              "# OFF-set cost is c=0(0) in=0 mv=0 out=0\n"
              "# DC-set cost is  c=0(0) in=0 mv=0 out=0\n"
              "# phase is - 111 10\n"
              "# two-bit decoders: (1 1)\n"
              "# symbolic:  0\n"
              "# output symbolic:  1 2\n");
    free_PLA(pla);
    undefine_cube_size();
}

} // namespace
