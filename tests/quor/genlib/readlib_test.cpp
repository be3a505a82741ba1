// The gate-library reader: tokens, grammar and precedence, the trees it
// builds, its messages with and without a position, and its stack limit.
#include <string>
#include <vector>

#include "genlib_test_support.h"

namespace {

using genlib_test::convert_library;
using genlib_test::parse_equation;
using genlib_test::structure;

// Feeds equations and whole libraries to the gate-library reader and compares the status, the
// result and the exact messages. Equations go through parse_equation; the resulting tree is
// written out in full by structure and freed by the test. Libraries go through convert_library,
// which returns the converted text and the messages, these prefixed with file and line. Both
// helpers call error_init before parsing, so the messages compared belong to one input. The later
// tests cover the parser's stack limit, output written before an error, and a file that cannot be
// opened.
struct EquationCase {
    const char* text;
    const char* expected; // the tree in full, or the message
    int status;
};

TEST(ReadlibTest, EquationsParseWithTheirPrecedence) {
    // Some expected trees show how tokens are cut. A number takes in the whitespace character
    // after it, so "1.5 " keeps its blank and "-2e3\t" its tab, while "1.5;" has none and is
    // rejected. A plain 0 or 1 is an ordinary name without the "#0" or "#1" mark; only CONST0 and
    // CONST1 give constants. A complement applies to the nearest operand, so "!a b'" complements
    // each name and "!(a b)" the whole product.
    const std::vector<EquationCase> cases = {
        /* products bind before sums, all from the left */
        {"f=a b + c;", "OR(AND(a,b),c)", 1},
        {"f=a + b c;", "OR(a,AND(b,c))", 1},
        {"f=a b * c;", "AND(AND(a,b),c)", 1},
        {"f=a * b c;", "AND(AND(a,b),c)", 1},
        {"f=a+b+c;", "OR(OR(a,b),c)", 1},
        {"f=(a+b)(c+d);", "AND(OR(a,b),OR(c,d))", 1},
        /* complements flip the phase */
        {"f=!a';", "a", 1},
        {"f=!!a;", "a", 1},
        {"f=a'';", "a", 1},
        {"f=!a b';", "AND(!a,!b)", 1},
        {"f=!(a b);", "!AND(a,b)", 1},
        {"f=(a+b)';", "!OR(a,b)", 1},
        {"f=a !b;", "AND(a,!b)", 1},
        /* constants, numbers and keywords as names */
        {"f=CONST0;", "0#0", 1},
        {"f=!CONST1;", "!1#1", 1},
        {"f=0;", "0", 1},
        {"f=CONST0 1;", "AND(0#0,1)", 1},
        {"f=1.5 ;", "1.5 ", 1},
        {"f=-2e3\t+x;", "OR(-2e3\t,x)", 1},
        {"f=gate GATEX Gate;", "AND(AND(gate,GATEX),Gate)", 1},
        {"f=\"a (b)\n#c\" d;", "AND(a (b)\n#c,d)", 1},
        {"f=a-1 _b; # comment\n", "AND(a-1,_b)", 1},
        /* syntax errors */
        {"f=", "syntax error\n", 0},
        {"f=;", "syntax error\n", 0},
        {"", "syntax error\n", 0},
        {"# only a comment\n", "syntax error\n", 0},
        {"f=a+;", "syntax error\n", 0},
        {"f=(a;", "syntax error\n", 0},
        {"f=a);", "syntax error\n", 0},
        {"f=a; g=b;", "syntax error\n", 0},
        {"GATE x 1 f=a;", "syntax error\n", 0},
        /* characters that start no token */
        {"f=a.b;", "bad character\n", 0},
        {"f=1.5;", "bad character\n", 0},
        {"f=\"\"a;", "bad character\n", 0},
        {"f=\"a;", "bad character\n", 0},
        {"f=a&b;", "bad character\n", 0},
    };
    for (const EquationCase& c : cases) {
        genlib_test::ParsedEquation parsed = parse_equation(c.text);
        EXPECT_EQ(parsed.status, c.status) << c.text;
        // The status decides how expected is read: as the tree on success, as the message on
        // failure.
        if (c.status) {
            EXPECT_EQ(structure(parsed.tree), c.expected) << c.text;
            EXPECT_EQ(parsed.name, "f") << c.text;
            EXPECT_EQ(parsed.errors, "") << c.text;
        } else {
            // A failed parse must leave the tree pointer null, so the free below receives null for
            // these cases.
            EXPECT_EQ(parsed.tree, nullptr) << c.text;
            EXPECT_EQ(parsed.errors, c.expected) << c.text;
        }
        gl_free_tree(parsed.tree);
    }
}

TEST(ReadlibTest, EquationMessagesCarryNoPositionAndKeepTheRegisteredFile) {
    // Sets the reader's global position to recognisable values. The equation holds two newlines,
    // so a parse that counted lines in the shared counter would move it away from 7.
    read_register_filename("open.blif");
    read_lineno = 7;
    genlib_test::ParsedEquation parsed = parse_equation("f=\n\n");
    EXPECT_EQ(parsed.errors, "syntax error\n");
    // Stops the test on null, since the string comparison that follows needs a real string.
    ASSERT_NE(read_filename, nullptr);
    EXPECT_STREQ(read_filename, "open.blif");
    EXPECT_EQ(read_lineno, 7);
    // Clears the global file name so that it does not carry over into later tests.
    read_register_filename(nullptr);
}

// Nesting is bounded by the parser stack of 10000 entries: the start state,
// the output name, "=", the parentheses, the name and the closing one.
TEST(ReadlibTest, NestingDeeperThanTheParserStackIsMemoryExhausted) {
    struct NestingCase {
        int depth;
        const char* opener;
        const char* closer;
        int status;
    };
    // With parentheses, depth 9994 needs 3 + 9994 + 2 = 9999 entries and parses, while 9995
    // reaches 10000 and fails. A "!" has no closing token, so it gets one level further: 9995
    // needs 3 + 9995 + 1 = 9999, and 9996 fails.
    const std::vector<NestingCase> cases = {
        {1000, "(", ")", 1},  {9994, "(", ")", 1}, {9995, "(", ")", 0},
        {20000, "(", ")", 0}, {9995, "!", "", 1},  {9996, "!", "", 0},
    };
    for (const NestingCase& c : cases) {
        std::string text = "f=";
        for (int i = 0; i < c.depth; i++)
            text += c.opener;
        text += "a";
        for (int i = 0; i < c.depth; i++)
            text += c.closer;
        text += ";";
        genlib_test::ParsedEquation parsed = parse_equation(text);
        EXPECT_EQ(parsed.status, c.status) << c.depth << c.opener;
        // Parentheses leave no node in the tree. Complements cancel in pairs, so the odd depth
        // 9995 ends as "!a".
        if (c.status)
            EXPECT_EQ(structure(parsed.tree), c.depth % 2 && *c.opener == '!' ? "!a" : "a");
        else
            EXPECT_EQ(parsed.errors, "memory exhausted\n");
        gl_free_tree(parsed.tree);
    }

    /* a library statement starts four entries deeper */
    std::string library =
        "GATE g 1 O=" + std::string(9991, '(') + "a" + std::string(9991, ')') + ";\n";
    // The four extra entries lower the limit: 4 + 3 + 9991 + 2 = 10000, so depth 9991 already
    // fails here although a bare equation manages 9994.
    genlib_test::Conversion conversion = convert_library(library);
    EXPECT_EQ(conversion.status, 0);
    EXPECT_EQ(conversion.errors, "\"t.genlib\", line 1: memory exhausted\n");
    EXPECT_EQ(convert_library(library.substr(1, library.size() - 2)).status, 0);
}

// One library text with the status and the complete message text expected; an empty message goes
// with success.
struct LibraryCase {
    const char* text;
    int status;
    const char* errors;
};

TEST(ReadlibTest, LibraryStatementsAndTheirMessages) {
    const std::vector<LibraryCase> cases = {
        {"", 1, ""},
        {"# comments only\n\n# and blank lines\n", 1, ""},
        {"GATE zero 0 O=CONST0;", 1, ""},
        {"LATCH l 1 Q=D; SEQ Q ANY ASYNCH\n", 1, ""},
        /* a bare equation where gates are expected, seen at its end */
        {"f=a;\n\n", 0, "\"t.genlib\", line 3: syntax error\n"},
        {"f=a; GATE g 1 O=a;\n", 0, "\"t.genlib\", line 1: syntax error\n"},
        /* a REAL must be followed by whitespace */
        {"GATE g 1; O=a;\n", 0, "\"t.genlib\", line 1: syntax error\n"},
        {"GATE g 1 O=a; PIN a INV 1 999 1 0.2 1 0.2;\n", 0, "\"t.genlib\", line 1: syntax error\n"},
        {"GATE g 1 O=a 1.5;\n", 0, "\"t.genlib\", line 1: bad character\n"},
        /* a newline inside a quoted name is counted */
        {"GATE \"a\nb\" 1 O=x; PIN x BOTH 1 1 1 1 1 1\n", 0,
         "\"t.genlib\", line 2: bad pin phase\n"},
        {"GATE g 1 O=x; PIN x 1 1 1 1 1 1 1\n", 0, "\"t.genlib\", line 1: bad pin phase\n"},
        {"LATCH l 1 Q=D;\nSEQ Q ANY rising_edge x", 0,
         "\"t.genlib\", line 2: latch type can only be re/fe/ah/al/as\n"},
        {"LATCH l 1 Q=D;\nSEQ Q ANY 1 ", 0, "\"t.genlib\", line 2: syntax error\n"},
        {"LATCH l 1 Q=D;\nGATE g 1 O=a;", 0, "\"t.genlib\", line 2: syntax error\n"},
        {"GATE g 1 O=a; GATE", 0, "\"t.genlib\", line 1: syntax error\n"},
        {"GATE g 1 O=a; foo", 0, "\"t.genlib\", line 1: syntax error\n"},
        /* converter messages carry the line of the token after the gate */
        {"GATE g 1 O=a*CONST0;\n\n\nGATE h 1 O=b;\n", 0,
         "\"t.genlib\", line 4: 0 and 1 are allowed only at the root of a function\n"},
        {"GATE g 1 O=a;\nPIN b INV 1 1 1 1 1 1\n", 0,
         "\"t.genlib\", line 3: pin (in delay info) not found\n"},
        {"GATE g 1 O=a b; PIN a INV 1 1 1 1 1 1 PIN * INV 1 1 1 1 1 1\n", 0,
         "\"t.genlib\", line 2: improper use of pin wildcard '*'\n"},
        {"LATCH l 1 Q=D E; SEQ Q ANY ASYNCH CONSTRAINT * 1 1 CONSTRAINT D 1 1\n", 0,
         "\"t.genlib\", line 2: improper use of pin wildcard '*'\n"},
        {"LATCH l 1 Q=D; SEQ Q ANY ASYNCH CONSTRAINT E 1 1\n", 0,
         "\"t.genlib\", line 2: constr (in delay info) not found\n"},
        {"LATCH l 1 Q=D; SEQ Q ANY ACTIVE_LOW\n", 0,
         "\"t.genlib\", line 2: no clock delay info found for synchronous latch\n"},
    };
    for (const LibraryCase& c : cases) {
        genlib_test::Conversion conversion = convert_library(c.text);
        EXPECT_EQ(conversion.status, c.status) << c.text;
        EXPECT_EQ(conversion.errors, c.errors) << c.text;
    }
}

// Gates are written out as they are read, so an error does not withdraw earlier output: the stray
// "+" on the fourth line makes the status 0, yet the models of the three gates before it are
// present.
TEST(ReadlibTest, GatesAreConvertedInTheirOrderBeforeALaterError) {
    genlib_test::Conversion conversion =
        convert_library("GATE a 1 O=x;\nGATE b 1 O=!x;\nGATE c 1 O=x y;\n+");
    EXPECT_EQ(conversion.status, 0);
    EXPECT_EQ(conversion.errors, "\"t.genlib\", line 4: syntax error\n");
    EXPECT_NE(conversion.out.find(".model a\n"), std::string::npos);
    EXPECT_NE(conversion.out.find(".model b\n"), std::string::npos);
    EXPECT_NE(conversion.out.find(".model c\n"), std::string::npos);
}

TEST(ReadlibTest, ConvertingAMissingFileFails) {
    // The message for a file that cannot be opened goes to standard error rather than into the
    // error string, so the capture has to start before the call.
    testing::internal::CaptureStderr();
    EXPECT_EQ(gl_convert_genlib_to_blif("/nonexistent/lib.genlib", 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "/nonexistent/lib.genlib: No such file or directory\n");
}

} // namespace
