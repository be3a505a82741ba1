// The .mp reader on texts in memory: the merged process of both kinds, the
// original net rebuilt from the events, names and refused files.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "petrinets/io/pn_mp_reader.h"

namespace {

using namespace PetriNets;

// Feeds short .mp texts to readMP through string streams and checks the process it returns, or the
// null result for a refused text, along with what reaches standard error. read_text performs one
// read and hands back both results. describe then flattens the process and its original net into
// one string, so the STGMP and LLMP readers can be held to the same expected text. The warning
// below comes out even when the read fails, so the error cases expect it in front of the error
// line.
const std::string deprecation =
    "\nWarning: the legacy *.mp format is deprecated, as it does not store sufficient "
    "information for some applications and may result in errorneous output; you are STRONGLY "
    "ADVISED to switch to the new PNML-based format\n";

// Keeps the order of the array, so a comparison also fails when only the order of a preset or
// postset differs. An empty array gives "[ ]", and one holding c1 and c0 gives "[ c1 c0 ]".
template <class Array> std::string names_of(const Array& nodes) {
    std::string text = "[";
    for (const auto* node : nodes)
        text += " " + node->get_name();
    return text + " ]";
}

// Everything the reader builds, by names and values, in vector order.
template <class MP> std::string describe(const MP& process) {
    std::ostringstream out;
    for (const auto* c : process.places)
        out << c->get_name() << " " << c->original->name << " depth " << c->occurrence_depth
            << " tokens " << c->tokens << " " << names_of(c->preset) << names_of(c->postset)
            << "\n";
    for (const auto* e : process.transitions)
        out << e->get_name() << " " << e->original->name << (e->cut_off ? " cut-off " : " ")
            << names_of(e->preset) << names_of(e->postset) << "\n";
    for (std::size_t i = 0; i < process.original_net.places.size(); ++i) {
        const auto* p = process.original_net.places[i];
        // A node's number has to be its position in the vector. EXPECT is used since ASSERT works
        // only in functions returning void; after a mismatch the text is still completed.
        EXPECT_EQ(p->number, i);
        out << p->name << " tokens " << p->tokens << " " << names_of(p->preset)
            << names_of(p->postset) << "\n";
    }
    for (std::size_t i = 0; i < process.original_net.transitions.size(); ++i) {
        const auto* t = process.original_net.transitions[i];
        EXPECT_EQ(t->number, i);
        out << t->name << " " << names_of(t->preset) << names_of(t->postset) << "\n";
    }
    return out.str();
}

// MP appears in no parameter, so callers must name it. The old content of messages is replaced,
// and the returned pointer is null when the text is refused.
template <class MP> std::unique_ptr<MP> read_text(const std::string& text, std::string& messages) {
    std::istringstream in(text);
    // GoogleTest allows one capture of standard error at a time, so it is opened just before the
    // read and closed before returning, which lets a test call this repeatedly.
    testing::internal::CaptureStderr();
    std::unique_ptr<MP> process = readMP<MP>(in, "f.mp");
    messages = testing::internal::GetCapturedStderr();
    return process;
}

// Conditions c0 and c5 mark pa twice; e0 lists its preset out of order; ta
// has the events e0 and e2, tb the events e1 (no postset) and e3; tc none.
const char sample[] = "6 4 3 3\n"
                      "1 1 1\n"
                      "3 1 1\n"
                      "2 1 0\n"
                      "1 2 0\n"
                      "2 2 0\n"
                      "1 1 1\n"
                      "1 0 2 1 1 0 2\n"
                      "2 1 1 0 2\n"
                      "1 0 1 1 2 3\n"
                      "2 0 1 1 4 0\n"
                      "2\n"
                      "pa\n"
                      "pb\n"
                      "pc\n"
                      "ta\n"
                      "tb\n"
                      "tc\n";

// Condition lines count places from 1, event lines count conditions from 0: "3 1 1" is c1 on pc,
// and "1 0 2 1 1 0 2" is e0 of ta with two preset entries, c1 and c0, and one postset entry, c2.
// pa gets 2 tokens, one each from c0 and c5. The arcs of ta match e0 rather than e2, and pa
// precedes pc although e0 names c1 first. Those of tb match e1, so e3 leading to c0 gives pa no
// preset.
const char sample_description[] = "c0 pa depth 1 tokens 1 [ e3 ][ e0 ]\n"
                                  "c1 pc depth 1 tokens 1 [ ][ e0 ]\n"
                                  "c2 pb depth 1 tokens 0 [ e0 ][ e1 e2 ]\n"
                                  "c3 pa depth 2 tokens 0 [ e2 ][ ]\n"
                                  "c4 pb depth 2 tokens 0 [ ][ e3 ]\n"
                                  "c5 pa depth 1 tokens 1 [ ][ ]\n"
                                  "e0 ta [ c1 c0 ][ c2 ]\n"
                                  "e1 tb cut-off [ c2 ][ ]\n"
                                  "e2 ta [ c2 ][ c3 ]\n"
                                  "e3 tb [ c4 ][ c0 ]\n"
                                  "pa tokens 2 [ ][ ta ]\n"
                                  "pb tokens 0 [ ta ][ tb ]\n"
                                  "pc tokens 1 [ ][ ta ]\n"
                                  "ta [ pa pc ][ pb ]\n"
                                  "tb [ pb ][ ]\n"
                                  "tc [ ][ ]\n";

TEST(MPReader, MergedProcessOfAnSTG) {
    std::string messages;
    auto process = read_text<STGMP>(sample, messages);
    // Stops the test on a null process, which the lines below would dereference.
    ASSERT_TRUE(process);
    EXPECT_EQ(messages, deprecation);
    EXPECT_EQ(describe(*process), sample_description);
    /* positions are numbers; original transitions carry no signal */
    for (std::size_t i = 0; i < process->places.size(); ++i)
        EXPECT_EQ(process->places[i]->number, i);
    for (std::size_t i = 0; i < process->transitions.size(); ++i)
        EXPECT_EQ(process->transitions[i]->number, i);
    for (const STGtransition* t : process->original_net.transitions) {
        EXPECT_EQ(t->label.signal, nullptr);
        EXPECT_EQ(t->label.sign, SIGN_TOGGLE);
    }
    EXPECT_TRUE(process->original_net.signals.empty());
}

TEST(MPReader, LowLevelMergedProcess) {
    std::string messages;
    auto process = read_text<LLMP>(sample, messages);
    ASSERT_TRUE(process);
    EXPECT_EQ(messages, deprecation);
    EXPECT_EQ(describe(*process), sample_description);

    auto refused = read_text<LLMP>("1 0 1 0\n1 2 1\n", messages);
    EXPECT_FALSE(refused);
    EXPECT_EQ(messages, deprecation + "\nError: syntax error (file f.mp, line 3)\n");
}

// Each text has no conditions or events, one place and one transition, so the two names are all
// that varies. The text with the zero character needs the explicit length 15, since a plain
// literal would be cut at that character; it also shows that the last name may lack a line end.
TEST(MPReader, NamesAreTakenAsTheyStand) {
    const struct {
        const char* title;
        std::string text;
        std::string place, transition;
    } cases[] = {
        {"CR LF keeps the CR", "0 0 1 1\r\n3\r\npa\r\nt\r\n", "pa\r", "t\r"},
        {"blanks belong to the name", "0 0 1 1\n3\n p \n\t\n", " p ", "\t"},
        {"a zero character ends the name", std::string("0 0 1 1\n3\na\0b\nt", 15), "a", "t"},
        {"empty name line", "0 0 1 1\n0\n\n\n", "", ""},
    };
    for (const auto& c : cases) {
        std::string messages;
        auto process = read_text<STGMP>(c.text, messages);
        ASSERT_TRUE(process) << c.title << messages;
        EXPECT_EQ(process->original_net.places.at(0)->name, c.place) << c.title;
        EXPECT_EQ(process->original_net.transitions.at(0)->name, c.transition) << c.title;
    }
}

// Both conditions belong to p, and their counts add up beyond 32 bits. The sum must stay at
// 4294967295; plain unsigned addition would wrap to 4294967294.
TEST(MPReader, TokensOfOnePlaceStopAtTheLargestCount) {
    std::string messages;
    auto process = read_text<STGMP>("2 0 1 0\n1 1 4294967295\n1 1 4294967295\n1\np\n", messages);
    ASSERT_TRUE(process);
    EXPECT_EQ(process->original_net.places[0]->tokens, UINT32_MAX);
}

TEST(MPReader, FailedStreamIsASyntaxError) {
    std::istringstream in("0 0 0 0\n0\n");
    in.setstate(std::ios::failbit);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(readMP<STGMP>(in, "f.mp"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              deprecation + "\nError: syntax error (file f.mp, line 1)\n");
}

// Both functions return the bare text. The "Error: " and "Warning: " prefixes and the line breaks
// seen in the other tests are not part of it.
TEST(MPReader, MessageTexts) {
    EXPECT_EQ(syntax_error("dir/x.mp", 12), "syntax error (file dir/x.mp, line 12)");
    EXPECT_EQ(legacy_format("*.mci"),
              "the legacy *.mci format is deprecated, as it does not store sufficient "
              "information for some applications and may result in errorneous output; you are "
              "STRONGLY ADVISED to switch to the new PNML-based format");
}

} // namespace
