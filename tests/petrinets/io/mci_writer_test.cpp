// The .mci writer: the layout of small prefixes byte for byte, the type
// prefixes of write_net, failing streams, round trips through the .mci
// reader compared as LoLA texts, and files that are never left partly
// written.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "petrinets/io/pn_mci_reader.h"
#include "petrinets/io/pn_mci_writer.h"
#include "petrinets/pn_stg_br_proc.h"
#include "tests/petrinets/prefix_builder.h"
#include "xml_test_support.h"
#include "zorvel/lola_writer.h"

namespace {

using namespace PetriNets;
using test_prefixes::make_prefix;
namespace fs = xml_test::fs;

constexpr auto IN = STGsignal::INPUT;
constexpr auto OUT = STGsignal::OUTPUT;
constexpr auto INTERNAL = STGsignal::INTERNAL;
constexpr auto DUMMY = STGsignal::DUMMY;

const std::string deprecation =
    "\nWarning: the legacy *.mci format is deprecated, as it does not store sufficient "
    "information for some applications and may result in errorneous output; you are STRONGLY "
    "ADVISED to switch to the new PNML-based format\n";
const std::string cannot_write = "\nError: cannot write a file\n";

// The failed write of a named file.
std::string cannot_write_file(const std::string& file, const std::string& reason) {
    return "\nError: cannot write \"" + file + "\": " + reason + "\n";
}

// Little-endian words, then raw bytes.
std::string words(const std::vector<std::uint32_t>& values, const std::string& tail = "") {
    std::string bytes;
    for (std::uint32_t value : values)
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    return bytes + tail;
}

// c0 (p0) -> e0 (a+) -> c1 (p1) -> e1 (b-) -> c2 (p0); a input, b output.
STGBP rise_and_fall() {
    return make_prefix({{{"a", IN}, {"b", OUT}},
                        {{"p0", 1}, {"p1"}},
                        {{"a+", "a", '+'}, {"b-", "b", '-'}},
                        {{"p0", "a+"}, {"a+", "p1"}, {"p1", "b-"}, {"b-", "p0"}}},
                       {"p0", "p1", "p0"}, {"a+", "b-"},
                       {{"c0", "e0"}, {"e0", "c1"}, {"c1", "e1"}, {"e1", "c2"}});
}

// What writeMCI and write_net give, with the messages they report.
struct Written {
    bool ok;
    std::string bytes;
    std::string messages;
};

Written write_with(bool (*writer)(const STGBP&, std::ostream&), const STGBP& prefix) {
    std::ostringstream out;
    testing::internal::CaptureStderr();
    const bool ok = writer(prefix, out);
    return {ok, out.str(), testing::internal::GetCapturedStderr()};
}

TEST(MCIWriter, LayoutOfSmallPrefixes) {
    /* counts, events' transitions, condition records */
    const std::string head = words({3, 2, 1, 2, 1, 0, 1, 0, 2, 1, 2, 0, 1, 2, 0});
    const std::string names = words({2, 2, 2}, std::string("p0\0p1\0\0a+\0b-\0\0", 14));
    const struct {
        const char* what;
        std::function<void(STGBP&)> cut_off;
        std::vector<std::uint32_t> cut_off_words;
    } cases[] = {
        {"no cut-offs: two zero words after the conditions", [](STGBP&) {}, {0, 0}},
        {"the empty configuration",
         [](STGBP& p) { p.transitions[1]->cut_off.assign({}); },
         {2, 0, 0, 0}},
        {"one corresponding event",
         [](STGBP& p) { p.transitions[1]->cut_off.assign({p.transitions[0]}); },
         {2, 1, 0, 0}},
        {"unknown",
         [](STGBP& p) { p.transitions[1]->cut_off.set_unknown(); },
         {2, UINT32_MAX, 0, 0}},
        {"several corresponding events are written as unknown",
         [](STGBP& p) {
             p.transitions[1]->cut_off.assign({p.transitions[0], p.transitions[0]});
         },
         {2, UINT32_MAX, 0, 0}},
        {"two cut-offs in event order",
         [](STGBP& p) {
             p.transitions[1]->cut_off.assign({});
             p.transitions[0]->cut_off.set_unknown();
         },
         {1, UINT32_MAX, 2, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        STGBP prefix = rise_and_fall();
        c.cut_off(prefix);
        const Written written = write_with(writeMCI, prefix);
        EXPECT_TRUE(written.ok);
        EXPECT_EQ(written.messages, deprecation);
        EXPECT_EQ(written.bytes, head + words(c.cut_off_words) + names);
    }

    /* no nodes at all: the smallest file the reader accepts */
    const Written empty = write_with(writeMCI, STGBP());
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.bytes, words({0, 0, 0, 0, 0, 0, 0}, std::string(2, '\0')));
    EXPECT_EQ(empty.bytes.size(), 30u);
}

TEST(MCIWriter, WriteNetPutsTheTypePrefixesInFront) {
    STGBP prefix = rise_and_fall();
    std::ostringstream lola_before;
    write_lola(prefix.original_net, lola_before, 0, true, true);

    /* O.b- sorts before i.a+: the events refer to the new numbers */
    const Written written = write_with(write_net, prefix);
    EXPECT_TRUE(written.ok);
    EXPECT_EQ(written.messages, deprecation);
    EXPECT_EQ(written.bytes, words({3, 2, 2, 1, 1, 0, 1, 0, 2, 1, 2, 0, 1, 2, 0, 0, 0, 2, 2, 4},
                                   std::string("p0\0p1\0\0O.b-\0i.a+\0\0", 18)));

    /* the prefix passed in is not changed */
    EXPECT_EQ(prefix.original_net.transitions[0]->name, "a+");
    EXPECT_EQ(prefix.original_net.transitions[1]->name, "b-");
    std::ostringstream lola_after;
    write_lola(prefix.original_net, lola_after, 0, true, true);
    EXPECT_EQ(lola_after.str(), lola_before.str());

    EXPECT_STREQ(name_prefix_from_type(IN), "i.");
    EXPECT_STREQ(name_prefix_from_type(OUT), "O.");
    EXPECT_STREQ(name_prefix_from_type(INTERNAL), "I.");
    EXPECT_STREQ(name_prefix_from_type(DUMMY), "d.");
}

TEST(MCIWriter, FailingStreamsGiveOneErrorAndFalse) {
    STGBP prefix = rise_and_fall();
    using Writer = bool (*)(const STGBP&, std::ostream&);
    for (Writer writer : {Writer(writeMCI), Writer(write_net)}) {
        std::ostringstream failed;
        failed.setstate(std::ios_base::failbit);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(writer(prefix, failed));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), deprecation + cannot_write);
    }

    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    /* the bytes stay in the stream's buffer until the flush, which fails */
    std::ofstream full("/dev/full", std::ios_base::binary);
    ASSERT_TRUE(full.is_open());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(write_net(prefix, full));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), deprecation + cannot_write);
}

/* round trips */

// Reads `bytes` with readMCI; the messages are dropped.
std::unique_ptr<STGBP> read_back(const std::string& bytes) {
    std::istringstream in(bytes);
    testing::internal::CaptureStderr();
    std::unique_ptr<STGBP> prefix = readMCI(in, "written.mci");
    testing::internal::GetCapturedStderr();
    return prefix;
}

// The LoLA texts of the prefix and of its original net, by numbers and by
// names.
std::string lola_texts(const STGBP& prefix) {
    std::ostringstream out;
    for (bool use_numbers : {true, false}) {
        write_lola(prefix, out, 0, use_numbers, true);
        write_lola(prefix.original_net, out, 0, use_numbers, true);
    }
    return out.str();
}

// What LoLA does not show: signals, signs and cut-offs ("?" for an unknown
// correspondent and for several).
std::string labels(const STGBP& prefix) {
    std::ostringstream out;
    for (const STGsignal* signal : prefix.original_net.signals)
        out << signal->name << " " << int(signal->type) << " "
            << "01?"[signal->initial_value] << "\n";
    for (const STGtransition* transition : prefix.original_net.transitions)
        out << transition->name << " " << transition->label.signal->name << " "
            << "+-~"[transition->label.sign] << "\n";
    for (const STGevent* event : prefix.transitions) {
        out << event->get_name() << " "
            << "+-~"[event->sign];
        const auto& cut_off = event->cut_off;
        if (cut_off.is_empty_configuration())
            out << " cut-off {}";
        else if (const STGevent* correspondent = cut_off.single_event())
            out << " cut-off {" << correspondent->get_name() << "}";
        else if (cut_off.is_cut_off())
            out << " cut-off ?";
        out << "\n";
    }
    return out.str();
}

// A fixture of data/, read with readMCI; null without TESTS_DIR.
std::unique_ptr<STGBP> read_fixture(const std::string& name) {
    const char* dir = std::getenv("TESTS_DIR");
    EXPECT_NE(dir, nullptr) << "TESTS_DIR names the folder of this test";
    if (!dir)
        return nullptr;
    return read_back(xml_test::read_file(std::string(dir) + "/data/" + name));
}

// Every signal type, a toggle transition, a cut-off with several
// correspondents, a transition without events (g-, no arcs) and a marked
// condition that no event consumes; the original net is the one the reader
// rebuilds (arcs of each transition's first event, a token per initial
// condition), and values and signs are derived as after reading:
//   c0 (p0) -> e0 (r+) -> c2 (p1) -> e1 (g+) -> c3 (p2) -> e2 (x~) -> c4 (p3)
//   -> e3 (t, cut-off) -> c5 (p0);  c1 (q)
std::unique_ptr<STGBP> every_type() {
    auto prefix = std::make_unique<STGBP>(make_prefix(
        {{{"r", IN}, {"g", OUT}, {"x", INTERNAL}, {"t", DUMMY}},
         {{"p0", 1}, {"p1"}, {"p2"}, {"p3"}, {"q", 1}},
         {{"r+", "r", '+'}, {"g+", "g", '+'}, {"x~", "x", '~'}, {"t", "t", '~'}, {"g-", "g", '-'}},
         {{"p0", "r+"},
          {"r+", "p1"},
          {"p1", "g+"},
          {"g+", "p2"},
          {"p2", "x~"},
          {"x~", "p3"},
          {"p3", "t"},
          {"t", "p0"}}},
        {"p0", "q", "p1", "p2", "p3", "p0"}, {"r+", "g+", "x~", "t"},
        {{"c0", "e0"},
         {"e0", "c2"},
         {"c2", "e1"},
         {"e1", "c3"},
         {"c3", "e2"},
         {"e2", "c4"},
         {"c4", "e3"},
         {"e3", "c5"}}));
    prefix->transitions[3]->cut_off.assign({prefix->transitions[0], prefix->transitions[1]});
    if (!set_signal_init_values_and_event_signs(*prefix))
        return nullptr;
    return prefix;
}

// every_type() without its Warning (signal x is assigned initial value 0).
std::unique_ptr<STGBP> every_type_quietly() {
    testing::internal::CaptureStderr();
    std::unique_ptr<STGBP> prefix = every_type();
    testing::internal::GetCapturedStderr();
    return prefix;
}

TEST(MCIWriter, PrefixesReadBackTheSame) {
    const struct {
        const char* what;
        std::function<std::unique_ptr<STGBP>()> prefix;
    } cases[] = {
        {"handshake.mci", [] { return read_fixture("handshake.mci"); }},
        {"cut_offs.mci", [] { return read_fixture("cut_offs.mci"); }},
        {"repeated_arc.mci", [] { return read_fixture("repeated_arc.mci"); }},
        {"every signal type, built in code", every_type_quietly},
        {"no nodes at all", [] { return std::make_unique<STGBP>(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<STGBP> prefix = c.prefix();
        ASSERT_NE(prefix, nullptr);

        const Written written = write_with(write_net, *prefix);
        ASSERT_TRUE(written.ok);
        std::unique_ptr<STGBP> back = read_back(written.bytes);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(lola_texts(*back), lola_texts(*prefix));
        EXPECT_EQ(labels(*back), labels(*prefix));
        /* and the prefix read back is written the same */
        EXPECT_EQ(write_with(write_net, *back).bytes, written.bytes);
    }
}

/* files */

class MCIWriterFiles : public xml_test::ScratchDir {};

TEST_F(MCIWriterFiles, WrittenFileReadsBack) {
    std::unique_ptr<STGBP> prefix = every_type_quietly();
    ASSERT_NE(prefix, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(write_net(*prefix, path("net.mci")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), deprecation);
    EXPECT_EQ(xml_test::read_file(path("net.mci")), write_with(write_net, *prefix).bytes);
    std::unique_ptr<STGBP> back = read_back(xml_test::read_file(path("net.mci")));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(lola_texts(*back), lola_texts(*prefix));
    /* only the file itself is left */
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(MCIWriterFiles, UnopenableFileIsReportedAndNothingIsLeft) {
    const std::string name = path("no/such/dir.mci");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(write_net(rise_and_fall(), name));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\nError: cannot open \"" + name + "\" for output\n");
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(MCIWriterFiles, DeviceThatRefusesWritesSurvives) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    fs::create_symlink("/dev/full", path("full.mci"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(write_net(rise_and_fall(), path("full.mci")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              deprecation + cannot_write_file(path("full.mci"), "No space left on device"));
    EXPECT_TRUE(fs::is_symlink(path("full.mci")));
    EXPECT_TRUE(fs::is_character_file(path("full.mci")));
}

// Writes the prefix under two names with files limited to `limit` bytes,
// the messages going to a pipe (a captured file would be cut short too);
// exits with 0 when both writes failed with the expected messages,
// "old.mci" kept its content, "new.mci" does not exist and nothing else
// was left in `dir`; with 1 to 5 otherwise.
[[noreturn]] void write_beyond_file_size_limit(const std::string& dir, rlim_t limit) {
    std::signal(SIGXFSZ, SIG_IGN);
    xml_test::write_file(dir + "/old.mci", "earlier\n");
    std::unique_ptr<STGBP> prefix = every_type();
    int messages[2];
    if (!prefix || pipe(messages) != 0 || dup2(messages[1], 2) < 0)
        _exit(5);
    rlimit size_limit{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &size_limit) != 0)
        _exit(4);
    for (const char* name : {"new.mci", "old.mci"})
        if (write_net(*prefix, dir + "/" + name))
            _exit(1);
    close(2);
    close(messages[1]);
    std::string reported;
    char block[512];
    for (ssize_t count; (count = read(messages[0], block, sizeof block)) > 0;)
        reported.append(block, static_cast<std::size_t>(count));
    const std::string too_large = "File too large";
    if (reported != deprecation + cannot_write_file(dir + "/new.mci", too_large) + deprecation +
                        cannot_write_file(dir + "/old.mci", too_large))
        _exit(5);
    if (xml_test::read_file(dir + "/old.mci") != "earlier\n" || fs::exists(dir + "/new.mci"))
        _exit(2);
    if (std::distance(fs::directory_iterator(dir), fs::directory_iterator()) != 1)
        _exit(3);
    _exit(0);
}

TEST_F(MCIWriterFiles, FailedWritesLeaveNoPartialFile) {
    /* a full disk, as the file-size limit of the process */
    EXPECT_EXIT(write_beyond_file_size_limit(dir.string(), 64), testing::ExitedWithCode(0), "");
}

} // namespace
