// The equation reader and writer: precedence and associativity against
// truth tables, the completion of inputs and outputs, the errors with their
// messages, reads from texts and files in turn, the writer's line forms, and
// round trips of generated networks and the shared BLIF circuits.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../command/child_process.h"
#include "../network/network_test_support.h"
#include "../shared_data.h"
#include "../stream_text.h"
#include "command/command.h"
#include "io_test_support.h"

namespace {

namespace fs = std::filesystem;

// Collects in memory what write_eqn sends to a stream. The default of 0 for short_names matters to
// expect_round_trip, which asks io_name for names with the same flag.
std::string eqn_of(network_t* network, int short_names = 0) {
    return stream_text([&](FILE* stream) { write_eqn(stream, network, short_names); });
}

// The outcome of a read: the network (owned by the caller) and the error
// buffer after it.
struct EqnRead {
    // Null after a failed read, so tests assert on it before use and print the errors when the
    // assertion fails.
    network_t* network;
    std::string errors;
};

// Sets up neither the error buffer nor the file name, unlike read_file. The tests that read
// several texts in turn expect the messages of the latest read alone, so read_eqn_string has to
// start from a clean state itself. The messages are copied into the result, so a later read cannot
// change them.
EqnRead read_text(const std::string& text) {
    network_t* network = read_eqn_string(text.c_str());
    return {network, error_string()};
}

// The text read as the file `name`, as the read command does.
EqnRead read_file(const std::string& text, const char* name = "x.eqn") {
    // The text is written by its length and not as a C string, so a zero byte inside it reaches
    // the reader. The rewind is needed because reading starts at the stream's current position.
    FILE* file = tmpfile();
    fwrite(text.data(), 1, text.size(), file);
    rewind(file);
    error_init();
    read_register_filename(name);
    network_t* network = read_eqn(file);
    EqnRead outcome{network, error_string()};
    // Unregisters the name once the messages have been copied, so that it does not stay behind for
    // the next read.
    read_register_filename(nullptr);
    fclose(file);
    return outcome;
}

// The inputs, the outputs and the printed function of every output's
// internal driver.
std::string summary(network_t* network) {
    // An output node's first fanin is its driver. When that driver is a primary input no function
    // line is added, which is why the "INORDER = a; OUTORDER = a;" case expects just the two name
    // lines.
    std::string text = "inputs: " + network_test::names_of(network->pi) +
                       "\noutputs: " + network_test::names_of(network->po) + "\n";
    for (lsHandle_t* item = network->po->first; item; item = item->next) {
        node_t* driver = ((node_t*)item->data)->fanin[0];
        if (driver->type == NODE_INTERNAL)
            text += stream_text([&](FILE* stream) { node_print(stream, driver); });
    }
    return text;
}

// The environment starts once for the whole suite and not for each test, so what the reader keeps
// between calls carries over from test to test. Checks must therefore allow for text that earlier
// reads left on the streams.
class Eqn : public io_test::CaughtStreams {
  protected:
    static void SetUpTestSuite() { quor_test::start_environment(); }
    static void TearDownTestSuite() { quor_test::stop_environment(); }
};

/* ------------------------------------------------------------------------ */
/* Precedence and associativity                                              */
/* ------------------------------------------------------------------------ */

TEST_F(Eqn, OperatorsBindAsSpecified) {
    using F = std::function<bool(bool, bool, bool)>;
    // Exclusive or and equality bind tighter than the product here, unlike in C. "a b ^ c" means a
    // && (b != c): for a=0, b=0, c=1 it is false, while grouping it as (a b) ^ c would make it
    // true. A product may be written with a blank, * or &, and a complement as a leading ! or a
    // trailing quote.
    const std::vector<std::pair<std::string, F>> cases = {
        {"a + b c", [](bool a, bool b, bool c) { return a || (b && c); }},
        {"a b ^ c", [](bool a, bool b, bool c) { return a && (b != c); }},
        {"a ^ b c", [](bool a, bool b, bool c) { return (a != b) && c; }},
        {"a & b'", [](bool a, bool b, bool c) { return a && !b; }},
        {"!a ^ b", [](bool a, bool b, bool c) { return !a != b; }},
        {"!a'", [](bool a, bool b, bool c) { return a; }},
        {"!b'", [](bool a, bool b, bool c) { return b; }},
        {"a == b", [](bool a, bool b, bool c) { return a == b; }},
        {"a != b", [](bool a, bool b, bool c) { return a != b; }},
        {"a ^ b", [](bool a, bool b, bool c) { return a != b; }},
        {"a == b c", [](bool a, bool b, bool c) { return (a == b) && c; }},
        {"a != b == c", [](bool a, bool b, bool c) { return (a != b) == c; }},
        {"a | b * c", [](bool a, bool b, bool c) { return a || (b && c); }},
        {"a * b + !c", [](bool a, bool b, bool c) { return (a && b) || !c; }},
        {"(a + b) c'", [](bool a, bool b, bool c) { return (a || b) && !c; }},
        {"a b' c", [](bool a, bool b, bool c) { return a && !b && c; }},
        {"a !b", [](bool a, bool b, bool c) { return a && !b; }},
        {"!(a + b)''", [](bool a, bool b, bool c) { return !(a || b); }},
        {"!!a ^ !b c", [](bool a, bool b, bool c) { return (a != !b) && c; }},
        {"0 + a 1", [](bool a, bool b, bool c) { return a; }},
        {"1'", [](bool a, bool b, bool c) { return false; }},
    };
    for (const auto& [expression, expected] : cases) {
        SCOPED_TRACE(expression);
        // INORDER names all three inputs even where the expression leaves some out. The lookups
        // below then find a, b and c, and each table has eight rows.
        EqnRead read = read_text("INORDER = a b c; OUTORDER = f;\nf = " + expression + ";\n");
        ASSERT_NE(read.network, nullptr) << read.errors;
        EXPECT_EQ(read.errors, "");
        std::vector<node_t*> inputs;
        for (const char* name : {"a", "b", "c"})
            inputs.push_back(network_find_node(read.network, name));
        std::string table;
        // Input a is the highest bit of the row number and c the lowest, matching the order of
        // `inputs`. For "a + b c", row 3 (b and c set) and rows 4 to 7 (a set) are true, which
        // gives 00011111.
        for (int m = 0; m < 8; m++)
            table += expected(m & 4, m & 2, m & 1) ? '1' : '0';
        EXPECT_EQ(network_test::truth_table(network_find_node(read.network, "f"), inputs), table);
        network_free(read.network);
    }
}

/* ------------------------------------------------------------------------ */
/* Statements and completion                                                 */
/* ------------------------------------------------------------------------ */

TEST_F(Eqn, StatementsAndCompletion) {
    // The two message fields default to empty, so a case that names neither also requires the read
    // to be silent in both places.
    struct Case {
        std::string text;
        std::string summary;
        std::string errors = ""; // the error buffer
        std::string err = "";    // quorerr
    };
    // Without INORDER an undriven name becomes an input; with it, the name becomes a constant 0
    // with a warning. A node that drives nothing becomes an output when OUTORDER is absent: in
    // "INORDER = a b; f = a;" the unused b turns into an output as well, so its input side is
    // renamed IN-b. A bare expression gets an output called SILLY.
    const Case cases[] = {
        {"INORDER = a b c; OUTORDER = f; f = a b' + c;",
         "inputs: a b c\noutputs: f\n     {f} = a b' + c\n"},
        {"a = b;", "inputs: b\noutputs: a\n     {a} = b\n"},
        {"INORDER = b; a = b c;", "inputs: b\noutputs: a\n     {a} = b c\n",
         "Warning: network `unknown', node \"c\" is not driven (zero assumed)\n"},
        {"INORDER = a b; f = a;", "inputs: a IN-b\noutputs: b f\n     {f} = a\n", "",
         "Warning: input and output named \"b\":  renaming input \"IN-b\"\n"},
        {"INORDER = a; OUTORDER = a;", "inputs: IN-a\noutputs: a\n", "",
         "Warning: input and output named \"a\":  renaming input \"IN-a\"\n"},
        {"OUTORDER = a; INORDER = a;", "inputs: IN-a\noutputs: a\n", "",
         "Warning: input and output named \"a\":  renaming input \"IN-a\"\n"},
        {"(= f (& a (| b c)));", "inputs: a b c\noutputs: f\n     {f} = a b + a c\n"},
        {"(& a b)", "inputs: a b\noutputs: SILLY\n     {SILLY} = a b\n"},
        {"(* (! a) (+ b 0) (1) c)", "inputs: a b c\noutputs: SILLY\n     {SILLY} = a' b c\n"},
        {"a", "inputs: a\noutputs: SILLY\n     {SILLY} = a\n"},
        {"\"x y\" = a;", "inputs: a\noutputs: x y\n     {x y} = a\n"},
        {"\"two\nlines\" = \"(a)\";",
         "inputs: (a)\noutputs: two\nlines\n     {two\nlines} = (a)\n"},
        {"OUTORDER = g f; f = a; g = a';",
         "inputs: a\noutputs: g f\n     {g} = a'\n     {f} = a\n"},
        {"f = 01 0x 1a END1 $%,-./:<>[]_~;",
         "inputs: 01 0x 1a END1 $%,-./:<>[]_~\noutputs: f\n     {f} = $%,-./:<>[]_~ 01 0x 1a "
         "END1\n"},
        {";; # a comment\n\tf = a; ;END;", "inputs: a\noutputs: f\n     {f} = a\n"},
        {"", "inputs: \noutputs: \n"},
        {"f = 1; g = 0;", "inputs: \noutputs: f g\n     {f} = -1-\n     {g} = -0-\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Text on quorerr piles up over the cases. The position before the read marks where this
        // case's own text begins, and the substr below drops what came earlier.
        long before = ftell(quorerr);
        EqnRead read = read_text(c.text);
        ASSERT_NE(read.network, nullptr) << read.errors;
        EXPECT_EQ(summary(read.network), c.summary);
        EXPECT_EQ(read.errors, c.errors);
        EXPECT_EQ(err().substr(before), c.err);
        EXPECT_EQ(network_test::invariant_faults(read.network), "");
        network_free(read.network);
    }
}

TEST_F(Eqn, NamesAndUndefinedNodes) {
    /* NAME names the network; a text read is unknown without it */
    EqnRead named = read_text("NAME = adder; f = a;");
    EXPECT_STREQ(network_name(named.network), "adder");
    EqnRead unnamed = read_text("f = a;");
    EXPECT_STREQ(network_name(unnamed.network), "unknown");

    /* a file's network is named after the file; an undefined node of a
       network with inputs is constant 0 */
    EqnRead file = read_file("INORDER = b; a = b c;", "dir/adder.eqn");
    // The network takes just the last part of the path, extension included, while the message
    // quotes the registered path in full.
    EXPECT_STREQ(network_name(file.network), "adder.eqn");
    EXPECT_EQ(node_function(network_find_node(file.network, "c")), FUNC_ZERO);
    EXPECT_EQ(file.errors, "\"dir/adder.eqn\", line 1: Warning: network `adder.eqn', node \"c\" "
                           "is not driven (zero assumed)\n");
    for (network_t* network : {named.network, unnamed.network, file.network})
        network_free(network);
}

/* ------------------------------------------------------------------------ */
/* Errors                                                                    */
/* ------------------------------------------------------------------------ */

std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; i++)
        result += text;
    return result;
}

// For depth 2 this gives "f = ((a));". The parentheses do not change the function, so depth alone
// decides whether the text parses.
std::string nested(int depth) {
    return "f = " + repeated("(", depth) + "a" + repeated(")", depth) + ";";
}

TEST_F(Eqn, ErrorsEndTheReadWithTheirMessage) {
    // Two groups need care when cases are added. The text with a zero byte has its length of 7
    // spelled out, since a plain C string would end at that byte. The deep cases cover both
    // syntaxes, 20000 parentheses in an infix expression and 6000 prefix negations, and both must
    // end with a message instead of running out of stack.
    const std::pair<std::string, std::string> cases[] = {
        {"f = a; f = b;", "Attempt to redefine 'f'\n\n"},
        {"INORDER = a; a = b;", "Attempt to redefine 'a'\n\n"},
        {"INORDER = a a;", "Attempt to redefine 'a'\n\n"},
        {"f = a; INORDER = f;", "Attempt to redefine 'f'\n\n"},
        {"(= f a) f = b;", "syntax error\n"},
        {"(= f a); (= f b);", "Attempt to redefine 'f'\n\n"},
        {"f = a;\r\n", "bad character\n"},
        {"f = a\xff;", "bad character\n"},
        {"f = \xc3\xa9;", "bad character\n"},
        {"\"\" = a;", "bad character\n"},
        {"f = \"a;", "bad character\n"},
        {"f = a ? b;", "bad character\n"},
        {"f = a @ b;", "bad character\n"},
        {"f = {a};", "bad character\n"},
        {"f = a\\b;", "bad character\n"},
        {std::string("f = a\0;", 7), "bad character\n"},
        {"END; x = a;", "syntax error\n"},
        {"END", "syntax error\n"},
        {"f = a", "syntax error\n"},
        {"f = ;", "syntax error\n"},
        {"f = (a;", "syntax error\n"},
        {"f == a;", "syntax error\n"},
        {"INORDER = a + b;", "syntax error\n"},
        {"(& a b) (& a b)", "syntax error\n"},
        {"(& )", "syntax error\n"},
        {"NAME = a b;", "syntax error\n"},
        {nested(20000), "memory exhausted\n"},
        {"(= f " + repeated("(! ", 6000) + "a" + repeated(")", 6000) + ");", "memory exhausted\n"},
    };
    for (const auto& [text, message] : cases) {
        // Shortens the trace, because the nested case alone is about 40000 characters long.
        SCOPED_TRACE(text.substr(0, 40));
        /* the text holds a zero byte: read it as a file */
        EqnRead read = text.find('\0') == std::string::npos ? read_text(text) : read_file(text);
        // A read from a file puts "x.eqn", the line number and ": " in front of the message.
        // Cutting after the first ": " lets this case share the table with the text reads, whose
        // messages have no such prefix.
        if (text.find('\0') != std::string::npos)
            read.errors = read.errors.substr(read.errors.find(": ") + 2);
        EXPECT_EQ(read.network, nullptr);
        EXPECT_EQ(read.errors, message);
        network_free(read.network);
    }

    /* 1000 nested parentheses parse */
    EqnRead deep = read_text(nested(1000));
    ASSERT_NE(deep.network, nullptr) << deep.errors;
    EXPECT_EQ(summary(deep.network), "inputs: a\noutputs: f\n     {f} = a\n");
    network_free(deep.network);
}

TEST_F(Eqn, FileMessagesCarryTheFileAndLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"f = a; f = b;\n", "\"x.eqn\", line 1: Attempt to redefine 'f'\n\n"},
        {"f = a;\n\n# f = c;\ng = b;\nf = c;\nh = d;\n",
         "\"x.eqn\", line 5: Attempt to redefine 'f'\n\n"},
        {"f = a;\n\xff\n", "\"x.eqn\", line 2: bad character\n"},
        {"f = \"a\nb\nc\" \r;", "\"x.eqn\", line 3: bad character\n"},
        {"f = a;\nEND;\n\ng = b;\n", "\"x.eqn\", line 4: syntax error\n"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        EqnRead read = read_file(text);
        EXPECT_EQ(read.network, nullptr);
        EXPECT_EQ(read.errors, message);
    }

    /* a cycle is reported and ends the read */
    EqnRead cycle = read_file("f = g a; g = f b;\n");
    EXPECT_EQ(cycle.network, nullptr);
    // The wording of the cycle message is left open; the read just has to say something.
    EXPECT_NE(cycle.errors, "");
}

TEST_F(Eqn, FailedReadCommandsKeepTheCurrentNetwork) {
    // A writable array, because mkdtemp replaces the six X characters in place.
    char folder_template[] = "/tmp/eqn_test_XXXXXX";
    ASSERT_NE(mkdtemp(folder_template), nullptr);
    const fs::path folder = folder_template;
    const std::pair<const char*, std::string> files[] = {
        {"good.eqn", "f = a b;\n"},  {"redefine.eqn", "f = a; f = b;\n"},
        {"bad.eqn", "f = a ? b;\n"}, {"syntax.eqn", "f = a\n"},
        {"deep.eqn", nested(20000)}, {"cycle.eqn", "a = a;\n"},
    };
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before any command reads it.
    for (const auto& [name, text] : files)
        std::ofstream(folder / name) << text;

    network_t* network = network_alloc();
    ASSERT_EQ(com_execute(&network, ("read_eqn " + (folder / "good.eqn").string()).c_str()), 0);
    // com_execute receives the address of `network` and may put another network there. Remembering
    // the pointer lets each failed command be checked for leaving it alone.
    network_t* current = network;
    for (const auto& [name, text] : files) {
        if (std::string(name) == "good.eqn")
            continue;
        SCOPED_TRACE(name);
        EXPECT_EQ(com_execute(&network, ("read_eqn " + (folder / name).string()).c_str()), 1);
        EXPECT_EQ(network, current);
    }
    // An equal pointer would not show a network that was altered in place, so the contents are
    // compared as well after all the failures.
    EXPECT_EQ(summary(network), "inputs: a b\noutputs: f\n     {f} = a b\n");
    network_free(network);
    fs::remove_all(folder);
}

/* ------------------------------------------------------------------------ */
/* Texts and files                                                           */
/* ------------------------------------------------------------------------ */

TEST_F(Eqn, TextsAreReadLineByLineAndFilesInTurn) {
    /* every line of a text is read once and in order; newlines are counted */
    std::string text;
    // Builds a chain of inverters: n0 = a', n1 = n0' and so on to n299. A line that was skipped
    // would leave a name undriven, and a line read twice would redefine one, so either would show
    // in the result. The trailing # on each line also checks that a comment ends with its line.
    for (int i = 0; i < 300; i++)
        text +=
            "n" + std::to_string(i) + " = " + (i ? "n" + std::to_string(i - 1) : "a") + "'; #\n";
    text += "\"quoted\nacross lines\" = n299;";
    // Registered on purpose before a text read: the check below expects the read to have cleared
    // it.
    read_register_filename("registered.eqn");
    EqnRead long_text = read_text(text);
    EXPECT_EQ(read_filename, nullptr);
    // Counting starts at 1. The 300 generated lines bring it to 301 and the newline inside the
    // quoted output name to 302.
    EXPECT_EQ(read_lineno, 302);
    ASSERT_NE(long_text.network, nullptr) << long_text.errors;
    EXPECT_EQ(network_test::names_of(long_text.network->po), "quoted\nacross lines");
    node_t* a = network_find_node(long_text.network, "a");
    // The signal passes through 300 inversions, an even number, so the output equals a and the
    // table is 01.
    EXPECT_EQ(network_test::truth_table((node_t*)long_text.network->po->first->data, {a}), "01");
    network_free(long_text.network);

    /* failed and successful reads of both kinds in turn */
    const std::string file_text = "INORDER = a b;\nOUTORDER = f;\nf = a b;\n";
    // The order is failed file, good text, failed text, good file, and the second round puts a
    // failed file after a good one. Each good read thus follows a failure of the other kind or the
    // same kind, and would break on input or parser state left over.
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        // The read fails inside an open parenthesis with the bad character behind 20000 blanks, so
        // the reader has to get through a long second line before it stops.
        EqnRead bad_file = read_file("f = a (b\n" + std::string(20000, ' ') + "?");
        EXPECT_EQ(bad_file.errors, "\"x.eqn\", line 2: bad character\n");
        EqnRead good_text = read_text("g = c + d;\n");
        ASSERT_NE(good_text.network, nullptr);
        EXPECT_EQ(summary(good_text.network), "inputs: c d\noutputs: g\n     {g} = c + d\n");
        EqnRead bad_text = read_text("g = c (d\n?");
        EXPECT_EQ(bad_text.errors, "bad character\n");
        EqnRead good_file = read_file(file_text);
        ASSERT_NE(good_file.network, nullptr);
        EXPECT_EQ(summary(good_file.network), "inputs: a b\noutputs: f\n     {f} = a b\n");
        network_free(good_text.network);
        network_free(good_file.network);
    }
}

/* ------------------------------------------------------------------------ */
/* Writing                                                                   */
/* ------------------------------------------------------------------------ */

// Every line of an equation text within 78 columns, unless one name alone
// is longer.
void expect_short_lines(const std::string& text) {
    // The search for a blank starts at index 1 because a continued INORDER line begins with one. A
    // blank further on means the long line had a place to break and should have been broken there.
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.size() > 78) {
            EXPECT_EQ(line.find(' ', 1), std::string::npos) << line;
        }
}

// The network's text read back: the same inputs and outputs in order, and
// each output (under its written name) computing the same function of the
// inputs (matched by written name) on random input values.
void expect_round_trip(network_t* network) {
    // The network stays with the caller. A failed ASSERT returns from this helper alone, so the
    // caller goes on to its own network_free.
    std::string text = eqn_of(network);
    expect_short_lines(text);
    EqnRead read = read_text(text);
    ASSERT_NE(read.network, nullptr) << read.errors;
    network_t* back = read.network;

    // Names come from io_name because the written name is what the text holds and what the network
    // read back uses.
    std::vector<std::string> inputs, outputs;
    for (lsHandle_t* item = network->pi->first; item; item = item->next)
        inputs.push_back(io_name((node_t*)item->data, 0));
    for (lsHandle_t* item = network->po->first; item; item = item->next)
        outputs.push_back(io_name((node_t*)item->data, 0));
    // The counts must agree before the loops below index both networks by the same position.
    ASSERT_EQ(network_num_pi(back), (int)inputs.size());
    ASSERT_EQ(network_num_po(back), (int)outputs.size());
    for (int i = 0; i < (int)inputs.size(); i++)
        EXPECT_EQ(network_get_pi(back, i)->name, inputs[i]);

    // The fixed seed gives the same values on each run, so a mismatch can be repeated. Sixteen
    // rounds are a sample and not a proof for networks with many inputs.
    std::mt19937 random(7);
    for (int round = 0; round < 16; round++) {
        // The maps are keyed by node, and the two networks have separate nodes, so each needs its
        // own map. Inputs at the same position receive the same value.
        std::map<node_t*, int> values, values_back;
        for (int i = 0; i < (int)inputs.size(); i++) {
            int value = (int)(random() & 1);
            values[network_get_pi(network, i)] = value;
            values_back[network_get_pi(back, i)] = value;
        }
        for (int o = 0; o < (int)outputs.size(); o++) {
            node_t* output = network_get_po(network, o);
            node_t* output_back = network_find_node(back, outputs[o].c_str());
            ASSERT_NE(output_back, nullptr) << outputs[o];
            EXPECT_EQ(network_test::node_value(output, values),
                      network_test::node_value(output_back, values_back))
                << outputs[o];
        }
    }
    network_free(back);
}

// A network whose output f is a node with the cover a b' and then c.
network_t* cover_ab_then_c() {
    // Each cube has one character per input in the order a, b, c. "10-" needs a=1 and b=0 and
    // ignores c, and "--1" needs just c. The node is built directly, without a reader, so the
    // order of its cubes is fixed for the tests of the writer.
    network_t* network = network_alloc();
    std::vector<node_t*> inputs;
    for (const char* name : {"a", "b", "c"})
        inputs.push_back(network_test::add_input(network, name));
    network_add_primary_output(network,
                               network_test::add_internal(network, "f", inputs, {"10-", "--1"}));
    return network;
}

TEST_F(Eqn, WrittenLines) {
    struct Case {
        const char* title;
        std::string text; // equations, or BLIF when it starts with ".model"
        std::string expected;
    };
    // With the digit added, two x names cannot share a line: "INORDER = " takes 10 columns and the
    // first name 41, and a blank with the second would reach 93, past 78.
    const std::string x40(40, 'x'), y40(40, 'y');
    // A node that drives one output is written under that output's name. One that drives two keeps
    // its own, and the outputs get lines such as p = m. A name that would read as something else,
    // such as the constant 1 or the keyword END, has to be quoted. Cubes are written last to
    // first.
    const Case cases[] = {
        {"cubes last to first", "", "INORDER = a b c;\nOUTORDER = f;\nf = c + a*!b;\n"},
        {"constants", "OUTORDER = z o; z = 0; o = 1;",
         "INORDER =;\nOUTORDER = z o;\nz = 0;\no = 1;\n"},
        {"a node under the one output it drives, an inner node under its own name",
         "INORDER = a b; OUTORDER = f; n = a b; f = n' + a;",
         "INORDER = a b;\nOUTORDER = f;\nf = !n + a;\nn = a*b;\n"},
        {"outputs driven by an input or by a node that drives two outputs",
         ".model m\n.inputs a b\n.outputs z p q\n.names a z\n1 1\n.names a b m\n01 1\n"
         ".names m p\n1 1\n.names m q\n1 1\n.end\n",
         "INORDER = a b;\nOUTORDER = z p q;\nm = !a*b;\nz = a;\np = m;\nq = m;\n"},
        {"names that are no plain names are quoted",
         "INORDER = \"1\" \"END\" \"x y\" \"(c)\"; OUTORDER = \"f+\"; \"f+\" = \"1\" \"END\" + "
         "\"x y\" \"(c)\";",
         "INORDER = \"1\" \"END\" \"x y\" \"(c)\";\nOUTORDER = \"f+\";\n\"f+\" = \"x y\"*\"(c)\" + "
         "\"1\"*\"END\";\n"},
        {"lines break before column 78",
         "INORDER = " + x40 + "1 " + x40 + "2 " + y40 + "; f = " + x40 + "1 " + x40 + "2 + " + y40 +
             "';",
         "INORDER = " + x40 + "1\n " + x40 + "2\n " + y40 + ";\nOUTORDER = f;\nf = " + x40 +
             "1*\n" + x40 + "2 + \n!" + y40 + ";\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // An empty text selects the network built by hand, a text starting with ".model" goes to
        // the BLIF reader, and anything else is read as equations.
        network_t* network = c.text.empty() ? cover_ab_then_c()
                             : c.text.rfind(".model", 0) == 0
                                 ? io_test::read_blif_text(c.text).network
                                 : read_text(c.text).network;
        ASSERT_NE(network, nullptr);
        EXPECT_EQ(eqn_of(network), c.expected);
        expect_round_trip(network);
        network_free(network);
    }
}

TEST_F(Eqn, SopForms) {
    network_t* network = cover_ab_then_c();
    ASSERT_NE(network, nullptr);
    node_t* f = network_find_node(network, "f");
    node_t* driver = f->fanin[0];
    std::map<int, std::string> lines;
    int results[2];
    for (int form = 0; form < 2; form++)
        lines[form] = stream_text([&](FILE* stream) {
            // write_sop is called directly here, so the line break and the width are set first.
            // Form 0 writes products with * and a leading !, form 1 with blanks and a trailing
            // quote.
            io_fput_params("\n", 78);
            results[form] = write_sop(stream, driver, 0, form);
        });
    EXPECT_EQ(lines[0], "f = c + a*!b;\n");
    EXPECT_EQ(lines[1], "f = c + a b';\n");
    EXPECT_EQ(results[0], 1);
    EXPECT_EQ(results[1], 1);

    /* nodes without a line of their own */
    for (node_t* node : {f, network_find_node(network, "a")}) {
        // Starts at a value that is neither result, so the 0 checked below must come from the
        // call.
        int result = -1;
        EXPECT_EQ(stream_text([&](FILE* stream) { result = write_sop(stream, node, 0, 1); }), "");
        EXPECT_EQ(result, 0);
    }
    network_free(network);
}

/* ------------------------------------------------------------------------ */
/* Round trips                                                               */
/* ------------------------------------------------------------------------ */

TEST_F(Eqn, GeneratedNetworksReadBackTheSame) {
    for (unsigned seed = 1; seed <= 4; seed++) {
        // Failures are raised inside the shared helper, so the trace is what tells which seed
        // produced them.
        SCOPED_TRACE(seed);
        network_t* network = io_test::read_blif_text(io_test::generated_blif(400, seed)).network;
        ASSERT_NE(network, nullptr);
        expect_round_trip(network);
        network_free(network);
    }
}

TEST_F(Eqn, EverySharedCircuitReadsBackTheSame) {
    const fs::path folder = BLIF_DATA_DIR;
    std::vector<fs::path> files = io_test::blif_files(folder);
    // Stops before the loop, since a loop over no files would compare nothing and look like a
    // pass.
    if (files.empty())
        SHARED_DATA_MISSING() << "no " << folder;
    for (const fs::path& path : files) {
        io_test::ReadOutcome outcome = io_test::read_blif_text(io_test::file_text(path));
        SCOPED_TRACE(path.filename().string());
        ASSERT_NE(outcome.network, nullptr);
        // The comparison is with the network read from BLIF, not with the file's text. For a
        // circuit with latches the primary inputs and outputs include the latch ends, so the logic
        // between latches is compared too.
        expect_round_trip(outcome.network);
        network_free(outcome.network);
    }
}

} // namespace
