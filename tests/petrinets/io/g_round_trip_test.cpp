// Round trips of STGs through the .g writer and reader: nets whose
// implicit places are named by their two transitions come back with the
// same LoLA texts; other implicit places come back renamed, in another
// place order, and the net read back then keeps its text.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "petrinets/io/pn_stg_io.h"
#include "petrinets/io/pn_stg_write.h"
#include "stg_test_net.h"
#include "zorvel/lola_writer.h"

namespace {

using namespace PetriNets;
using stg_test::make_stg;

constexpr auto IN = STGsignal::INPUT;
constexpr auto OUT = STGsignal::OUTPUT;
constexpr auto INTERNAL = STGsignal::INTERNAL;
constexpr auto DUMMY = STGsignal::DUMMY;

std::string g_text(const STGNet& net) {
    std::ostringstream out;
    EXPECT_TRUE(writeSTG(net, out));
    return out.str();
}

std::string lola_text(const STGNet& net, bool use_numbers) {
    std::ostringstream out;
    write_lola(net, out, 0, use_numbers, true);
    return out.str();
}

// Reads .g text; `messages` gets what the reader reported.
std::unique_ptr<STGNet> read_g(const std::string& text, std::string& messages) {
    std::istringstream in(text);
    testing::internal::CaptureStderr();
    std::unique_ptr<STGNet> net = readSTG(in, "written.g");
    messages = testing::internal::GetCapturedStderr();
    return net;
}

std::unique_ptr<STGNet> read_g(const std::string& text) {
    std::string messages;
    std::unique_ptr<STGNet> net = read_g(text, messages);
    EXPECT_EQ(messages, "");
    return net;
}

// "a 0 | b 1": signals with their types, then transitions with their signs;
// LoLA shows neither.
std::string labels(const STGNet& net) {
    std::string text;
    for (const STGsignal* signal : net.signals)
        text += signal->name + " " + std::to_string(signal->type) + " | ";
    for (const STGtransition* transition : net.transitions)
        text += transition->name + " " + transition->label.signal->name + " " +
                "+-~"[transition->label.sign] + " | ";
    return text;
}

TEST(GRoundTrip, ImplicitPlacesNamedByTheirTransitionsReadBackTheSame) {
    const struct {
        const char* what;
        std::function<std::unique_ptr<STGNet>()> net;
    } cases[] = {
        {"a handshake read from .g text: every signal type, a choice, a merge, a sink place "
         "and a marked implicit place",
         [] {
             return read_g(".inputs req\n.outputs ack\n.internal x\n.dummy tau\n.graph\n"
                           "req+ ack+\nack+ x~ s\nx~ tau\ntau req-\nreq- p1\np1 ack- ack-/1\n"
                           "ack- q\nack-/1 q\nq req+\n.marking { <tau,req-> }\n.end\n");
         }},
        {"implicit places with one and two tokens beside a place with three",
         [] {
             return read_g(".outputs a b\n.graph\na+ b+\nb+ a-\na- b-\nb- a+\nm a+ b-\n"
                           ".marking { <a+,b+> <b+,a->=2 m=3 }\n.end\n");
         }},
        {"built in code: implicit places named <t,u>, a toggle and an instance number",
         [] {
             return std::make_unique<STGNet>(make_stg(
                 {{{"a", IN}, {"b", OUT}, {"c", INTERNAL}, {"d", DUMMY}},
                  {{"<a+,b-/1>", 1}, {"<b-/1,c~>"}, {"<c~,d>"}, {"<d,a+>"}, {"p9", 2}},
                  {{"a+", "a", '+'}, {"b-/1", "b", '-'}, {"c~", "c", '~'}, {"d", "d", '~'}},
                  {{"a+", "<a+,b-/1>"},
                   {"<a+,b-/1>", "b-/1"},
                   {"b-/1", "<b-/1,c~>"},
                   {"<b-/1,c~>", "c~"},
                   {"c~", "<c~,d>"},
                   {"<c~,d>", "d"},
                   {"d", "<d,a+>"},
                   {"<d,a+>", "a+"},
                   {"p9", "a+"},
                   {"p9", "d"}}}));
         }},
        {"no signals and no nodes", [] { return std::make_unique<STGNet>(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<STGNet> net = c.net();
        ASSERT_NE(net, nullptr);
        const std::string written = g_text(*net);
        std::unique_ptr<STGNet> back = read_g(written);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(lola_text(*back, true), lola_text(*net, true));
        EXPECT_EQ(lola_text(*back, false), lola_text(*net, false));
        EXPECT_EQ(labels(*back), labels(*net));
        EXPECT_EQ(g_text(*back), written);
    }
}

TEST(GRoundTrip, OtherImplicitPlaceNamesAreReplaced) {
    /* q lies between a+ and b+, r between b+ and a+; z has two inputs */
    STGNet net =
        make_stg({{{"a", OUT}, {"b", OUT}},
                  {{"q", 1}, {"r"}, {"z"}},
                  {{"a+", "a", '+'}, {"b+", "b", '+'}},
                  {{"a+", "q"}, {"q", "b+"}, {"b+", "r"}, {"r", "a+"}, {"a+", "z"}, {"b+", "z"}}});
    const std::string written = g_text(net);
    EXPECT_EQ(written, "\n.outputs a b\n\n.graph\na+ b+ z\nb+ a+ z\n\n.marking { <a+,b+> }\n"
                       ".end\n");
    std::unique_ptr<STGNet> back = read_g(written);
    ASSERT_NE(back, nullptr);

    /* q, r, z come back as z, <a+,b+>, <b+,a+>: names and numbers change */
    std::string places;
    for (const STGplace* place : back->places)
        places += place->name + " ";
    EXPECT_EQ(places, "z <a+,b+> <b+,a+> ");
    EXPECT_NE(lola_text(*back, false), lola_text(net, false));
    EXPECT_NE(lola_text(*back, true), lola_text(net, true));
    EXPECT_EQ(labels(*back), labels(net));

    /* z now comes first in the postsets; from then on the text is stable */
    const std::string rewritten = g_text(*back);
    EXPECT_EQ(rewritten, "\n.outputs a b\n\n.graph\na+ z b+\nb+ z a+\n\n.marking { <a+,b+> }\n"
                         ".end\n");
    std::unique_ptr<STGNet> again = read_g(rewritten);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(g_text(*again), rewritten);
    EXPECT_EQ(lola_text(*again, true), lola_text(*back, true));
    EXPECT_EQ(lola_text(*again, false), lola_text(*back, false));
}

} // namespace
