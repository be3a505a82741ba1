// Every circuit of the shared BLIF benchmark folder (ISCAS-85, ISCAS-89 and
// MCNC netlists) reads through read_blif without a message, and print_io
// lists its declared inputs and outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../command/child_process.h"
#include "../shared_data.h"
#include "io_test_support.h"

namespace {

namespace fs = std::filesystem;

// Puts a blank before each name, so {"a", "b"} becomes " a b" and an empty list becomes "". The
// result can therefore be joined directly to a line header or matched as a line ending.
std::string items(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += " " + name;
    return text;
}

class BlifData : public io_test::CaughtStreams {
  protected:
    static void SetUpTestSuite() { quor_test::start_environment(); }
    static void TearDownTestSuite() { quor_test::stop_environment(); }
};

TEST_F(BlifData, EveryCircuitReadsAndListsItsInputsAndOutputs) {
    const fs::path folder = BLIF_DATA_DIR;
    if (!fs::is_directory(folder))
        SHARED_DATA_MISSING() << "no " << folder;
    std::vector<fs::path> files = io_test::blif_files(folder);
    ASSERT_FALSE(files.empty()) << "no BLIF file in " << folder;

    network_t* network = network_alloc();
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        // The rewind writes out pending output and moves the stream to 0 before the file is cut.
        // In the other order old text could land in the emptied file, and the listing below must
        // belong to this circuit alone.
        rewind(quorout);
        ASSERT_EQ(ftruncate(fileno(quorout), 0), 0);
        std::string command = "read_blif \"" + file.string() + "\"";
        EXPECT_EQ(com_execute(&network, command.c_str()), 0);
        EXPECT_EQ(err(), "");
        EXPECT_EQ(com_execute(&network, "print_io"), 0);

        /* the declared inputs come first, the declared outputs last; latch
           outputs and latch inputs lie between */
        std::vector<std::string> inputs = io_test::declared(io_test::file_text(file), ".inputs");
        std::vector<std::string> outputs = io_test::declared(io_test::file_text(file), ".outputs");
        std::string listing = out();
        // Without a newline, find gives npos and the sum wraps to 0. The input line is then empty
        // and fails the prefix check below.
        std::string input_line = listing.substr(0, listing.find('\n') + 1);
        std::string output_line = listing.substr(input_line.size());
        EXPECT_EQ(input_line.rfind("primary inputs:  " + items(inputs), 0), 0u) << input_line;
        std::string tail = items(outputs) + "\n";
        // Guards the unsigned subtraction below, which would wrap if the line were shorter than
        // the expected tail.
        ASSERT_GE(output_line.size(), tail.size());
        EXPECT_EQ(output_line.rfind("primary outputs: ", 0), 0u) << output_line;
        EXPECT_EQ(output_line.substr(output_line.size() - tail.size()), tail);
        // Each latch adds one primary input and one primary output. With 4 declared inputs and 3
        // latches the network has 7 primary inputs, and 7 - 3 = 4.
        EXPECT_EQ(network_num_pi(network) - lsLength(network->latch), (int)inputs.size());
        EXPECT_EQ(network_num_po(network) - lsLength(network->latch), (int)outputs.size());
    }
    network_free(network);
}

} // namespace
