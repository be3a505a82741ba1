// PLA files through the commands: read_pla in both forms, write_blif,
// espresso, verify and write_pla leave the standing cube space behind, and
// the shared benchmark PLAs and netlists come back equal from each round.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../command/child_process.h"
#include "../shared_data.h"
#include "command/command.h"
#include "espresso/espresso.h"
#include "io_test_support.h"

namespace {

namespace fs = std::filesystem;

class PlaNetwork : public io_test::CaughtStreams {
  protected:
    static void SetUpTestSuite() { quor_test::start_environment(); }
    static void TearDownTestSuite() { quor_test::stop_environment(); }

    void SetUp() override {
        io_test::CaughtStreams::SetUp();
        char pattern[] = "/tmp/pla_network_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        network = network_alloc();
    }
    void TearDown() override {
        network_free(network);
        fs::remove_all(folder);
        io_test::CaughtStreams::TearDown();
    }

    // Runs a command line with every "@" replaced by the temporary folder.
    int run(std::string line) {
        for (size_t at; (at = line.find('@')) != std::string::npos;)
            line.replace(at, 1, folder.string());
        return com_execute(&network, line.c_str());
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(folder / name) << text;
    }
    void clear_streams() {
        for (FILE* stream : {quorout, quorerr}) {
            rewind(stream);
            ASSERT_EQ(ftruncate(fileno(stream), 0), 0);
        }
    }

    fs::path folder;
    network_t* network = nullptr;
};

// The long names of a node list, separated by blanks.
std::string list_names(lsList_t* list) {
    std::string names;
    for (lsHandle_t* item = list->first; item; item = item->next)
        names += (names.empty() ? "" : " ") + std::string(((node_t*)item->data)->name);
    return names;
}

std::string space_shape() {
    return std::to_string(cube.num_binary_vars) + " binary of " + std::to_string(cube.num_vars) +
           " variables";
}

TEST_F(PlaNetwork, EveryPlaCommandLeavesTheStandingSpace) {
    /* 22 inputs, so that the PLA's space is wider than the standing one */
    std::string wide = ".i 22\n.o 2\n";
    for (int r = 0; r < 22; r++) {
        std::string row(22, '-');
        row[r] = '1';
        row[(r + 5) % 22] = '0';
        wide += row + (r % 3 ? " 10\n" : " 1-\n");
    }
    write("wide.pla", wide + ".e\n");
    write("bad.pla", ".i 2\n.o 1\n.ilb a b\n.ob a\n11 1\n.e\n");
    const char* const lines[] = {
        "read_pla @/wide.pla",
        "write_pla @/out.pla",
        "write_blif @/wide.blif",
        "espresso",
        "write_pla @/min.pla",
        "read_pla -c @/wide.pla",
        "espresso",
        "read_pla @/bad.pla",
        "read_pla -c @/min.pla",
        "verify -v @/wide.blif",
        "write_pla @/min.pla",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        run(line);
        if (std::string(line).rfind("verify", 0) != 0) {
            EXPECT_EQ(space_shape(), "20 binary of 20 variables");
        }
    }
    EXPECT_EQ(out(), "Networks compared equal.\n");
    EXPECT_EQ(err(), "Error reading pla: node a is already in the network.\n"
                     "read_pla: error reading PLA\n");
}

// The PLAs of the shared set whose product-term networks collapse in about
// a second under the sanitizers go through every step in both forms; the
// others are read in both forms and written as netlists (the benchmark
// bench/network_espresso runs every step on all of them).
const std::set<std::string> quick_plas = {"5xp1.pla", "9sym.pla",   "b12.pla",  "clip.pla",
                                          "e64.pla",  "misex2.pla", "rd73.pla", "rd84.pla",
                                          "sao2.pla", "vg2.pla"};

TEST_F(PlaNetwork, SharedPlasComeBackEqualFromEveryRound) {
    const fs::path data = PLA_DATA_DIR;
    if (!fs::is_directory(data))
        SHARED_DATA_MISSING() << "no " << data;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().extension() == ".pla")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << "no PLA in " << data;

    for (const fs::path& file : files) {
        std::string name = file.filename().string();
        bool quick = quick_plas.count(name) > 0;
        std::string inputs, outputs;
        for (std::string form : {"-s", "-c"}) {
            SCOPED_TRACE(name + " " + form);
            clear_streams();
            ASSERT_EQ(run("read_pla " + form + " \"" + file.string() + "\""), 0);
            ASSERT_EQ(run("write_blif @/source.blif"), 0);

            /* the same inputs and outputs in both forms */
            if (form == "-s") {
                inputs = list_names(network->pi);
                outputs = list_names(network->po);
            } else {
                EXPECT_EQ(list_names(network->pi), inputs);
                EXPECT_EQ(list_names(network->po), outputs);
            }
            if (!quick)
                continue;

            /* minimised (where the collapses are quick; compared by
               collapsing and with BDDs), written as a PLA, read back: the
               function of the source */
            std::string expected;
            if (quick && name != "o64.pla") {
                ASSERT_EQ(run("espresso"), 0);
                ASSERT_EQ(run("verify -v @/source.blif"), 0);
                ASSERT_EQ(run("verify -m bdd -v @/source.blif"), 0);
                expected += "Networks compared equal.\nNetworks compared equal.\n";
            }
            ASSERT_EQ(run("write_pla @/round.pla"), 0);
            ASSERT_EQ(run("read_pla " + form + " @/round.pla"), 0);
            ASSERT_EQ(run("verify -v @/source.blif"), 0);
            expected += "Networks compared equal.\n";
            EXPECT_EQ(out(), expected);
            EXPECT_EQ(err().find("not equ"), std::string::npos) << err();
        }
    }
}

// Netlists of the shared set without latches whose collapse takes at most a
// few seconds under the sanitizers (the others, C432 or my_adder for one,
// grow out of reach when collapsed).
const char* const quick_netlists[] = {"C17.blif",    "alu2.blif",  "apex6.blif",    "b1.blif",
                                      "b9.blif",     "c8.blif",    "cc.blif",       "cm138a.blif",
                                      "cm150a.blif", "cm42a.blif", "cm82a.blif",    "count.blif",
                                      "decod.blif",  "frg1.blif",  "majority.blif", "mux.blif",
                                      "pcle.blif",   "term1.blif", "x2.blif",       "z4ml.blif"};

TEST_F(PlaNetwork, SweptNetlistsVerifyEqualToTheirSources) {
    const fs::path data = BLIF_DATA_DIR;
    if (!fs::is_directory(data))
        SHARED_DATA_MISSING() << "no " << data;
    for (const char* name : quick_netlists) {
        SCOPED_TRACE(name);
        fs::path file = data / name;
        if (!fs::exists(file))
            SHARED_DATA_MISSING() << "no " << file;
        clear_streams();
        std::string source = "\"" + file.string() + "\"";
        ASSERT_EQ(run("read_blif " + source), 0);
        ASSERT_EQ(run("sweep"), 0);
        ASSERT_EQ(run("write_blif @/swept.blif"), 0);
        ASSERT_EQ(run("verify -v " + source + " @/swept.blif"), 0);
        EXPECT_EQ(out(), "Networks compared equal.\n");
    }
}

} // namespace
