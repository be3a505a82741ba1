// The XML writer of STGs: the element of every part, a whole net byte for
// byte, round trips through the XML reader (plain and gzip) compared as
// LoLA texts, and failed stores that leave no partial file.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <sstream>

#include <rapidxml/rapidxml_print.hpp>
#include <sys/resource.h>
#include <unistd.h>

#include "petrinets/io/pn_read_net.h"
#include "petrinets/io/xml_write_net.h"
#include "stg_test_net.h"
#include "xml_test_support.h"
#include "zorvel/lola_writer.h"

namespace {

using namespace PetriNets;
using stg_test::make_stg;
using stg_test::StgSpec;
namespace fs = xml_test::fs;

constexpr auto INPUT = STGsignal::INPUT;
constexpr auto OUTPUT = STGsignal::OUTPUT;
constexpr auto INTERNAL = STGsignal::INTERNAL;
constexpr auto DUMMY = STGsignal::DUMMY;

// One node as the printer writes it.
std::string printed(XMLNode node) {
    // The printer's default flags indent with tabs and end each element with a newline, which is
    // why the expected texts below contain "\n\t". The node is dereferenced, so it must not be
    // null.
    std::string text;
    rapidxml::print(std::back_inserter(text), *node.node);
    return text;
}

// A document whose first element "pnml" holds the net element of `net`.
std::unique_ptr<XMLDoc> stg_document(const STGNet& net) {
    // Nodes come from the memory pool of the document that allocates them, so the net element is
    // built with this same document and lives only as long as it does. The name "pnml" is stored
    // as a pointer, which a string literal can bear.
    auto doc = std::make_unique<XMLDoc>();
    rapidxml::xml_node<char>* pnml = doc->allocate_node(rapidxml::node_element, "pnml");
    doc->append_node(pnml);
    pnml->append_node(to_xml(net, *doc).node);
    return doc;
}

std::string stored_text(const STGNet& net) {
    std::ostringstream out;
    // The temporary document lives until the end of this full expression, so it outlasts the
    // store. ASSERT_TRUE cannot stand here because it returns void; after a failed store the
    // caller still compares whatever text was written.
    EXPECT_TRUE(store_xml(out, *stg_document(net)));
    return out.str();
}

// The signals a (input, low), b (output, high), c (internal) and d (dummy),
// places p0 (one token), p1, p2 (two tokens) and the transitions d, a+, b-,
// c~; c~ both consumes from and produces into p1.
StgSpec every_signal_type() {
    // c and d give no initial value and p1 gives no token count, so the net also covers what the
    // writer does with defaults. The arcs form the ring p0, a+, p1, b-, p2, d, p0, with c~ as a
    // loop on p1.
    return {{{"a", INPUT, STGsignal::LOW},
             {"b", OUTPUT, STGsignal::HIGH},
             {"c", INTERNAL},
             {"d", DUMMY}},
            {{"p0", 1}, {"p1"}, {"p2", 2}},
            {{"a+", "a", '+'}, {"b-", "b", '-'}, {"c~", "c", '~'}, {"d", "d", '~'}},
            {{"p0", "a+"},
             {"a+", "p1"},
             {"p1", "b-"},
             {"b-", "p2"},
             {"p2", "d"},
             {"d", "p0"},
             {"p1", "c~"},
             {"c~", "p1"}}};
}

// Builds each part by hand, without a net around it, so numbers and label pointers have to be set
// here. Every identifier is a letter followed by the number: signal 12 becomes "s12", place 3
// "p3", transition 7 "t7".
TEST(XmlWriter, PartsBecomeTheirElements) {
    STGsignal low_input;
    low_input.number = 0;
    low_input.name = "a";
    low_input.type = INPUT;
    low_input.initial_value = STGsignal::LOW;
    // The initial value stays at its default, which is expected as "?" in the element.
    STGsignal dummy;
    dummy.number = 12;
    dummy.name = "d";
    dummy.type = DUMMY;

    // The token count stays at its default; the expected element then has no initialMarking at all
    // rather than one with 0.
    STGplace unmarked;
    unmarked.number = 3;
    unmarked.name = "p1";
    STGplace marked;
    marked.number = 0;
    marked.name = "a&<>\"'b";
    marked.tokens = 1;
    STGplace full;
    full.number = 1;
    full.name = "";
    // This is 2^32 - 1; a writer that passed the count through a signed 32-bit int would print -1.
    full.tokens = 4294967295u;

    STGtransition falling;
    falling.number = 7;
    falling.name = "a-/2";
    // The label points at low_input, which must therefore outlive the transition. The expected
    // element takes both ref "s0" and the text "a" from that signal, not from the transition's own
    // name "a-/2".
    falling.label.signal = &low_input;
    falling.label.sign = SIGN_MINUS;
    STGTransitionExtraLabel no_signal;

    struct PartCase {
        const char* what;
        std::function<XMLNode(XMLDoc&)> make;
        const char* text;
    };
    // The lambdas capture the parts by reference and run within this test. The cast in the stored
    // name case selects the overload for the base class, which writes the name element alone. The
    // empty net is a temporary that is gone before its element is printed, so that element must
    // not point into it.
    const PartCase cases[] = {
        {"an input signal, low", [&](XMLDoc& doc) { return to_xml(low_input, doc); },
         "<signal id=\"s0\" type=\"input\" initialValue=\"0\">\n\t<name>\n\t\t<text>a</text>\n"
         "\t</name>\n</signal>\n"},
        {"a dummy signal", [&](XMLDoc& doc) { return to_xml(dummy, doc); },
         "<signal id=\"s12\" type=\"dummy\" initialValue=\"?\">\n\t<name>\n\t\t<text>d</text>\n"
         "\t</name>\n</signal>\n"},
        {"an unmarked place", [&](XMLDoc& doc) { return to_xml(unmarked, doc); },
         "<node id=\"p3\">\n\t<name>\n\t\t<text>p1</text>\n\t</name>\n</node>\n"},
        {"a place with one token and a name of special characters",
         [&](XMLDoc& doc) { return to_xml(marked, doc); },
         "<node id=\"p0\">\n\t<name>\n\t\t<text>a&amp;&lt;&gt;&quot;&apos;b</text>\n\t</name>\n"
         "\t<initialMarking>\n\t\t<text>1</text>\n\t</initialMarking>\n</node>\n"},
        {"a place without name and with the largest count",
         [&](XMLDoc& doc) { return to_xml(full, doc); },
         "<node id=\"p1\">\n\t<name>\n\t\t<text/>\n\t</name>\n\t<initialMarking>\n"
         "\t\t<text>4294967295</text>\n\t</initialMarking>\n</node>\n"},
        {"a transition with its label", [&](XMLDoc& doc) { return to_xml(falling, doc); },
         "<node id=\"t7\">\n\t<name>\n\t\t<text>a-/2</text>\n\t</name>\n"
         "\t<signal ref=\"s0\" sign=\"-\">\n\t\t<text>a</text>\n\t</signal>\n</node>\n"},
        {"a label without signal", [&](XMLDoc& doc) { return to_xml(no_signal, doc); },
         "<signal sign=\"~\"/>\n"},
        {"a stored name",
         [&](XMLDoc& doc) { return to_xml(static_cast<const PolStoredName<'t'>&>(falling), doc); },
         "<name>\n\t<text>a-/2</text>\n</name>\n"},
        {"an empty STG", [&](XMLDoc& doc) { return to_xml(STGNet(), doc); },
         "<net type=\"STG\">\n\t<page>\n\t\t<name>\n\t\t\t<text>STG</text>\n\t\t</name>\n"
         "\t</page>\n</net>\n"},
    };
    for (const PartCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh document for each case owns the nodes that make() returns and has to stay alive
        // until they are printed.
        XMLDoc doc;
        EXPECT_EQ(printed(c.make(doc)), c.text);
    }

    /* identifiers */
    XMLDoc doc;
    EXPECT_STREQ(xml_persistent_id<'t'>(falling, doc), "t7");
    EXPECT_STREQ(xml_persistent_id<'s'>(dummy, doc), "s12");
    EXPECT_STREQ(xml_persistent_id<'p'>(unmarked, doc), "p3");
}

TEST(XmlWriter, WholeNetIsWrittenInOrder) {
    /* signals, the page's name, places, transitions, then the arcs of each
       transition: preset, then postset */
    const char* dir = std::getenv("TESTS_DIR");
    // Building a std::string from a null pointer is undefined, so the test stops here when the
    // variable is not set.
    ASSERT_NE(dir, nullptr);
    std::string expected = xml_test::read_file(std::string(dir) + "/data/written_stg.pnml");
    // read_file returns an empty string for a file it cannot open; this check tells a missing file
    // from a wrong text.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(stored_text(make_stg(every_signal_type())), expected);
}

TEST(XmlWriter, TransitionWithoutPresetHasOnlyPostsetArcs) {
    STGNet net =
        make_stg({{{"a", INPUT}}, {{"p"}, {"q"}}, {{"a+", "a", '+'}}, {{"a+", "p"}, {"a+", "q"}}});
    XMLDoc doc;
    XMLNode page = to_xml(net, doc).child("page");
    std::string arcs;
    // Steps to the next sibling before searching again, so that the arc just handled is not found
    // a second time.
    for (XMLNode arc = page.child("arc"); arc; arc = arc.next_sibling().find_first("arc"))
        arcs += std::string(arc.attribute("source").value()) + "->" +
                arc.attribute("target").value() + " ";
    // The string keeps the order of the arcs as well as their ends: p has number 0 and q number 1,
    // so t0->p0 comes first.
    EXPECT_EQ(arcs, "t0->p0 t0->p1 ");
}

class XmlWriterFiles : public xml_test::ScratchDir {};

// The LoLA text of a net, by names or by numbers.
template <class NetT> std::string lola_text(const NetT& net, bool use_numbers) {
    std::ostringstream out;
    write_lola(net, out, 0, use_numbers, true);
    return out.str();
}

TEST_F(XmlWriterFiles, StgsReadBackTheSame) {
    const StgSpec nets[] = {
        /* a handshake with a dummy and an internal signal and odd names */
        {{{"req", INPUT, STGsignal::LOW},
          {"ack", OUTPUT, STGsignal::HIGH},
          {"x", INTERNAL, STGsignal::LOW},
          {"tau", DUMMY}},
         {{"p0", 1}, {"p1"}, {"p2"}, {"p3"}, {"a&<b>\"c'"}},
         {{"req+", "req", '+'},
          {"ack-", "ack", '-'},
          {"x+", "x", '+'},
          {"tau", "tau", '~'},
          {"req-/1", "req", '-'}},
         {{"p0", "req+"},
          {"req+", "p1"},
          {"p1", "ack-"},
          {"ack-", "p2"},
          {"p2", "x+"},
          {"x+", "a&<b>\"c'"},
          {"a&<b>\"c'", "tau"},
          {"tau", "p3"},
          {"p3", "req-/1"},
          {"req-/1", "p0"}}},
        /* a choice; names whose order differs from the order written */
        {{{"b", OUTPUT}, {"a", INPUT}},
         {{"p10", 1}, {"p9"}, {"q"}},
         {{"b+", "b", '+'}, {"a+", "a", '+'}, {"a-", "a", '-'}},
         {{"p10", "a+"},
          {"p10", "b+"},
          {"a+", "p9"},
          {"b+", "q"},
          {"p9", "a-"},
          {"q", "a-"},
          {"a-", "p10"}}},
    };
    for (const StgSpec& spec : nets) {
        STGNet net = make_stg(spec);
        // Both nets use the same two names in one directory, so the second net is stored over the
        // files of the first.
        for (const char* name : {"net.pnml", "net.pnml.gz"}) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(store_xml(path(name), *stg_document(net)));
            EXPECT_EQ(xml_test::is_gzip_file(path(name)),
                      std::string(name).find(".gz") != std::string::npos);

            // The capture is ended before any ASSERT can leave the test, since a capture left open
            // would swallow later messages.
            testing::internal::CaptureStderr();
            std::unique_ptr<NetVariant> back = read_net_from_xml(path(name));
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            ASSERT_NE(back, nullptr);
            // The index is checked first because get<STGNet>() below relies on the variant holding
            // an STG.
            ASSERT_EQ(back->type_index(), 0u);
            const STGNet& read = back->get<STGNet>();

            // With names, a renamed node shows up; with numbers, a node that came back in another
            // position does.
            EXPECT_EQ(lola_text(read, false), lola_text(net, false));
            EXPECT_EQ(lola_text(read, true), lola_text(net, true));
            /* signals and labels too: the net read back is written the same */
            EXPECT_EQ(stored_text(read), stored_text(net));
        }
    }
}

TEST_F(XmlWriterFiles, NamesComeBackWithoutSurroundingWhiteSpace) {
    STGNet net = make_stg(
        {{{" a ", INPUT}}, {{" p ", 1}}, {{"a+ ", " a ", '+'}}, {{" p ", "a+ "}, {"a+ ", " p "}}});
    ASSERT_TRUE(store_xml(path("spaced.pnml"), *stg_document(net)));
    // The spaces are still in the file, so it is the reader that drops them. A net with such names
    // does not come back identical.
    EXPECT_NE(xml_test::read_file(path("spaced.pnml")).find("<text> p </text>"), std::string::npos);
    testing::internal::CaptureStderr();
    std::unique_ptr<NetVariant> back = read_net_from_xml(path("spaced.pnml"));
    testing::internal::GetCapturedStderr();
    ASSERT_NE(back, nullptr);
    const STGNet& read = back->get<STGNet>();
    EXPECT_EQ(read.signals.at(0)->name, "a");
    EXPECT_EQ(read.places.at(0)->name, "p");
    EXPECT_EQ(read.transitions.at(0)->name, "a+");
}

// The directory no/such does not exist, so both stores fail on opening, before any byte is
// written. The final check also shows that the missing directories were not created.
TEST_F(XmlWriterFiles, UnopenableFilesAreReportedAndNothingIsLeft) {
    std::unique_ptr<XMLDoc> doc = stg_document(make_stg(every_signal_type()));
    for (const std::string& name : {path("no/such/dir.pnml"), path("no/such/dir.pnml.gz")}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(store_xml(name, *doc));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "\nError: cannot open \"" + name + "\" for output\n");
    }
    EXPECT_TRUE(fs::is_empty(dir));
}

// /dev/full can be opened but refuses every write with ENOSPC, so the error comes from writing,
// not from opening. The symbolic links lend the device names with the plain and the gzip ending.
TEST_F(XmlWriterFiles, DevicesThatRefuseWritesSurvive) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    std::unique_ptr<XMLDoc> doc = stg_document(make_stg(every_signal_type()));
    fs::create_symlink("/dev/full", path("full.pnml"));
    fs::create_symlink("/dev/full", path("full.pnml.gz"));
    for (const std::string& name :
         {std::string("/dev/full"), path("full.pnml"), path("full.pnml.gz")}) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(store_xml(name, *doc));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "\nError: cannot write \"" + name + "\": No space left on device\n");
        // is_character_file follows links, so this shows that cleaning up after the failure did
        // not remove or replace the device itself.
        EXPECT_TRUE(fs::is_character_file(name));
    }
    // is_symlink does not follow links: the links themselves must remain, and the count of two
    // below rules out any additional file.
    EXPECT_TRUE(fs::is_symlink(path("full.pnml")));
    EXPECT_TRUE(fs::is_symlink(path("full.pnml.gz")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

// Stores the net under every name with files limited to `limit` bytes;
// exits with 0 when every store failed, the names "old..." kept their
// content "earlier\n", the others do not exist and nothing else was left
// in `dir`; with 1 to 4 otherwise.
[[noreturn]] void store_beyond_file_size_limit(const std::string& dir, rlim_t limit) {
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG, which gives the message "File too large".
    std::signal(SIGXFSZ, SIG_IGN);
    const char* const names[] = {"new.pnml", "new.pnml.gz", "old.pnml", "old.pnml.gz"};
    for (const char* name : {"old.pnml", "old.pnml.gz"})
        xml_test::write_file(dir + "/" + name, "earlier\n");
    // The hard limit is lowered too, and an unprivileged process cannot raise it again, so this
    // function belongs in a child process that ends with it.
    rlimit size_limit{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &size_limit) != 0)
        _exit(4);
    std::unique_ptr<XMLDoc> doc = stg_document(make_stg(every_signal_type()));
    for (const char* name : names)
        if (store_xml(dir + "/" + name, *doc))
            _exit(1);
    for (const char* name : names) {
        bool old = name[0] == 'o';
        if (old && xml_test::read_file(dir + "/" + name) != "earlier\n")
            _exit(2);
        if (!old && fs::exists(dir + "/" + name))
            _exit(2);
    }
    // The new names are known to be absent here, so two entries are exactly the two old files; a
    // leftover temporary file would make three.
    if (std::distance(fs::directory_iterator(dir), fs::directory_iterator()) != 2)
        _exit(3);
    _exit(0);
}

// EXPECT_EXIT runs the call in a child process, so the limit and the ignored signal do not reach
// other tests. Plain and gzip output must both exceed 100 bytes, or a store succeeds and the child
// exits with 1. The first message must fit into those 100 bytes: with a directory like
// /tmp/xml_test_XXXXXX it takes 69, so the pattern asks for that message only.
TEST_F(XmlWriterFiles, FailedWritesLeaveNoPartialFile) {
    /* a full disk, as the file-size limit of the process (which also cuts
       the captured messages short) */
    EXPECT_EXIT(store_beyond_file_size_limit(dir.string(), 100), testing::ExitedWithCode(0),
                "^\nError: cannot write \"[^\"]*/new[.]pnml\": File too large\n");
}

} // namespace
