// The BLIF writer and its line-breaking layer: pieces and the break column,
// and round trips (written, read back and written again with the same text)
// over the fixtures of the case tables, generated networks and the shared
// BLIF circuits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../e2e/e2e_cases.h"
#include "../command/child_process.h"
#include "../network/network_test_support.h"
#include "../shared_data.h"
#include "../stream_text.h"
#include "io_test_support.h"
#include "latch/latch.h"
#include "map/map.h"

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

using io_test::read_blif_text;

std::string blif_of(network_t* network, int short_names) {
    return stream_text([&](FILE* stream) { write_blif(stream, network, short_names, 0); });
}

/* ------------------------------------------------------------------------ */
/* Line breaking                                                             */
/* ------------------------------------------------------------------------ */

TEST(LineBreaking, PiecesBreakBeforeTheColumnAndNeverSplit) {
    const std::string name2000(2000, 'n');
    const std::string name5000(5000, 'm');
    struct Case {
        const char* title;
        const char* break_string;
        int column;
        std::vector<std::string> pieces;
        std::string expected;
    };
    const std::string x70(70, 'x');
    const Case cases[] = {
        {"a piece ending at the column stays", "\\\n", 78, {x70, "12345678"}, x70 + "12345678"},
        {"one more character breaks", "\\\n", 78, {x70, "123456789"}, x70 + "\\\n123456789"},
        {"a newline starts the column again",
         "\\\n",
         78,
         {x70 + "\n", x70, "12345678"},
         x70 + "\n" + x70 + "12345678"},
        {"a short piece counts from its last newline",
         "\\\n",
         78,
         {x70, "a\nbcd\ne", x70, "1234567"},
         x70 + "a\nbcd\ne" + x70 + "1234567"},
        {"a long piece is written whole", "\\\n", 78, {"ab", name2000}, "ab\\\n" + name2000},
        {"no break string, no break", nullptr, 10, {x70, "12345678"}, x70 + "12345678"},
        {"the break string counts",
         "\n  ",
         10,
         {"12345678", "abc", "defghi"},
         "12345678\n  abc\n  defghi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::string text = stream_text([&](FILE* stream) {
            io_fput_params(c.break_string, c.column);
            for (const std::string& piece : c.pieces)
                io_fputs_break(stream, piece.c_str());
        });
        EXPECT_EQ(text, c.expected);
    }

    /* formatted pieces of any length, under the same rule */
    std::string text = stream_text([&](FILE* stream) {
        io_fput_params("\\\n", 78);
        io_fprintf_break(stream, "%s", x70.c_str());
        io_fprintf_break(stream, " %s=%d", name5000.c_str(), 7);
    });
    EXPECT_EQ(text, x70 + "\\\n " + name5000 + "=7");
}

TEST(LineBreaking, CharactersAreCountedWithoutBreakTests) {
    std::vector<int> columns;
    std::string text = stream_text([&](FILE* stream) {
        io_fput_params("\\\n", 2);
        for (char c : std::string("abc\nd"))
            columns.push_back(io_fputc_break(stream, c));
    });
    EXPECT_EQ(text, "abc\nd");
    EXPECT_EQ(columns, (std::vector<int>{1, 2, 3, 0, 1}));
}

/* ------------------------------------------------------------------------ */
/* Round trips                                                               */
/* ------------------------------------------------------------------------ */

class WriteBlif : public io_test::CaughtStreams {
  protected:
    static void SetUpTestSuite() { quor_test::start_environment(); }
    static void TearDownTestSuite() { quor_test::stop_environment(); }

    // The network read from a text, which must read without a message.
    network_t* read_clean(const std::string& text) {
        io_test::ReadOutcome outcome = read_blif_text(text);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.errors, "");
        EXPECT_NE(outcome.network, nullptr);
        if (outcome.network)
            network_reset_short_name(outcome.network);
        return outcome.network;
    }

    // Written, read back and written again: the second text holds the same
    // tables as the first, in the order in which the reader met their names
    // (the node order of the network read), with long names and with short
    // ones (the short-name text is read back and written under the names it
    // gave). The first text.
    std::string expect_round_trip(network_t* network) {
        std::string text = blif_of(network, 0);
        std::vector<std::string> firsts = {text};
        /* the don't-care section keeps the short names of its own network */
        if (!network->dc_network)
            firsts.push_back(blif_of(network, 1));
        for (const std::string& first : firsts)
            EXPECT_EQ(tables_of(written_again(first)), tables_of(first));
        return text;
    }

    // The text read and written again with long names.
    std::string written_again(const std::string& text) {
        network_t* network = read_clean(text);
        std::string again = network ? blif_of(network, 0) : "";
        network_free(network);
        return again;
    }

    // The directives of a BLIF text with their rows (continued lines
    // joined), each with the number of its model section, sorted.
    static std::vector<std::string> tables_of(const std::string& text) {
        std::vector<std::string> tables;
        int section = 0;
        std::istringstream lines(text);
        for (std::string line, pending; std::getline(lines, line);) {
            pending += line;
            if (!line.empty() && line.back() == '\\')
                continue;
            if (pending.rfind(".exdc", 0) == 0)
                section++;
            if (pending[0] == '.' || tables.empty())
                tables.push_back(std::to_string(section) + " " + pending);
            else
                tables.back() += "\n" + pending;
            pending.clear();
        }
        std::sort(tables.begin(), tables.end());
        return tables;
    }
};

TEST_F(WriteBlif, EveryFixtureOfTheCaseTablesWritesBackTheSame) {
    int fixtures = 0;
    for (const auto& entry : fs::directory_iterator(IO_CASES_DIR)) {
        if (entry.path().extension() != ".cases")
            continue;
        for (const E2ECase& c : parse_cases_file(entry.path().string())) {
            for (const auto& [name, parts] : c.inputs) {
                if (fs::path(name).extension() != ".blif")
                    continue;
                std::string text;
                for (const auto& [part, times] : parts)
                    for (long i = 0; i < times; i++)
                        text += part;
                io_test::ReadOutcome outcome = read_blif_text(text, name.c_str());
                if (outcome.status != 1 || !outcome.network) {
                    network_free(outcome.network);
                    continue;
                }
                SCOPED_TRACE(c.source + ": " + name);
                network_reset_short_name(outcome.network);
                expect_round_trip(outcome.network);
                network_free(outcome.network);
                fixtures++;
            }
        }
    }
    EXPECT_GE(fixtures, 10);
}

TEST_F(WriteBlif, GeneratedNetlistsWriteBackTheSame) {
    for (unsigned seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        /* tables that reduce to buffers of other tables are folded into
           their outputs by the first read of the written text: the round trip
           starts from that text */
        network_t* network = read_clean(io_test::generated_blif(3000, seed));
        ASSERT_NE(network, nullptr);
        std::string text = blif_of(network, 0);
        network_free(network);
        network = read_clean(text);
        ASSERT_NE(network, nullptr);
        expect_round_trip(network);
        network_free(network);
    }
}

// The latches of a BLIF text, each as "output type value" (the written
// input name may differ from the source's).
std::vector<std::string> latch_lines(const std::string& text) {
    std::vector<std::string> latches;
    io_test::ReadOutcome outcome = read_blif_text(text);
    for (lsHandle_t* item = outcome.network->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        latches.push_back(std::string(latch->latch_output->name) + " " +
                          std::to_string(latch->synch_type) + " " +
                          std::to_string(latch->initial_value));
    }
    network_free(outcome.network);
    return latches;
}

TEST_F(WriteBlif, EverySharedCircuitWritesBackTheSameWithItsInterface) {
    const fs::path folder = BLIF_DATA_DIR;
    if (!fs::is_directory(folder))
        SHARED_DATA_MISSING() << "no " << folder;
    std::vector<fs::path> files = io_test::blif_files(folder);
    ASSERT_FALSE(files.empty()) << "no BLIF file in " << folder;

    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string source = io_test::file_text(file);
        network_t* network = read_clean(source);
        ASSERT_NE(network, nullptr);
        std::string text = expect_round_trip(network);
        network_free(network);

        for (const char* directive : {".inputs", ".outputs"})
            EXPECT_EQ(io_test::declared(text, directive), io_test::declared(source, directive))
                << directive;
        EXPECT_EQ(latch_lines(text), latch_lines(source));
    }
}

} // namespace

/* ------------------------------------------------------------------------ */
/* Latch gates and the don't-care section                                    */
/* ------------------------------------------------------------------------ */

// In the net-list form the don't-care function of a latch input is written
// under the name of the latch gate's data input when the gate buffers it; a
// complex latch gate loses it with a warning.
TEST_F(WriteBlif, LatchGatesKeepOrDropTheirDontCares) {
    network_t* current = nullptr;
    const std::string data = std::string(IO_CASES_DIR) + "/data/";
    for (const std::string& command :
         {"read_library " + data + "gates.genlib", "read_library -a " + data + "cells.genlib"})
        ASSERT_EQ(com_execute(&current, command.c_str()), 0) << err();
    network_t* network = read_clean(".model t\n.inputs x e\n.outputs q p\n"
                                    ".gate nand2 a=x b=e O=f\n"
                                    ".mlatch dff D=f Q=q NIL 0\n"
                                    ".mlatch hold D=x E=e Q=p NIL 1\n.end\n");
    ASSERT_NE(network, nullptr);

    /* the don't-care network: x e for each latch input, under its name */
    network_t* dc = network_alloc();
    node_t* x = network_test::add_input(dc, "x");
    node_t* e = network_test::add_input(dc, "e");
    std::string complex_driver;
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        node_t* input = ((latch_t*)item->data)->latch_input;
        if (std::string(lib_gate_name(lib_gate_of(input->fanin[0]))) == "hold")
            complex_driver = input->fanin[0]->name;
        node_t* function = network_test::add_internal(
            dc, (std::string("dc_") + input->name).c_str(), {x, e}, {"11"});
        network_test::add_output(dc, function, input->name);
    }
    network->dc_network = dc;

    std::string text = stream_text([&](FILE* stream) { write_blif(stream, network, 0, 1); });
    EXPECT_EQ(err(),
              "warning: can't preserve dont-care info for complex latch " + complex_driver + "\n");
    std::string section = text.substr(text.find(".exdc"));
    EXPECT_EQ(section, ".exdc \n.inputs x e\n.outputs f\n.names x e f\n11 1\n.end\n");
    network_free(network);
}
