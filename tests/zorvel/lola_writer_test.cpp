// The LoLA writer: the text for every net kind and mode, and the file form
// with its open and write failures.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

#include "tests/petrinets/net_builder.h"
#include "zorvel/error.h"
#include "zorvel/lola_writer.h"

namespace {

using namespace PetriNets;
using test_nets::make_plain_net;
using test_nets::make_process;
namespace fs = std::filesystem;

// Builds small nets of several kinds, writes them as LoLA text and compares the whole text. Each
// table row pairs a function that makes a net with the writer's settings; the net is built when
// its row runs, moved into a NetVariant and handed by visit_net to a writer that accepts its type.
// The file tests use lola_visitor instead. Failures run in a child process that exits with the
// message level, while the parent checks the status, standard error and what is left on disk.
template <class NetT> std::unique_ptr<NetVariant> variant_of(NetT&& net) {
    return std::make_unique<NetVariant>(std::move(net));
}

// p1 (marked) -> t1 -> p2 -> t2 -> p1
std::unique_ptr<NetVariant> two_place_cycle() {
    // Each place is given with its token count, and the arcs are pairs of names. By numbers,
    // places and transitions are counted separately from 1, so p1 and t1 are both written as 1.
    return variant_of(
        make_plain_net<LLNet>({{"p1", 1}, {"p2", 0}}, {"t1", "t2"},
                              {{"p1", "t1"}, {"t1", "p2"}, {"p2", "t2"}, {"t2", "p1"}}));
}

// Names as STG readers make them: signal transitions and an implicit place.
std::unique_ptr<NetVariant> stg_cycle() {
    // The transition b-/1 is listed before a+, yet the expected texts put a+ first and number it
    // 1. The places keep the order given here.
    return variant_of(make_plain_net<STGNet>(
        {{"p0", 1}, {"<a+,b-/1>", 0}}, {"b-/1", "a+"},
        {{"p0", "a+"}, {"a+", "<a+,b-/1>"}, {"<a+,b-/1>", "b-/1"}, {"b-/1", "p0"}}));
}

// c0, c1 initial; e0 consumes both and produces c2; e1 (a cut-off) c2 -> c3.
template <class ProcessT> std::unique_ptr<NetVariant> branching_process() {
    // The arguments are 4 conditions, 2 events and the arcs. No marking is given: the expected
    // texts mark c0 and c1, the conditions that no event produces.
    ProcessT process = make_process<ProcessT>(
        4, 2, {{"c0", "e0"}, {"c1", "e0"}, {"e0", "c2"}, {"c2", "e1"}, {"e1", "c3"}});
    // The cut-off state of e1 must not affect the output; the expected texts contain the event
    // like any other.
    process.transitions[1]->cut_off.set_unknown();
    return variant_of(std::move(process));
}

// c0 and c2 marked; e1 has two conditions in its preset.
template <class ProcessT> std::unique_ptr<NetVariant> merged_process() {
    // The last list gives token counts by condition index: one token each for c0 and c2. It has to
    // be explicit, because e1 produces c0, so c0 could not be recognised as marked by its lack of
    // a producer.
    ProcessT process = make_process<ProcessT>(
        3, 2, {{"c0", "e0"}, {"e0", "c1"}, {"c1", "e1"}, {"c2", "e1"}, {"e1", "c0"}},
        {{0, 1}, {2, 1}});
    process.transitions[1]->cut_off = true;
    return variant_of(std::move(process));
}

// Writes through the stream form of the kind the variant holds.
struct StreamWriter {
    // Only a reference is kept, so the stream must outlive the writer.
    std::ostream& out;
    unsigned fairness;
    bool use_numbers;
    bool safe;
    // Being a template, the call operator fits whichever net type visit_net finds in the variant,
    // so one writer serves all kinds.
    template <class NetT> void operator()(const NetT& net) const {
        write_lola(net, out, fairness, use_numbers, safe);
    }
};

struct WriterCase {
    const char* title;
    std::function<std::unique_ptr<NetVariant>()> make_net;
    // In the expected texts 0 adds nothing, 1 adds WEAK FAIR and 2 adds STRONG FAIR to each
    // transition.
    unsigned fairness;
    bool use_numbers;
    bool safe;
    std::string expected;
};

// Named values keep the two neighbouring flags in each row from being mixed up.
const bool NUMBERS = true, NAMES = false, SAFE = true, UNSAFE = false;

// By numbers a list stays on one line; by names each entry has a line of its own after a tab. In
// both forms commas separate the entries, a semicolon ends the list, and an empty list is just the
// semicolon after the keyword. The file test takes the second row by its index, so that row must
// remain the two-place cycle by names with weak fairness.
const WriterCase writer_cases[] = {
    {"low-level net by numbers", two_place_cycle, 0, NUMBERS, SAFE,
     "PLACE SAFE: 1, 2;\n"
     "\n"
     "MARKING 1 : 1;\n"
     "\n"
     "TRANSITION 1\n"
     "CONSUME 1 : 1;\n"
     "PRODUCE 2 : 1;\n"
     "\n"
     "TRANSITION 2\n"
     "CONSUME 2 : 1;\n"
     "PRODUCE 1 : 1;\n"},
    {"low-level net by names, weakly fair", two_place_cycle, 1, NAMES, SAFE,
     "PLACE SAFE:\n"
     "\tp1,\n"
     "\tp2;\n"
     "\n"
     "MARKING\n"
     "\tp1 : 1;\n"
     "\n"
     "TRANSITION t1 WEAK FAIR\n"
     "CONSUME\n"
     "\tp1 : 1;\n"
     "PRODUCE\n"
     "\tp2 : 1;\n"
     "\n"
     "TRANSITION t2 WEAK FAIR\n"
     "CONSUME\n"
     "\tp2 : 1;\n"
     "PRODUCE\n"
     "\tp1 : 1;\n"},
    {"low-level net by names, strongly fair", two_place_cycle, 2, NAMES, SAFE,
     "PLACE SAFE:\n\tp1,\n\tp2;\n\nMARKING\n\tp1 : 1;\n"
     "\nTRANSITION t1 STRONG FAIR\nCONSUME\n\tp1 : 1;\nPRODUCE\n\tp2 : 1;\n"
     "\nTRANSITION t2 STRONG FAIR\nCONSUME\n\tp2 : 1;\nPRODUCE\n\tp1 : 1;\n"},
    {"low-level net by names, no fairness", two_place_cycle, 0, NAMES, SAFE,
     "PLACE SAFE:\n\tp1,\n\tp2;\n\nMARKING\n\tp1 : 1;\n"
     "\nTRANSITION t1\nCONSUME\n\tp1 : 1;\nPRODUCE\n\tp2 : 1;\n"
     "\nTRANSITION t2\nCONSUME\n\tp2 : 1;\nPRODUCE\n\tp1 : 1;\n"},
    {"strongly fair by numbers", two_place_cycle, 2, NUMBERS, SAFE,
     "PLACE SAFE: 1, 2;\n\nMARKING 1 : 1;\n"
     "\nTRANSITION 1 STRONG FAIR\nCONSUME 1 : 1;\nPRODUCE 2 : 1;\n"
     "\nTRANSITION 2 STRONG FAIR\nCONSUME 2 : 1;\nPRODUCE 1 : 1;\n"},
    {"not declared safe", two_place_cycle, 0, NUMBERS, UNSAFE,
     "PLACE: 1, 2;\n\nMARKING 1 : 1;\n"
     "\nTRANSITION 1\nCONSUME 1 : 1;\nPRODUCE 2 : 1;\n"
     "\nTRANSITION 2\nCONSUME 2 : 1;\nPRODUCE 1 : 1;\n"},
    {"empty net", [] { return variant_of(LLNet()); }, 0, NUMBERS, SAFE,
     "PLACE SAFE:;\n\nMARKING;\n"},
    {"empty net by names", [] { return variant_of(STGNet()); }, 1, NAMES, SAFE,
     "PLACE SAFE:;\n\nMARKING;\n"},
    {"no marked place and no transition",
     [] {
         // A place without a count has no token, so the marking is empty.
         return variant_of(make_plain_net<LLNet>({{"a"}, {"b"}}, {}, {}));
     },
     0, NUMBERS, SAFE, "PLACE SAFE: 1, 2;\n\nMARKING;\n"},
    {"token counts above one and several marked places",
     [] {
         // The unmarked b is left out of the marking, but c keeps its number 3. The word SAFE
         // follows the flag alone: it is written even though a and c hold more than one token.
         return variant_of(make_plain_net<LLNet>({{"a", 2}, {"b"}, {"c", 3}}, {}, {}));
     },
     0, NUMBERS, SAFE, "PLACE SAFE: 1, 2, 3;\n\nMARKING 1 : 2, 3 : 3;\n"},
    {"several marked places by names",
     [] {
         // The unmarked place lies between the marked ones, so the comma must depend on the
         // entries written and not on the position in the net.
         return variant_of(make_plain_net<LLNet>({{"a", 2}, {"b"}, {"c", 1}}, {}, {}));
     },
     0, NAMES, SAFE, "PLACE SAFE:\n\ta,\n\tb,\n\tc;\n\nMARKING\n\ta : 2,\n\tc : 1;\n"},
    {"transition with an empty preset",
     [] {
         // No arc leads into t, so its CONSUME list is empty but the keyword is still written.
         return variant_of(make_plain_net<LLNet>({{"p"}}, {"t"}, {{"t", "p"}}));
     },
     0, NUMBERS, SAFE, "PLACE SAFE: 1;\n\nMARKING;\n\nTRANSITION 1\nCONSUME;\nPRODUCE 1 : 1;\n"},
    {"stg names written as stored", stg_cycle, 2, NAMES, SAFE,
     "PLACE SAFE:\n\tp0,\n\t<a+,b-/1>;\n\nMARKING\n\tp0 : 1;\n"
     "\nTRANSITION a+ STRONG FAIR\nCONSUME\n\tp0 : 1;\nPRODUCE\n\t<a+,b-/1> : 1;\n"
     "\nTRANSITION b-/1 STRONG FAIR\nCONSUME\n\t<a+,b-/1> : 1;\nPRODUCE\n\tp0 : 1;\n"},
    {"stg by numbers", stg_cycle, 0, NUMBERS, SAFE,
     "PLACE SAFE: 1, 2;\n\nMARKING 1 : 1;\n"
     "\nTRANSITION 1\nCONSUME 1 : 1;\nPRODUCE 2 : 1;\n"
     "\nTRANSITION 2\nCONSUME 2 : 1;\nPRODUCE 1 : 1;\n"},
    {"stg branching process: initial conditions, cut-off written", branching_process<STGBP>, 0,
     NUMBERS, SAFE,
     "PLACE SAFE: 1, 2, 3, 4;\n\nMARKING 1 : 1, 2 : 1;\n"
     "\nTRANSITION 1\nCONSUME 1 : 1, 2 : 1;\nPRODUCE 3 : 1;\n"
     "\nTRANSITION 2\nCONSUME 3 : 1;\nPRODUCE 4 : 1;\n"},
    {"low-level branching process by names", branching_process<LLBP>, 1, NAMES, SAFE,
     "PLACE SAFE:\n\tc0,\n\tc1,\n\tc2,\n\tc3;\n\nMARKING\n\tc0 : 1,\n\tc1 : 1;\n"
     "\nTRANSITION e0 WEAK FAIR\nCONSUME\n\tc0 : 1,\n\tc1 : 1;\nPRODUCE\n\tc2 : 1;\n"
     "\nTRANSITION e1 WEAK FAIR\nCONSUME\n\tc2 : 1;\nPRODUCE\n\tc3 : 1;\n"},
    {"branching process without its original net",
     [] {
         STGBP process = make_process<STGBP>(2, 1, {{"c0", "e0"}, {"e0", "c1"}});
         // The original net has names and a marking of its own. None of p, q or a+ may show up in
         // the text, which describes the process alone.
         process.original_net =
             make_plain_net<STGNet>({{"p", 1}, {"q"}}, {"a+"}, {{"p", "a+"}, {"a+", "q"}});
         return variant_of(std::move(process));
     },
     0, NAMES, SAFE,
     "PLACE SAFE:\n\tc0,\n\tc1;\n\nMARKING\n\tc0 : 1;\n"
     "\nTRANSITION e0\nCONSUME\n\tc0 : 1;\nPRODUCE\n\tc1 : 1;\n"},
    {"low-level merged process: token counts of conditions", merged_process<LLMP>, 0, NUMBERS, SAFE,
     "PLACE SAFE: 1, 2, 3;\n\nMARKING 1 : 1, 3 : 1;\n"
     "\nTRANSITION 1\nCONSUME 1 : 1;\nPRODUCE 2 : 1;\n"
     "\nTRANSITION 2\nCONSUME 2 : 1, 3 : 1;\nPRODUCE 1 : 1;\n"},
    {"stg merged process by names", merged_process<STGMP>, 0, NAMES, SAFE,
     "PLACE SAFE:\n\tc0,\n\tc1,\n\tc2;\n\nMARKING\n\tc0 : 1,\n\tc2 : 1;\n"
     "\nTRANSITION e0\nCONSUME\n\tc0 : 1;\nPRODUCE\n\tc1 : 1;\n"
     "\nTRANSITION e1\nCONSUME\n\tc1 : 1,\n\tc2 : 1;\nPRODUCE\n\tc0 : 1;\n"},
};

TEST(LolaWriter, WritesEveryKindAndMode) {
    for (const WriterCase& c : writer_cases) {
        SCOPED_TRACE(c.title);
        std::unique_ptr<NetVariant> net = c.make_net();
        std::ostringstream out;
        StreamWriter writer{out, c.fairness, c.use_numbers, c.safe};
        visit_net(writer, *net);
        EXPECT_EQ(out.str(), c.expected);
    }
}

// A fresh directory for the files of one test.
struct ScratchDir {
    // The process number keeps test programs that run side by side apart. Within one process every
    // ScratchDir has the same path, so two must not exist at once: the second would empty the
    // first.
    fs::path path = fs::temp_directory_path() / ("lola_writer_test_" + std::to_string(getpid()));
    ScratchDir() {
        // This initial removal also clears what a run that ended without the destructor left
        // behind.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchDir() { fs::remove_all(path); }
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LolaWriter, VisitorWritesTheFileReplacingItsContent) {
    ScratchDir dir;
    const std::string file = (dir.path / "net.lola").string();
    // The old content is longer than the new text, so any part of it that survived would show up
    // at the end.
    std::ofstream(file) << std::string(1000, 'x');
    std::unique_ptr<NetVariant> net = two_place_cycle();
    // The visitor gets no safety flag here, and the text it is compared with declares the places
    // SAFE.
    lola_visitor visitor{file, 1, NAMES};
    visit_net(visitor, *net);
    EXPECT_EQ(read_file(file), writer_cases[1].expected);
}

// Failures of the file form, each run in a child process of its own, since
// they raise the process-wide message level, which is the exit status.
struct FileFailureCase {
    const char* title;
    std::string file;       // "" stands for a file in a scratch directory
    rlim_t file_size_limit; // 0: none
    std::string message;    // regular expression for standard error
};

// p0 -> t0 -> p1 -> ... -> p99: a LoLA text of some kilobytes.
std::unique_ptr<NetVariant> long_chain() {
    std::vector<test_nets::PlaceSpec> places{{"p0", 1}};
    std::vector<std::string> transitions;
    std::vector<test_nets::Arc> arcs;
    // Step i adds transition t<i>, place p<i+1> and the two arcs through them; step 0 gives p0 ->
    // t0 -> p1. The result is 99 transitions and 100 places, with the only token in p0.
    for (int i = 0; i < 99; ++i) {
        std::string t = "t" + std::to_string(i), next = "p" + std::to_string(i + 1);
        places.push_back({next});
        transitions.push_back(t);
        arcs.push_back({"p" + std::to_string(i), t});
        arcs.push_back({t, next});
    }
    return variant_of(make_plain_net<LLNet>(places, transitions, arcs));
}

// Writes a long net to `file`, under a file size limit if one is given
// (the limit also bounds the captured standard error), and exits with the
// message level.
[[noreturn]] void write_and_exit(const std::string& file, rlim_t file_size_limit) {
    if (file_size_limit) {
        // By default SIGXFSZ ends the process when a write goes past the limit. Once it is
        // ignored, the write fails with EFBIG instead, and the writer can report "File too large".
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{file_size_limit, file_size_limit};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The net must be long enough for its text to exceed the limit of 1000 bytes; its 99
    // transitions take three lines each.
    std::unique_ptr<NetVariant> net = long_chain();
    lola_visitor visitor{file, 0, NUMBERS};
    visit_net(visitor, *net);
    // The process has to end here, both for [[noreturn]] and because the parent reads the level
    // from the exit status; after a reported error it expects 2.
    std::exit(static_cast<int>(error_level(0)));
}

// The suite's name ends in DeathTest, which makes GoogleTest run it before the other suites.
TEST(LolaWriterDeathTest, ReportsOpenAndWriteFailures) {
    ScratchDir dir;
    const std::string scratch_file = (dir.path / "net.lola").string();
    // The three cases fail at different points. A missing directory stops the opening, /dev/full
    // can be opened but refuses the data, and the size limit stops the writing partway. Each
    // pattern ends in $, so nothing may follow the message.
    const FileFailureCase cases[] = {
        {"directory does not exist", (dir.path / "missing" / "net.lola").string(), 0,
         "\nError: cannot open \".*/missing/net.lola\" for output\n$"},
        {"device full", "/dev/full", 0,
         "\nError: cannot write \"/dev/full\": No space left on device\n$"},
        {"file size limit reached", "", 1000,
         "\nError: cannot write \".*/net.lola\": File too large\n$"},
    };
    for (const FileFailureCase& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string file = c.file.empty() ? scratch_file : c.file;
        // Only the scratch file gets earlier content; in the other cases the name is a device or
        // lies in a directory that does not exist.
        if (file == scratch_file)
            std::ofstream(file) << "the earlier file\n";
        // The call runs in a child process, so the size limit, the ignored signal and the raised
        // message level do not reach the parent or the next case.
        EXPECT_EXIT(write_and_exit(file, c.file_size_limit), testing::ExitedWithCode(2), c.message);
        /* an earlier file stays as it was, with nothing beside it; a device is left alone */
        if (c.file == "/dev/full") {
            // A writer that moved a finished file over the name would have turned the device into
            // an ordinary file.
            EXPECT_TRUE(fs::is_character_file("/dev/full"));
        } else if (file == scratch_file) {
            std::ifstream in(file);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(text, "the earlier file\n");
            // A single entry means that no partly written file was left beside the earlier one.
            EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
        } else {
            // The failed opening must not have made the missing directory or the file in it.
            EXPECT_FALSE(fs::exists(file));
        }
    }
}

} // namespace
