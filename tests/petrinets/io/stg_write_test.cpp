// The .g writer: the text of small STGs (declarations, graph lines,
// implicit places, .mci prefixes, marking) and its result on failing streams.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "petrinets/io/pn_stg_write.h"
#include "stg_test_net.h"

namespace {

using namespace PetriNets;
using stg_test::make_stg;
using stg_test::StgSpec;

// Builds small STGs from tables with make_stg, writes them with writeSTG and compares the complete
// output, so spacing, line order and blank lines all count. A second test checks that the writer
// returns false both for a stream that has already failed and for one that fails only when its
// buffer is flushed.
constexpr auto INPUT = STGsignal::INPUT;
constexpr auto OUTPUT = STGsignal::OUTPUT;
constexpr auto INTERNAL = STGsignal::INTERNAL;
constexpr auto DUMMY = STGsignal::DUMMY;

// One net and the exact text expected for it; what only labels a failure.
struct GCase {
    const char* what;
    // Signals, places, transitions and arcs, in that order. A transition must name a signal from
    // the first list, or the lookup in make_stg throws.
    StgSpec net;
    const char* text;
};

// A place with one input and one output transition is folded into an arc: q between a+ and b+
// becomes "a+ b+", and its tokens appear as <a+,b+>, with "=2" appended for two. Other places keep
// their names, such as p, which has no input transition. Place lines come before transition lines,
// and a signal type without signals gets no declaration line.
TEST(WriteStg, WritesDeclarationsGraphAndMarking) {
    const GCase cases[] = {
        {"a marked place before a+ and an implicit place between a+ and b+",
         {{{"a", INPUT}, {"b", OUTPUT}},
          {{"p", 1}, {"q"}},
          {{"a+", "a", '+'}, {"b+", "b", '+'}},
          {{"p", "a+"}, {"a+", "q"}, {"q", "b+"}}},
         "\n.inputs a\n.outputs b\n\n.graph\np a+\na+ b+\n\n.marking { p }\n.end\n"},
        {"every signal type in the order of the signal vector, nothing else",
         {{{"x", INPUT}, {"e", DUMMY}, {"a", INPUT}, {"i", INTERNAL}, {"b", OUTPUT}, {"d", DUMMY}},
          {},
          {},
          {}},
         "\n.inputs a x\n.outputs b\n.internal i\n.dummy d e\n\n.graph\n\n.marking { }\n.end\n"},
        {"an empty net", {}, "\n\n.graph\n\n.marking { }\n.end\n"},
        {"implicit places marked with one and two tokens, a place with three",
         {{{"a", OUTPUT}, {"b", OUTPUT}},
          {{"p1", 1}, {"p2", 2}, {"p3"}, {"p4"}, {"m", 3}},
          {{"a+", "a", '+'}, {"b+", "b", '+'}, {"a-", "a", '-'}, {"b-", "b", '-'}},
          {{"a+", "p1"},
           {"p1", "b+"},
           {"b+", "p2"},
           {"p2", "a-"},
           {"a-", "p3"},
           {"p3", "b-"},
           {"b-", "p4"},
           {"p4", "a+"},
           {"m", "a+"},
           {"m", "b-"}}},
         "\n.outputs a b\n\n.graph\nm a+ b-\na+ b+\na- b-\nb+ a-\nb- a+\n\n"
         ".marking { m=3 <a+,b+> <b+,a->=2 }\n.end\n"},
        {"the type prefixes of .mci names are dropped, also in implicit places",
         {{{"x", INPUT}, {"a", OUTPUT}, {"c", INTERNAL}, {"e", DUMMY}},
          {{"p"}, {"q", 1}},
          {{"i.x+", "x", '+'},
           {"O.a-", "a", '-'},
           {"I.c~/1", "c", '~'},
           {"d.e", "e", '~'},
           {"i", "e", '~'},
           {"ix", "e", '~'},
           {"o.a", "a", '~'}},
          {{"p", "i.x+"},
           {"p", "O.a-"},
           {"p", "I.c~/1"},
           {"p", "d.e"},
           {"p", "i"},
           {"p", "ix"},
           {"p", "o.a"},
           {"i.x+", "q"},
           {"q", "O.a-"}}},
         "\n.inputs x\n.outputs a\n.internal c\n.dummy e\n\n.graph\np i ix e o.a a- x+ c~/1\n"
         "x+ a-\n\n.marking { <x+,a-> }\n.end\n"},
        {"a sink place only as a target, an isolated place only in the marking, "
         "a place with two input transitions by name",
         {{{"a", OUTPUT}, {"b", OUTPUT}},
          {{"s"}, {"iso", 1}, {"j"}},
          {{"a+", "a", '+'}, {"b+", "b", '+'}},
          {{"a+", "s"}, {"a+", "j"}, {"b+", "j"}, {"j", "b+"}}},
         "\n.outputs a b\n\n.graph\nj b+\na+ j s\nb+ j\n\n.marking { iso }\n.end\n"},
        {"two implicit places between the same transitions give the arc twice",
         {{{"a", OUTPUT}, {"b", OUTPUT}},
          {{"u", 1}, {"v", 1}},
          {{"a+", "a", '+'}, {"b+", "b", '+'}},
          {{"a+", "u"}, {"u", "b+"}, {"a+", "v"}, {"v", "b+"}}},
         "\n.outputs a b\n\n.graph\na+ b+ b+\n\n.marking { <a+,b+> <a+,b+> }\n.end\n"},
    };
    for (const GCase& c : cases) {
        SCOPED_TRACE(c.what);
        // make_stg sorts signals and nodes, so the order within a table does not carry over to the
        // text: x listed before a still gives ".inputs a x".
        STGNet net = make_stg(c.net);
        std::ostringstream out;
        EXPECT_TRUE(writeSTG(net, out));
        // Compares everything written, so a change in the layout of the output means updating
        // every case above.
        EXPECT_EQ(out.str(), c.text);
    }
}

// The net has a signal, a marked place and an arc, so there is real content to write when the
// stream fails.
TEST(WriteStg, FailingStreamsGiveFalse) {
    STGNet net = make_stg({{{"a", INPUT}}, {{"p", 1}}, {{"a+", "a", '+'}}, {{"p", "a+"}}});

    std::ostringstream failed;
    failed.setstate(std::ios_base::failbit);
    EXPECT_FALSE(writeSTG(net, failed));

    // /dev/full is a Linux device that refuses every write for lack of space. Where it does not
    // exist the rest is skipped, but the check on the failed string stream has already run.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    /* the text stays in the stream's buffer until the flush, which fails */
    std::ofstream full("/dev/full");
    // Without this, a device that could not be opened would also make writeSTG return false, and
    // the flush would go untested.
    ASSERT_TRUE(full.is_open());
    EXPECT_FALSE(writeSTG(net, full));
    // The failed write must leave the device in place, neither removed nor replaced by a regular
    // file.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

} // namespace
