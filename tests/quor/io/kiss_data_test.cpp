// Every machine of the shared KISS2 folder (MCNC finite-state machines)
// reads through read_kiss with the counts its header gives, and the table
// that write_kiss makes of it reads back into the same state graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../command/child_process.h"
#include "../shared_data.h"
#include "command/command.h"
#include "io_test_support.h"
#include "stg/stg.h"

namespace {

namespace fs = std::filesystem;

int count_of(stg_t* stg, int slot) { return (int)(std::intptr_t)g_get_g_slot_static(stg, slot); }

const char* state_name(vertex_t* state) {
    return state ? (const char*)g_get_v_slot_static(state, STG_STATE_NAME) : "(none)";
}

// The graph as text: its counts and start state, then every state with its
// transitions in order, read from the slots. The states are sorted by name:
// a table read back meets next states in another order.
std::string graph_text(stg_t* stg) {
    std::ostringstream text;
    text << count_of(stg, STG_NUM_INPUTS) << " " << count_of(stg, STG_NUM_OUTPUTS) << " "
         << count_of(stg, STG_NUM_TRANSITIONS) << " " << count_of(stg, STG_NUM_STATES) << " "
         << state_name((vertex_t*)g_get_g_slot_static(stg, STG_START_STATE)) << "\n";
    std::vector<std::string> states;
    for (lsHandle_t* vertex = g_get_vertices(stg)->first; vertex; vertex = vertex->next) {
        vertex_t* state = (vertex_t*)vertex->data;
        std::string line = std::string(state_name(state)) + ":";
        for (lsHandle_t* edge = g_get_out_edges(state)->first; edge; edge = edge->next) {
            edge_t* transition = (edge_t*)edge->data;
            line += std::string(" ") +
                    (const char*)g_get_e_slot_static(transition, STG_INPUT_CUBE) + "/" +
                    (const char*)g_get_e_slot_static(transition, STG_OUTPUT_STRING) + "->" +
                    state_name(g_e_dest(transition));
        }
        states.push_back(line);
    }
    std::sort(states.begin(), states.end());
    for (const std::string& line : states)
        text << line << "\n";
    return text.str();
}

// The value of a header line ".<option> N" of a KISS2 text, -1 without one.
int header_value(const std::string& text, const std::string& option) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        int value;
        if (words >> word && word == option && words >> value)
            return value;
    }
    return -1;
}

class KissData : public io_test::CaughtStreams {
  protected:
    static void SetUpTestSuite() { quor_test::start_environment(); }
    static void TearDownTestSuite() { quor_test::stop_environment(); }
};

TEST_F(KissData, EveryMachineReadsAndWritesBackTheSameGraph) {
    const fs::path folder = KISS2_DATA_DIR;
    if (!fs::is_directory(folder))
        SHARED_DATA_MISSING() << "no " << folder;
    int machines = 0;
    network_t* network = network_alloc();
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".kiss2")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        machines++;

        /* read as the command reads it, with the header's counts */
        std::string command = "read_kiss \"" + entry.path().string() + "\"";
        ASSERT_EQ(com_execute(&network, command.c_str()), 0);
        stg_t* stg = network_stg(network);
        ASSERT_NE(stg, nullptr);
        EXPECT_EQ(network_name(network), entry.path().filename().string());
        std::string text = io_test::file_text(entry.path());
        EXPECT_EQ(count_of(stg, STG_NUM_INPUTS), header_value(text, ".i"));
        EXPECT_EQ(count_of(stg, STG_NUM_OUTPUTS), header_value(text, ".o"));
        EXPECT_EQ(count_of(stg, STG_NUM_TRANSITIONS), header_value(text, ".p"));
        /* the header does not count the state "*" that stands for every state */
        EXPECT_EQ(count_of(stg, STG_NUM_STATES) - (stg_get_state_by_name(stg, "*") != nullptr),
                  header_value(text, ".s"));

        /* written and read again */
        FILE* written = tmpfile();
        ASSERT_NE(written, nullptr);
        ASSERT_EQ(write_kiss(written, stg), 1);
        rewind(written);
        error_init();
        stg_t* again = nullptr;
        EXPECT_EQ(read_kiss(written, &again), 1) << error_string();
        fclose(written);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(graph_text(again), graph_text(stg));
        stg_free(again);
    }
    network_free(network);
    EXPECT_GT(machines, 0) << "no KISS2 file in " << folder;
}

} // namespace
