// The .g text: the tokeniser, the reports with their caret lines, the
// reader's errors and warnings, guards, markings and the writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../environment_once.h"
#include "../stream_text.h"
#include "astg/astg.h"
#include "astg_test_support.h"
#include "network/network.h"
#include "node/node.h"

namespace {

const bool started = quor_test::start_environment_once();

using astg_test::graph_from_text;
using astg_test::stdout_of;

// The graph read from a text (null after an error), and what the reader
// printed.
struct ReadResult {
    astg_graph_t* graph = nullptr;
    std::string out;
};

ReadResult read_text(const std::string& text) {
    ReadResult result;
    result.out = stdout_of([&] { result.graph = graph_from_text(text); });
    return result;
}

std::string written(astg_graph_t* graph, int compact = 1) {
    return stream_text([&](FILE* file) { astg_write(graph, compact, file); });
}

// Every token of a string, up to the end of input.
std::vector<std::string> tokens_of(const char* text) {
    io_t stream;
    io_open(&stream, nullptr, text);
    std::vector<std::string> tokens;
    while (io_token(&stream) != -1)
        tokens.push_back(stream.token);
    io_close(&stream);
    return tokens;
}

TEST(AstgTokens, WordsBracketsAndStopCharacters) {
    using T = std::vector<std::string>;
    EXPECT_EQ(tokens_of("a+ b-/2\tc"), (T{"a+", "b-/2", "c"}));
    // A bracketed or quoted stretch is one token, blanks included, and nested brackets are
    // counted, so the first ) does not end it.
    EXPECT_EQ(tokens_of("(x (y) z) \"q, r\" w"), (T{"(x (y) z)", "\"q, r\"", "w"}));
    // Inside brackets the comment #c is replaced by one blank and the newline stays, hence the two
    // blanks after a.
    EXPECT_EQ(tokens_of("(a #c\n b)x"), (T{"(a  \n b)", "x"}));
    // The characters , > and } stand alone as tokens. ) and ? end the word before them but start a
    // new one, hence )e and ?g.
    EXPECT_EQ(tokens_of("b,c>d)e}f?g"), (T{"b", ",", "c", ">", "d", ")e", "}", "f", "?g"}));
    EXPECT_EQ(tokens_of("{<a+,b->}"), (T{"{", "<", "a+", ",", "b-", ">", "}"}));
    EXPECT_EQ(tokens_of("x # comment\ny"), (T{"x", "\n", "y"}));
    EXPECT_EQ(tokens_of("a\001b"), (T{"a\001b"}));
    // The byte \001 stands alone at the start of a word; within one, as above, it is an ordinary
    // character.
    EXPECT_EQ(tokens_of("\001b"), (T{"\001", "b"}));
}

TEST(AstgTokens, LongTokensAreCutWithOneWarning) {
    std::string text(200, 'p');
    std::vector<std::string> tokens;
    std::string out = stdout_of([&] { tokens = tokens_of((text + " q").c_str()); });
    EXPECT_EQ(out, "Warning: token truncated.\n");
    ASSERT_EQ(tokens.size(), 2u);
    // 179 of the 200 characters are kept and the rest is dropped, not passed on as a token of its
    // own: the next one is q.
    EXPECT_EQ(tokens[0], std::string(179, 'p'));
    EXPECT_EQ(tokens[1], "q");
}

// The report of an error after reading `reads` tokens of a string.
std::string report_after(const char* text, int reads) {
    io_t stream;
    io_open(&stream, nullptr, text);
    std::string out = stdout_of([&] {
        for (int i = 0; i < reads; i++)
            io_token(&stream);
        io_error(&stream, "bad");
        // Only the first error of a stream prints. From then on the stream acts as ended: io_token
        // gives -1, and io_close reports the failure with -1.
        io_error(&stream, "never shown");
    });
    EXPECT_EQ(io_token(&stream), -1);
    EXPECT_EQ(io_close(&stream), -1);
    return out;
}

TEST(AstgReports, ShowTheLineAndCaretsUnderTheToken) {
    // Carets are counted in the raw characters of the token and end where its printed form ends.
    // The prefix takes 6 columns and ab\t prints as 4, so cd sits after 10 blanks. Below, a\001b
    // is 3 characters printed as 6, so 3 carets follow 9 blanks.
    EXPECT_EQ(report_after("ab\tcd ef", 2), "\nError: bad\n\n   0: ab\\tcd ef\n          ^^\n");
    EXPECT_EQ(report_after("a\001b", 1), "\nError: bad\n\n   0: a\\001b\n         ^^^\n");
    io_t stream;
    io_open(&stream, nullptr, "x");
    std::string warning = stdout_of([&] { io_token(&stream), io_warn(&stream, "careful"); });
    EXPECT_EQ(warning, "\nWarning: careful\n\n   0: x\n      ^\n");
    io_close(&stream);
}

TEST(AstgReports, TheEndOfAFileAndTokensOfEarlierLines) {
    /* the end of input shows as <EOF> */
    ReadResult eof = read_text(".inputs a\n.graph\np1 a+");
    EXPECT_EQ(eof.graph, nullptr);
    EXPECT_EQ(eof.out, "\nError: unexpected end-of-file\n\n   3: <EOF>\n         ^^\n");

    /* a bracketed token that began on an earlier line: no leading blanks */
    ReadResult early = read_text(".inputs a\n.graph\np1 (1,    \nx) a+\n.end\n");
    EXPECT_EQ(early.out, "\nError: bad y coordinate\n\n   4: x) a+\n^^^^^^^^^^\n") << early.out;
}

TEST(AstgRead, ErrorsEndTheReadingAndLeaveNoGraph) {
    const struct {
        const char* line;
        const char* message;
    } rows[] = {
        {".model\n", "no model name specified"},
        {".model a b\n", "expecting 'end of line' here"},
        {".graph x\n", "expecting 'end of line' here"},
        {".foo\n", "unrecognized keyword"},
        {"foo\n", "what is this supposed to be?"},
        {".inputs 1a\n", "invalid signal name"},
        {".inputs a-b\n", "invalid signal name"},
        {".graph\np1 x+\n", "no such signal"},
        {".graph\n+a\n", "bad vertex description"},
        {".graph\na+ 1.x\n", "invalid transition delay value"},
        {".graph\na+ _p\n", "bad fanout place"},
        {".graph\np1 (x,1)\n", "bad x coordinate"},
        {".graph\np1 (1,x)\n", "bad y coordinate"},
        {".graph\np1 (1 1)\n", "expecting ',' here"},
        {".graph\np1 (1,1\n", "expecting ')' here"},
        {".graph\np1 a+ (1,x)\n", "bad coordinate"},
        {".graph\np1 a+ (1,2\n", "expecting ')' here"},
        {".graph\np1 a+/1x\n", "unrecognizable copy number"},
        {".marking p1\n", "expecting '{' here"},
        {".marking {zz}\n", "no place with this name"},
        {".marking {<a+ b->}\n", "expecting ',' here"},
        {".marking {<a+,b-}\n", "expecting '>' here"},
        {".marking {<x+,a+>}\n", "no such transition"},
        {".marking {<a+,b+>}\n", "couldn't find this edge"},
        {".marking {p1\np2}\n", "no place with this name"},
        {".graph\np1 a+\n", "unexpected end-of-file"},
        {".graph\np1 a+ ?zz\n", "invalid signals used in guard"},
        {".graph\np1 a+ ?(a +\n", "unrecognizable guard"},
    };
    const std::string head = ".inputs a\n.outputs b\n";
    const std::string tail = ".graph\np1 a+\na+ b-\nb- p1\nb+ a-\na- b+\n.end\n";
    for (const auto& row : rows) {
        // A marking row needs a whole graph before it, so the last 5 characters of tail, ".end\n",
        // are cut off and the row takes their place. The other rows get an .end, except the
        // end-of-file row, whose error is the lack of it.
        std::string text = head + row.line;
        if (std::string(row.line).rfind(".marking", 0) == 0)
            text = head + tail.substr(0, tail.size() - 5) + row.line;
        else if (std::string(row.message) != "unexpected end-of-file")
            text += ".end\n";
        ReadResult result = read_text(text);
        EXPECT_EQ(result.graph, nullptr) << row.line;
        // A position of 0 means that the report opens the output. The search from 1 would find a
        // second report, and there must be none, because reading stops at the first error.
        EXPECT_EQ(result.out.find("\nError: " + std::string(row.message) + "\n"), 0u)
            << row.line << result.out;
        EXPECT_EQ(result.out.find("\nError:", 1), std::string::npos) << row.line;
        astg_delete(result.graph);
    }
}

TEST(AstgRead, GuardsNameInvalidSignals) {
    ReadResult result = read_text(".inputs a\n.graph\np1 a+ ?(a+zz+yy)\n.end\n");
    EXPECT_EQ(result.graph, nullptr);
    size_t report = result.out.find("\n     Signal \"zz\"\n     Signal \"yy\"\n");
    EXPECT_NE(report, std::string::npos) << result.out;
}

TEST(AstgRead, WarningsDoNotStopTheReading) {
    ReadResult repeated = read_text(
        ".inputs a\n.outputs b\n.inputs a\n.outputs a\n.graph\np1 a+ a+\na+ p2 p2\np2 b+\n.end\n");
    ASSERT_NE(repeated.graph, nullptr);
    // Declaring a again, even as an output, prints nothing, and its first type stays. Repeated
    // arcs are reported and dropped, which leaves p1 to a+, a+ to p2 and p2 to b+, 3 arcs.
    EXPECT_EQ(repeated.out,
              "\nWarning: Repeated edge to this transition is ignored.\n\n   6: p1 a+ a+\n"
              "            ^^\n"
              "\nWarning: Repeated edge to this place is ignored.\n\n   7: a+ p2 p2\n"
              "            ^^\n"
              "warning: 'b+' has no out edges\n");
    EXPECT_EQ(repeated.graph->n_arc, 3);
    EXPECT_EQ(astg_signal_type(astg_find_named_signal(repeated.graph, "a")), ASTG_INPUT_SIG);
    astg_delete(repeated.graph);

    ReadResult open_end = read_text(".outputs b\n.graph\nb+ b-\nb- p9\n.end\n");
    // p9 has no arc out and draws no warning: the missing ends reported here are those of
    // transitions.
    EXPECT_EQ(open_end.out, "warning: 'b+' has no in edges\n");
    astg_delete(open_end.graph);
}

TEST(AstgRead, LongLinesArriveInPieces) {
    std::string place(150, 'p');
    std::string line = place + " a+ a-";
    line += std::string(200 - line.size(), ' ');
    ReadResult result = read_text(".inputs a\n.graph\n" + line + "\nfoo x+\n.end\n");
    EXPECT_EQ(result.graph, nullptr);
    EXPECT_NE(result.out.find("\n   5: foo x+\n"), std::string::npos) << result.out;
}

TEST(AstgRead, MarkingsCountTokensAndChangeTheGraph) {
    ReadResult result = read_text(
        ".inputs a\n.outputs b\n.graph\np1 a+\na+ b+\nb+ p1\n.marking {p1=2 <a+,b+>}\n.end\n");
    ASSERT_NE(result.graph, nullptr);
    astg_graph_t* g = result.graph;
    EXPECT_EQ(astg_find_place(g, "p1", 0)->tokens, 2);
    EXPECT_EQ(g->has_marking, 1);
    EXPECT_EQ(g->saved_change_count, g->change_count);
    // The compact form writes an implied place as its pair. The full form writes a name,
    // generating pin0 for it, and that name stays, which is why the place can be found as pin0
    // further down.
    EXPECT_EQ(written(g).substr(written(g).find(".marking")), ".marking {p1=2 <a+,b+>}\n.end\n");
    EXPECT_EQ(written(g, 0).substr(written(g, 0).find(".marking")), ".marking {p1=2 pin0}\n.end\n");

    /* a marking text over a string, pairs with counts too */
    io_t stream;
    // A count in a marking replaces the tokens: the place held 1 and then holds 3, not 4.
    io_open(&stream, nullptr, "{<a+,b+>=3}");
    int before = g->change_count;
    astg_read_marking(&stream, g);
    EXPECT_EQ(io_close(&stream), 0);
    EXPECT_EQ(g->change_count, before + 1);
    EXPECT_EQ(astg_find_place(g, "pin0", 0)->tokens, 3);
    for (astg_vertex_t* v = g->first_vertex; v; v = v->next)
        v->tokens = 0;
    EXPECT_EQ(stream_text([&](FILE* file) { astg_write_marking(g, file); }), "{ }\n");
    g->has_marking = 0;
    EXPECT_EQ(written(g).find(".marking"), std::string::npos);
    astg_delete(g);
}

TEST(AstgGuards, CompileIntoTheGuardsNetworkAndSurviveCopies) {
    ReadResult result = read_text(".inputs a b\n.graph\np1 a+ ?b\na+ p1\n.end\n");
    ASSERT_NE(result.graph, nullptr) << result.out;
    astg_graph_t* g = result.graph;
    astg_edge_t* guarded = astg_find_place(g, "p1", 0)->out_arcs;
    ASSERT_NE(guarded->guard_node, nullptr);
    // The node name joins guard_, the place and the alpha name of the transition, in which + is
    // spelled _plus.
    EXPECT_STREQ(node_long_name(guarded->guard_node), "guard_p1_a_plus");
    EXPECT_EQ(astg_guard_node(g, guarded), guarded->guard_node);
    EXPECT_EQ(guarded->guard_number, 1);

    astg_graph_t* copy = astg_duplicate(g, nullptr);
    astg_edge_t* copied = astg_find_place(copy, "p1", 0)->out_arcs;
    ASSERT_NE(copied->guard_node, nullptr);
    // The copied guard lies in the copy's own network, so the two graphs do not share a guard
    // node.
    EXPECT_EQ(node_network(copied->guard_node), copy->guards);
    EXPECT_STREQ(node_long_name(copied->guard_node), "guard_p1_a_plus");
    astg_delete(copy);
    astg_delete(g);
}

} // namespace
