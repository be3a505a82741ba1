// The PLA reader: product-term lines and the covers they give, keywords,
// names, kiss form, the derived covers, warnings, fatal messages and the
// continuation prompt on standard input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "../exact_text.h"
#include "command/command.h"
#include "espresso/espresso_internal.h"
#include "pla_helpers.h"
#include "quor.h"

namespace {

using Texts = std::vector<std::string>;

// The cases compare the whole of standard error with this text, so it must come exactly once even
// when two cubes of a read are split over lines.
const char* const multi_line_warning = "product term(s) span more than one line (warning only)\n";

// Each text is read with no derivation asked for, so a cover holds just the cubes its product
// terms put there, in text order. Under fd the output characters 1 and 4 go to the ON-set, - and 2
// to the don't-care set, and 0 and ~ to none. Under fdr, 0 and 3 go to the OFF-set as well.
TEST(PlaRead, ProductTermLines) {
    struct Case {
        const char* name;
        const char* text;
        // 1 when the read gives a PLA, -1 when it does not; with -1 the expected covers are not
        // looked at.
        int status;
        // The don't-care set stands before the OFF-set here, so the initialisers below follow the
        // order ON, don't-care, OFF.
        Texts on, dc, off;
        // What the read leaves on standard output: the part of a dropped line behind the bad
        // character. For "0x1 1" that is "1 1" and its newline.
        const char* out;
        const char* err;
    };
    // A cube ends when its parts are complete, not at the end of a line. In "01 1 1" followed by
    // "0 1" the first cube takes "01 1", the left-over 1 opens the second, and the next line
    // completes it as "10 1", which is why the warning appears. A dropped line costs only its own
    // cube: after "0x1 1" the term "111 1" is still read.
    const Case cases[] = {
        {"sizes only, no end: no PLA", ".i 3\n.o 2\n", -1, {}, {}, {}, "", ""},
        {"sizes and end: empty covers", ".i 3\n.o 2\n.e\n", 1, {}, {}, {}, "", ""},
        {"one line of type fd", ".i 2\n.o 1\n0- 1\n", 1, {"0- 1"}, {}, {}, "", ""},
        {"bars and blanks between characters",
         ".i 3\n.o 2\n0|1 - 1~\n",
         1,
         {"01- 10"},
         {},
         {},
         "",
         ""},
        {"every output character under fd",
         ".i 1\n.o 6\n1 1-0~42\n",
         1,
         {"1 100010"},
         {"1 010001"},
         {},
         "",
         ""},
        {"every output character under fdr",
         ".type fdr\n.i 1\n.o 6\n1 1-0~34\n",
         1,
         {"1 100001"},
         {"1 010000"},
         {"1 001010"},
         "",
         ""},
        {"outputs of type f only", ".type f\n.i 1\n.o 3\n1 1-0\n", 1, {"1 100"}, {}, {}, "", ""},
        {"a line without outputs adds nothing",
         ".i 1\n.o 2\n1 ~1\n0 ~~\n1 00\n",
         1,
         {"1 01"},
         {},
         {},
         "",
         ""},
        {"void input", ".i 2\n.o 1\n?1 1\n", 1, {"?1 1"}, {}, {}, "", ""},
        {"cubes over several lines, one warning",
         ".i 3\n.o 1\n01\n1 1\n0\n-\n1 1\n",
         1,
         {"011 1", "0-1 1"},
         {},
         {},
         "",
         multi_line_warning},
        {"a bad character drops the line",
         ".i 3\n.o 1\n0x1 1\n111 1\n",
         1,
         {"111 1"},
         {},
         {},
         "1 1\n",
         "(warning): input line #3 ignored\n"},
        {"a bad output character",
         ".i 1\n.o 2\n1 1x\n",
         1,
         {},
         {},
         {},
         "\n",
         "(warning): input line #3 ignored\n"},
        {"end of input inside a cube",
         ".i 2\n.o 1\n0",
         1,
         {},
         {},
         {},
         "\n",
         "(warning): input line #3 ignored\n"},
        {"the next term starts on the same line",
         ".i 2\n.o 1\n01 1 1\n0 1\n",
         1,
         {"01 1", "10 1"},
         {},
         {},
         "",
         multi_line_warning},
        {"comments, .p and unknown keywords",
         "# a PLA\n.i 1\n.o 1\n.p 1\n.foo bar\n1 1 # one\n",
         1,
         {"1 1"},
         {},
         {},
         "",
         ""},
        {"carriage returns and form feeds",
         ".i 1\r\n.o 1\r\n\f1 1\r\n",
         1,
         {"1 1"},
         {},
         {},
         "",
         ""},
        {"terms before the sizes are skipped",
         "01 1\n.i 2\n.o 1\n10 1\n",
         1,
         {"10 1"},
         {},
         {},
         "",
         ""},
        {"the end keyword stops the read",
         ".i 1\n.o 1\n1 1\n.end\n0 1\n",
         1,
         {"1 1"},
         {},
         {},
         "",
         ""},
        {"extra .i", ".i 2\n.o 1\n.i 5 7\n11 1\n", 1, {"11 1"}, {}, {}, "", "extra .i ignored\n"},
        {"extra .o", ".i 2\n.o 1\n.o 4\n11 1\n", 1, {"11 1"}, {}, {}, "", "extra .o ignored\n"},
        {"extra .mv",
         ".i 2\n.o 1\n.mv 3 1 2 2\n11 1\n",
         1,
         {"11 1"},
         {},
         {},
         "",
         "extra .mv ignored\n"},
        {"multiple-valued variables",
         ".mv 3 1 3 2\n1 010 11\n- 1|01 0-\n",
         1,
         {"1 010 11"},
         {"- 101 01"},
         {},
         "",
         ""},
        {"no output variable", ".mv 2 2\n01\n.e\n", 1, {}, {}, {}, "", ""},
        {"symbolic values by first appearance",
         ".mv 2 0 -2 1\nred 1\nblue 1\n  red 1\n",
         1,
         {" 10 1", " 01 1", " 10 1"},
         {},
         {},
         "",
         ""},
        {"symbolic values of .label",
         ".mv 2 0 -2 1\n.label var=0 a b\nb 1\n",
         1,
         {" 01 1"},
         {},
         {},
         "",
         ""},
        {"symbolic ANY, - and ~",
         ".mv 2 0 -2 1\nANY 1\n- 1\n~ 1\n",
         1,
         {" 11 1", " 11 1", " 00 1"},
         {},
         {},
         "",
         ""},
        {"newlines before a symbolic word",
         ".mv 3 0 2 -2 1\n10\n\nx 1\n",
         1,
         {" 10 10 1"},
         {},
         {},
         "",
         ""},
        {"a newline after a symbolic word",
         ".mv 2 0 -2 1\nx\n1\n",
         1,
         {" 10 1"},
         {},
         {},
         "",
         multi_line_warning},
        {"an output of no parts adds nothing", ".i 1\n.o 0\n1\n0\n", 1, {}, {}, {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both derive flags are 0, so an OFF-set expected to be empty shows that no term wrote to
        // it; with derivation on, the complement could fill it.
        ReadPla r(c.text, 0, 0);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        if (c.status == 1) {
            EXPECT_EQ(cubes_in_order(r.pla->on_set), c.on);
            EXPECT_EQ(cubes_in_order(r.pla->dc_set), c.dc);
            EXPECT_EQ(cubes_in_order(r.pla->off_set), c.off);
        } else {
            // The record exists even when the status is -1, but its ON-set was not built, so
            // calling cubes_in_order on the other covers would tell nothing more.
            EXPECT_EQ(r.pla->on_set, nullptr);
        }
    }
}

// Follows the cube space through four reads. The space is global, so each read sits in a block of
// its own and is gone before the next one starts; ReadPla reports two that overlap.
TEST(PlaRead, SizesOfTheSpace) {
    {
        ReadPla r(".i 3\n.o 2\n.e\n");
        EXPECT_EQ(cube.num_binary_vars, 3);
        // The outputs form one more variable behind the inputs: 3 binary variables and 1 output
        // variable make 4.
        EXPECT_EQ(cube.num_vars, 4);
        EXPECT_EQ(cube.var_size[3], 2);
        EXPECT_EQ(r.pla->pla_type, FD_TYPE);
        // A cover is as wide as the space. Here that is two parts for each of the 3 binary
        // variables and one for each of the 2 outputs, 8 in all.
        EXPECT_EQ(r.pla->on_set->sf_size, cube.num_parts);
    }
    {
        // symbolic marks are dropped at the end of the read
        ReadPla r(".mv 4 1 -3 5 2\n.e\n");
        EXPECT_EQ(cube.num_vars, 4);
        EXPECT_EQ(cube.num_binary_vars, 1);
        // The size -3 marks a symbolic variable while the text is read. Later code takes var_size
        // as a count of parts, so it has to be 3 by the time the read returns.
        EXPECT_EQ((std::vector<int>{cube.var_size[1], cube.var_size[2], cube.var_size[3]}),
                  (std::vector<int>{3, 5, 2}));
    }
    {
        // sizes declared without outputs give no PLA, and the next read starts afresh
        ReadPla half(".i 4\n");
        EXPECT_EQ(half.status, -1);
        // Checked while the failed read is still alive, so it is the reader that gave up the
        // half-declared space and not the destructor of ReadPla.
        EXPECT_EQ(cube.var_size, nullptr);
    }
    ReadPla after(".mv 2 1 2\n1 11\n");
    EXPECT_EQ(after.status, 1);
    EXPECT_EQ(cubes_in_order(after.pla->on_set), (Texts{"1 11"}));
}

// The codes are sums of bits: f is 1, d is 2, r is 4, and a trailing c adds 256. So fdr is 1 + 2 +
// 4 = 7 and frc is 5 + 256 = 261. The words eqn and eqntott share the code 16.
TEST(PlaRead, TypeKeyword) {
    struct Case {
        const char* word;
        int code;
    };
    const Case cases[] = {
        {"f", 1},     {"r", 4},      {"d", 2},        {"fd", 3},     {"fr", 5},
        {"dr", 6},    {"fdr", 7},    {"fc", 257},     {"rc", 260},   {"dc", 258},
        {"fdc", 259}, {"frc", 261},  {"drc", 262},    {"fdrc", 263}, {"pleasure", 8},
        {"eqn", 16},  {"kiss", 128}, {"eqntott", 16}, {"cons", 256}, {"scons", 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        ReadPla r(std::string(".type ") + c.word + "\n.i 1\n.o 1\n.e\n", 0, 0);
        EXPECT_EQ(r.pla->pla_type, c.code);
    }
    // The table ends at an entry with a null key. The count equals the number of cases above, so a
    // keyword added to the table fails here until it gets a case of its own.
    int entries = 0;
    while (pla_types[entries].key)
        entries++;
    EXPECT_EQ(entries, 20);
}

// The derived covers are the complements the type asks for, minterm by minterm.
TEST(PlaRead, DerivedCovers) {
    // The terms use 1, 0 and - on both outputs, so one body gives different covers under each
    // type. Under fd output 1 is ON at 11- and 000 and a don't-care at 0-1, which leaves 010, 100
    // and 101 for the OFF-set. Under f the - counts for nothing, so 001 and 011 join them.
    const std::string body = ".i 3\n.o 2\n"
                             "0-1 1-\n11- 01\n1-0 -0\n000 -1\n";
    struct Case {
        const char* name;
        const char* type;
        int derive_dc, derive_off;
        // The cover the read has to compute; 0 means that all three must stay as the text gave
        // them.
        char derived; // 'F', 'D', 'R' or 0
    };
    // A request matters only for a cover the type does not supply: fr already has its OFF-set, so
    // asking for it changes nothing. The ON-set of r and dr is derived whatever the flags say, as
    // the r case with both at 0 shows.
    const Case cases[] = {
        {"fd with the OFF-set asked for", "fd", 1, 1, 'R'},
        {"f with the OFF-set asked for", "f", 0, 1, 'R'},
        {"fd without requests", "fd", 1, 0, 0},
        {"fr with the don't-care set asked for", "fr", 1, 0, 'D'},
        {"fr without requests", "fr", 0, 1, 0},
        {"r", "r", 0, 0, 'F'},
        {"dr", "dr", 1, 1, 'F'},
        {"fdr derives nothing", "fdr", 1, 1, 0},
        {"fc derives nothing", "fc", 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texts on, dc, off;
        {
            // Read once without requests to learn which cubes the text itself gives. The block
            // ends this read before the second one builds its space; the texts copied out of it
            // outlive the record.
            ReadPla plain(std::string(".type ") + c.type + "\n" + body, 0, 0);
            on = cubes_in_order(plain.pla->on_set);
            dc = cubes_in_order(plain.pla->dc_set);
            off = cubes_in_order(plain.pla->off_set);
        }

        ReadPla r(std::string(".type ") + c.type + "\n" + body, c.derive_dc, c.derive_off);
        ASSERT_EQ(r.status, 1);
        std::vector<char> F = truth_table(r.pla->on_set), D = truth_table(r.pla->dc_set),
                          R = truth_table(r.pla->off_set);
        for (size_t m = 0; m < F.size(); m++) {
            // A minterm belongs to the derived cover exactly when neither of the other two has it,
            // so the check catches both an overlap and a gap. For a case that derives nothing the
            // value is computed but not compared.
            bool expected = c.derived == 'F'   ? !(D[m] || R[m])
                            : c.derived == 'D' ? !(F[m] || R[m])
                                               : !(F[m] || D[m]);
            char derived = c.derived == 'F' ? F[m] : c.derived == 'D' ? D[m] : R[m];
            if (c.derived) {
                EXPECT_EQ(derived != 0, expected) << m;
            }
        }
        /* the covers read stay as read */
        if (c.derived != 'F') {
            // Compared as cubes in order and not as truth tables, so a cover that was merely
            // rewritten into an equivalent one would fail too.
            EXPECT_EQ(cubes_in_order(r.pla->on_set), on);
        }
        if (c.derived != 'D') {
            EXPECT_EQ(cubes_in_order(r.pla->dc_set), dc);
        }
        if (c.derived != 'R') {
            EXPECT_EQ(cubes_in_order(r.pla->off_set), off);
        }
    }
}

TEST(PlaRead, DerivedOffSetOfTheSmallExample) {
    ReadPla r(".i 2\n.o 1\n0- 1\n", 0, 1);
    EXPECT_EQ(cubes_in_order(r.pla->on_set), (Texts{"0- 1"}));
    EXPECT_EQ(cubes_in_order(r.pla->off_set), (Texts{"1- 1"}));
}

// With pos every output is complemented: ON-set and OFF-set change places.
TEST(PlaRead, AllOutputsComplemented) {
    // The reader looks at this global during the read. It is set back right after the read and
    // before the checks, because a failing ASSERT leaves the test at once and would hand the
    // setting on to later tests.
    pos = 1;
    ReadPla r(".i 2\n.o 2\n11 10\n0- 01\n");
    pos = 0;
    // The OFF-set is the given ON-set, cube for cube, though no OFF-set was asked for:
    // complementing the outputs exchanges the two covers, so both have to exist.
    EXPECT_EQ(cubes_in_order(r.pla->off_set), (Texts{"11 10", "0- 01"}));
    std::vector<char> F = truth_table(r.pla->on_set), R = truth_table(r.pla->off_set);
    // The text has no don't-cares, so every minterm must be in exactly one of the two covers.
    for (size_t m = 0; m < F.size(); m++)
        EXPECT_EQ(F[m], !R[m]) << m;
    ASSERT_NE(r.pla->phase, nullptr);
    // An output part missing from the phase means that the output is complemented; the inputs stay
    // full, shown as a dash each.
    EXPECT_STREQ(pc1(r.pla->phase), "-- 00");
}

// An ON-set point that is also a don't-care stays a don't-care when the
// outputs are complemented: it does not enter the OFF-set.
TEST(PlaRead, ComplementedOutputsKeepTheirDontCares) {
    pos = 1;
    ReadPla r(".i 2\n.o 1\n.type fd\n1- 1\n11 -\n");
    pos = 0;
    // The ON-set 1- covers 10 and 11, and 11 is a don't-care. Only 10 moves to the OFF-set; moving
    // 1- whole would put 11 in both covers.
    EXPECT_EQ(cubes_in_order(r.pla->off_set), (Texts{"10 1"}));
    EXPECT_EQ(cubes_in_order(r.pla->dc_set), (Texts{"11 1"}));
}

// There is one label for each part of the space, not one for each variable. An input a labels its
// two parts "a.bar" and "a", in that order, while an output or a value of a multiple-valued
// variable takes its name unchanged. Parts nobody named show as "".
TEST(PlaRead, Names) {
    // Long enough to show that names are kept whole; the second use adds an x at the very end,
    // which a cut name would lose.
    const std::string long_name(300, 'n');
    struct Case {
        const char* name;
        std::string text;
        Texts labels;
    };
    const Case cases[] = {
        {"inputs", ".i 2\n.o 1\n.ilb a b\n.e\n", {"a.bar", "a", "b.bar", "b", ""}},
        {"inputs and outputs on several lines",
         ".i 2\n.o 2\n.ilb a\nb\n.ob\nf g\n.e\n",
         {"a.bar", "a", "b.bar", "b", "f", "g"}},
        {"a later .ilb replaces the names", ".i 1\n.o 1\n.ilb a\n.ilb b\n.e\n", {"b.bar", "b", ""}},
        {"values of a variable", ".mv 3 1 2 1\n.label var=1 lo hi\n.e\n", {"", "", "lo", "hi", ""}},
        {"words of any length",
         ".i 1\n.o 1\n.ilb " + long_name + "\n.ob " + long_name + "x\n.e\n",
         {long_name + ".bar", long_name, long_name + "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadPla r(c.text);
        ASSERT_EQ(r.status, 1);
        EXPECT_EQ(labels_of(r.pla), c.labels);
    }
}

// The last three variables of a .kiss text are the present state, the next state and the outputs.
// The row "0 s1 s2 1" gives the ON-set cube "0 10 011": present state s1, then next state s2 and
// the output side by side. Its OFF-set cube "0 10 100" rules out the other next state s1.
TEST(PlaRead, KissForm) {
    const char* text = ".kiss\n.mv 4 1 -2 -2 1\n"
                       "0 s1 s2 1\n"
                       "1 s2 s1 0\n"
                       "- s2 ANY 1\n";
    ReadPla r(text, 0, 0);
    ASSERT_EQ(r.status, 1);

    /* the next state and the outputs merged into one variable of 3 parts */
    EXPECT_EQ(cube.num_vars, 3);
    EXPECT_EQ(cube.var_size[2], 3);
    EXPECT_EQ(cubes_in_order(r.pla->on_set), (Texts{"0 10 011", "1 01 100", "- 01 001"}));
    // An output of 0 enters neither cover: the second row has 010 here, without the output part. A
    // next state of ANY turns on no state part in the ON-set and puts both of them into the
    // OFF-set, giving 110.
    EXPECT_EQ(cubes_in_order(r.pla->off_set), (Texts{"0 10 100", "1 01 010", "- 01 110"}));
    EXPECT_EQ(cubes_in_order(r.pla->dc_set), Texts{});
    // The state names appear twice, for the present state and for the next state. Both variables
    // share one numbering, so s2 is the second value in each, although it is the first name met in
    // the next-state column.
    EXPECT_EQ(labels_of(r.pla), (Texts{"", "", "s1", "s2", "s1", "s2", ""}));
}

// Merging pairs the present states with the next states, so sizes 2 and 3 are refused. This ends
// in a message and status -1 rather than an exit, and the record is still handed over for the
// destructor to release.
TEST(PlaRead, KissSizesMustAgree) {
    ReadPla r(".kiss\n.mv 4 1 -2 -3 1\n0 a b 1\n");
    EXPECT_EQ(r.status, -1);
    EXPECT_NE(r.pla, nullptr);
    EXPECT_EQ(r.err, " with .kiss option, third to last and second\n"
                     "to last variables must be the same size.\n");
}

// A .kiss file leaves later reads in the plain form.
TEST(PlaRead, KissFormLastsOneRead) {
    { ReadPla r(".kiss\n.mv 4 1 -2 -2 1\n0 s1 s2 1\n"); }
    // The block above has ended the .kiss read, so the only thing that could carry over is state
    // kept by the reader itself.
    ReadPla r(".mv 4 1 -2 -2 1\n0 s1 s2 1\n", 0, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(cube.num_vars, 4);
    // In the plain form each symbolic variable numbers its own values: s2 is the first name of its
    // variable and gives 10, where the .kiss form would give 01.
    EXPECT_EQ(cubes_in_order(r.pla->on_set), (Texts{"0 10 10 1"}));
    EXPECT_EQ(cubes_in_order(r.pla->off_set), Texts{});
}

// parse_pla alone: a record of the text with its phase, pairs and groups.
struct ParsedPla {
    PLA_t* pla = new_PLA();
    std::string err;

    explicit ParsedPla(const std::string& text) {
        // A space left by an earlier test would make the sizes in this text count as extra and be
        // ignored.
        undefine_cube_size();
        FILE* fp = text_stream(text);
        testing::internal::CaptureStderr();
        parse_pla(fp, pla);
        // Text still buffered in the stream would be missing from the captured messages.
        fflush(stderr);
        err = testing::internal::GetCapturedStderr();
        fclose(fp);
    }
    ~ParsedPla() {
        // The record goes first, while the space it was read in still stands.
        free_PLA(pla);
        undefine_cube_size();
    }
};

// Flattens the pairing to first, second, first, second, in stored order, so a test can compare it
// with one list.
std::vector<int> pairs_of(const pla_pairing_t* pairing) {
    std::vector<int> pairs;
    for (int k = 0; k < pairing->pair_count; k++) {
        pairs.push_back(pairing->first_vars[k]);
        pairs.push_back(pairing->second_vars[k]);
    }
    return pairs;
}

// The first .phase holds and a later one is reported and skipped. The digits map straight to
// output parts: 10 keeps output 0 and complements output 1. Blanks and tabs before the digits do
// not count.
TEST(PlaParse, Phase) {
    {
        ParsedPla p(".i 2\n.o 2\n.phase 10\n.phase 11\n.e\n");
        ASSERT_NE(p.pla->phase, nullptr);
        EXPECT_STREQ(pc1(p.pla->phase), "-- 10");
        EXPECT_EQ(p.err, "extra .phase ignored\n");
    }
    ParsedPla p(".i 1\n.o 3\n.phase \t 011\n.e\n");
    EXPECT_STREQ(pc1(p.pla->phase), "- 011");
}

// The text counts variables from 0 but the pairing stores them from 1: (0 1) becomes 1, 2 and (2
// 0) becomes 3, 1. Names give the same numbers, so with inputs a b c the pair (c a) is 3, 1. The
// pairs may run over several lines, as the declared count tells when they are complete.
TEST(PlaParse, Pairs) {
    {
        ParsedPla p(".i 3\n.o 1\n.pair 2 (0 1)\n(2 0)\n.pair 1 (1 2)\n.e\n");
        ASSERT_NE(p.pla->pairing, nullptr);
        EXPECT_EQ(pairs_of(p.pla->pairing), (std::vector<int>{1, 2, 3, 1}));
        EXPECT_EQ(p.err, "extra .pair ignored\n");
    }
    ParsedPla p(".i 3\n.o 1\n.ilb a b c\n.pair 1 (c a)\n.e\n");
    EXPECT_EQ(pairs_of(p.pla->pairing), (std::vector<int>{3, 1}));
}

// Each group has its members up to the first semicolon and its value names up to the second, and a
// newline between them is just a separator. Groups, members and names keep the order of the text.
TEST(PlaParse, SymbolicGroups) {
    ParsedPla p(".i 2\n.o 2\n.ilb x y\n.ob f g\n"
                ".symbolic x y ; s0 s1\ns2 s3 ;\n.symbolic y.bar ; t ;\n"
                ".symbolic-output f g ; u v ;\n.e\n");
    struct Group {
        std::vector<int> members; // variable, position
        Texts values;
    };
    // Copies the linked lists into vectors while the record is alive, and checks on the way that
    // the stored counts agree with the lengths of the lists.
    auto groups = [](const symbolic_group_t* group) {
        std::vector<Group> all;
        for (; group; group = group->next) {
            Group g;
            for (const symbolic_member_t* m = group->members; m; m = m->next)
                g.members.insert(g.members.end(), {m->variable, m->position});
            for (const symbolic_value_name_t* n = group->value_names; n; n = n->next)
                g.values.push_back(n->name);
            // Every member adds two numbers to the vector, its variable and its position.
            EXPECT_EQ(group->member_count * 2, (int)g.members.size());
            EXPECT_EQ(group->value_name_count, (int)g.values.size());
            all.push_back(g);
        }
        return all;
    };
    std::vector<Group> inputs = groups(p.pla->symbolic_inputs);
    ASSERT_EQ(inputs.size(), 2u);
    // The plain name x is position 1 of variable 0, since position 0 is x.bar. The second group
    // names y.bar and therefore gets 1, 0. Outputs have one part each, so f and g are positions 0
    // and 1 of variable 2.
    EXPECT_EQ(inputs[0].members, (std::vector<int>{0, 1, 1, 1}));
    EXPECT_EQ(inputs[0].values, (Texts{"s0", "s1", "s2", "s3"}));
    EXPECT_EQ(inputs[1].members, (std::vector<int>{1, 0}));
    EXPECT_EQ(inputs[1].values, (Texts{"t"}));
    std::vector<Group> outputs = groups(p.pla->symbolic_outputs);
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].members, (std::vector<int>{2, 0, 2, 1}));
    EXPECT_EQ(outputs[0].values, (Texts{"u", "v"}));
}

// The lookup returns 1 and fills both results when it finds the word, and 0 otherwise. What counts
// as a word depends on whether the PLA has labels.
TEST(PlaParse, LabelIndex) {
    int var = -1, position = -1;
    {
        ParsedPla named(".mv 3 1 2 2\n.ilb a\n.label var=1 lo hi\n.e\n");
        EXPECT_EQ(label_index(named.pla, "hi", &var, &position), 1);
        EXPECT_EQ(var, 1);
        EXPECT_EQ(position, 1);
        EXPECT_EQ(label_index(named.pla, "a.bar", &var, &position), 1);
        EXPECT_EQ(var, 0);
        EXPECT_EQ(position, 0);
        // Once there are labels a number is looked up as a name like any other word, and no part
        // is called 1.
        EXPECT_EQ(label_index(named.pla, "1", &var, &position), 0);
    }
    ParsedPla numbered(".i 3\n.o 1\n.e\n");
    // Without labels a word made of digits is taken as the number itself, for variable and
    // position alike. It is not held against the space: 12 is accepted although there are only 4
    // variables.
    EXPECT_EQ(label_index(numbered.pla, "12", &var, &position), 1);
    EXPECT_EQ(var, 12);
    EXPECT_EQ(position, 12);
    for (const char* word : {"", "1x", "-1", "a"})
        EXPECT_EQ(label_index(numbered.pla, word, &var, &position), 0) << word;
}

// Fatal paths run in a child that reads the text.
void read_text(const std::string& text) {
    undefine_cube_size();
    FILE* fp = text_stream(text);
    PLA_t* pla;
    read_pla(fp, 1, 0, FD_TYPE, &pla);
    std::exit(0);
}

// Every case must stop with exit code 1 and write its message and nothing else. Several texts stop
// at the very keyword that needs sizes not yet declared, which pins the order: .i before .o, and
// the sizes before names, labels and phase.
TEST(PlaReadDeathTest, FatalMessages) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {".i\n", "error reading .i"},
        {".i x\n", "error reading .i"},
        {".o 2\n", ".o cannot appear before .i"},
        {".i 2\n.o\n", "error reading .o"},
        {".i 2\n.mv 3 1 2\n", "cannot mix .i and .mv"},
        {".mv 3\n", "error reading .mv"},
        {".mv 3 1 2\n", "error reading .mv"},
        {".mv 3 -1 2 2\n", "num_binary_vars (second field of .mv) cannot be negative"},
        {".mv 1 2\n", "num_vars (1st field of .mv) must exceed num_binary_vars (2nd field of .mv)"},
        {".type xyz\n", "unknown type in .type command"},
        {".type -f\n", "unknown type in .type command"},
        {".ilb a\n", "PLA size must be declared before .ilb or .ob"},
        {".ob f\n", "PLA size must be declared before .ilb or .ob"},
        {".label var=0 a\n", "PLA size must be declared before .label"},
        {".i 1\n.o 1\n.label  var=0 a b\n", "Error reading labels"},
        {".i 1\n.o 1\n.label a b\n", "Error reading labels"},
        {".i 1\n.o 1\n.label var=2 a\n", "Error reading labels"},
        {".i 1\n.o 1\n.symbolic 7x ; a ;\n", "error reading .symbolic"},
        {".i 1\n.o 1\n.symbolic 0 ; a b\n", "error reading .symbolic"},
        {".i 1\n.o 1\n.symbolic-output z ; a ;\n", "error reading .symbolic-output"},
        {".phase 1\n", "PLA size must be declared before .phase"},
        {".i 1\n.o 2\n.phase 1 0\n", "only 0 or 1 allowed in phase description"},
        {".i 1\n.o 2\n.phase 1\n0\n", "only 0 or 1 allowed in phase description"},
        {".i 1\n.o 2\n.phase 12\n", "only 0 or 1 allowed in phase description"},
        {".pair\n", "syntax error in .pair"},
        {".i 2\n.o 1\n.pair 1 (0 x)\n", "syntax error in .pair"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EXIT(read_text(c.text), testing::ExitedWithCode(1),
                    quor_test::exact(std::string("espresso: ") + c.message + "\n"));
    }
}

// A symbolic variable of size 2 has room for two different names. Using a again takes no new
// value, so the first text reads to its end; c would be the third and stops the read. This path
// exits with 255, not with the 1 of the other fatal messages.
TEST(PlaReadDeathTest, SymbolicVariableTooSmall) {
    EXPECT_EXIT(read_text(".mv 2 0 -2 1\na 1\nb 1\na 1\n"), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        read_text(".mv 2 0 -2 1\na 1\nb 1\nc 1\n"), testing::ExitedWithCode(255),
        quor_test::exact("declared size of variable 0 (counting from variable 0) is too small\n"));
    EXPECT_EXIT(
        read_text(".kiss\n.mv 4 1 0 0 1\n1 x 1\n"), testing::ExitedWithCode(255),
        quor_test::exact("declared size of variable 1 (counting from variable 0) is too small\n"));
}

// On standard input the reader writes "prompt2" before each line, and a
// newline when the input ends.
TEST(PlaReadDeathTest, ContinuationPrompt) {
    // Real files, because the child replaces its own standard input and output, and the parent has
    // to read the result after the child is gone.
    std::string input = quor_test::new_output_file(), output = quor_test::new_output_file();
    FILE* fp = fopen(input.c_str(), "w");
    fputs(".i 1\n.o 1\n1 1\n", fp);
    fclose(fp);
    // The prompt is set before standard output is redirected, so the file receives only what comes
    // after. Exit code 99 means the redirection failed and 1 that the read did not give its single
    // cube; only 0 passes.
    EXPECT_EXIT(
        {
            quorout = stdout;
            quorerr = stderr;
            init_command(0);
            network_t* network = nullptr;
            com_execute(&network, "set prompt2 pla:");
            if (!freopen(input.c_str(), "r", stdin) || !freopen(output.c_str(), "w", stdout))
                std::_Exit(99);
            undefine_cube_size();
            PLA_t* pla;
            int status = read_pla(stdin, 1, 0, FD_TYPE, &pla);
            fflush(stdout);
            std::exit(status == 1 && pla->on_set->count == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // The input has three lines but there are four prompts: the reader also prompts before the
    // attempt that finds the end, and then writes the newline.
    EXPECT_EQ(quor_test::file_text(output), "pla:pla:pla:pla:\n");
    remove(input.c_str());
    remove(output.c_str());
}

// A negative or missing count of inputs or outputs is refused with the file
// and line; the read gives no PLA. A text without sizes or product terms
// is no PLA without a message (the end of a stream of PLAs).
TEST(PlaRead, NegativeOrMissingCountsAreRefused) {
    struct Case {
        const char* name;
        const char* text;
        const char* message; // before " (file F, line L)\n"; "" for none
        int line;
    };
    const Case cases[] = {
        {"negative inputs", ".i -3\n.o 1\n1 1\n", "the count of inputs in .i is negative", 1},
        {"negative outputs", ".i 3\n.o -1\n111 1\n", "the count of outputs in .o is negative",
         2},
        {"no .o before the product terms and the end", ".i 2\n\n11 1\n.e\n",
         "the count of outputs (.o) is missing", 4},
        {"no .o before the end", ".i 2\n.e\n", "the count of outputs (.o) is missing", 2},
        {"no .o before the end of the text", ".i 2\n", "the count of outputs (.o) is missing", 2},
        {"product terms without sizes", "# sizes\n11 1\n",
         "the count of inputs (.i or .mv) is missing", 3},
        {"an empty text", "", "", 0},
        {"only a comment", "# nothing\n", "", 0},
        {"only the end", ".e\n", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The message names the file, so the text goes into a file whose path the test knows.
        // mkstemp writes the final name into this array, which therefore cannot be a pointer to a
        // literal.
        char path[] = "/tmp/pla_counts_XXXXXX";
        int descriptor = mkstemp(path);
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(write(descriptor, c.text, strlen(c.text)), (ssize_t)strlen(c.text));
        close(descriptor);

        undefine_cube_size();
        FILE* fp = fopen(path, "r");
        ASSERT_NE(fp, nullptr);
        PLA_t* pla = nullptr;
        testing::internal::CaptureStderr();
        int status = read_pla(fp, 1, 0, FD_TYPE, &pla);
        std::string err = testing::internal::GetCapturedStderr();
        fclose(fp);
        remove(path);

        // The status is -1 with or without a message, so a caller that reads PLAs one after
        // another cannot tell a refused one from the end of the stream by the status alone.
        EXPECT_EQ(status, -1);
        // The record is handed over even though no covers were built, and the caller has to
        // release it.
        ASSERT_NE(pla, nullptr);
        EXPECT_EQ(pla->on_set, nullptr);
        free_PLA(pla);
        undefine_cube_size();
        // An empty message asks for complete silence on standard error, not just for the absence
        // of a certain text.
        std::string expected = *c.message ? std::string("espresso: ") + c.message + " (file " +
                                                path + ", line " + std::to_string(c.line) + ")\n"
                                          : "";
        EXPECT_EQ(err, expected);
    }
}

} // namespace
