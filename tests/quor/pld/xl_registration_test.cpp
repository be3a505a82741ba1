// Start-up of the FPGA-mapping package: its commands known in table order
// with their changes-network flags, and the trace level that xl_merge keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../command/child_process.h"
#include "../quor_streams.h"
#include "command/command.h"
#include "command/command_internal.h"
#include "pld/pld.h"
#include "pld/xln_internal.h"
#include "pld_test_support.h"

namespace {

// Checks that the entries of pld_commands stand in the command table with their flags and in
// order, and that xl_merge leaves XLN_DEBUG as it was set. The first test works in a child and
// reports through printed lines, which the parent parses. The second runs in this process, so it
// must put back TMPDIR and reset XLN_DEBUG when done. This initializer brings the environment up
// before the tests run.
const bool environment = quor_test::start_environment_once();

struct pld_command {
    const char* name;
    bool changes_network;
};

// The package's commands in registration order.
const pld_command pld_commands[] = {
    {"act_map", true},       {"xl_partition", true},  {"xl_merge", true},      {"xl_cover", true},
    {"xl_k_decomp", true},   {"xl_split", true},      {"_xl_nodevalue", false}, {"_xl_cnets", false},
    {"_xl_clb", false},      {"_xl_do_clb", true},    {"xl_imp", true},        {"xl_rl", true},
    {"xl_ao", true},         {"xl_decomp_two", true}, {"xl_part_coll", true},  {"xl_absorb", true},
    {"xl_coll_ck", true},
};

TEST(PldStartup, CommandsRegisteredInTableOrderWithTheirFlags) {
    quor_test::ChildRun run = quor_test::run_in_child([] {
        quor_test::start_environment();
        /* flags of the table */
        for (const pld_command& command : pld_commands) {
            // A missing name and a wrong flag give the same report line. The lookup is tested
            // first, so value is dereferenced only after a hit.
            char* value = nullptr;
            if (!avl_lookup(command_table, (char*)command.name, &value) ||
                (((command_descr_t*)value)->changes_network != 0) != command.changes_network)
                printf("wrong entry: %s\n", command.name);
        }
        /* registering again names every command in its order */
        auto texts = quor_test::quor_streams_of([] { init_pld(); });
        // The order is read from the warnings on quorerr: the environment is already started, so a
        // second init_pld redefines its commands one by one. For act_map the warning has 29
        // characters; taking off the 21 of the prefix and the closing quote leaves the 7 of the
        // name.
        std::istringstream lines(texts.second);
        const std::string prefix = "warning: redefining '";
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(prefix, 0) == 0 && line.back() == '\'')
                printf("%s\n", line.substr(prefix.size(), line.size() - prefix.size() - 1).c_str());
        return 0;
    });
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("wrong entry"), std::string::npos) << run.out;
    std::vector<std::string> registered;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        registered.push_back(line);
    // Where the next search starts, one past the last match. A name that occurs only before its
    // predecessor is therefore not found, while other names may stand in between.
    std::size_t at = 0;
    for (const pld_command& command : pld_commands) {
        SCOPED_TRACE(command.name);
        EXPECT_EQ(std::count(registered.begin(), registered.end(), command.name), 1);
        auto found = std::find(registered.begin() + at, registered.end(), command.name);
        ASSERT_NE(found, registered.end()) << "out of order";
        at = found - registered.begin() + 1;
    }
}

// xl_merge leaves the trace level of the previous command (here 2, so the
// pair matrix goes into a trace file of the temporary directory).
TEST(PldStartup, MergeKeepsTheTraceLevel) {
    // The process id keeps test processes that run at the same time out of each other's directory,
    // which matters because the trace files are counted below.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("xl_merge_trace_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The value is copied at once, since the setenv below may invalidate the pointer that getenv
    // returned.
    const char* saved = getenv("TMPDIR");
    std::string saved_value = saved ? saved : "";
    setenv("TMPDIR", dir.c_str(), 1);
    // Released from its owner because com_execute takes the address of the pointer and may replace
    // the network; the test frees whatever the pointer holds at the end.
    network_t* network = pld_test::network_of_blif(
                             ".model p\n.inputs a b c\n.outputs f g\n.names a b f\n11 1\n.names a c g\n11 1\n.end\n")
                             .release();
    std::string merge_file = (dir / "merge.txt").string();
    for (int level : {0, 2}) {
        XLN_DEBUG = level;
        quor_test::quor_streams_of([&] { com_execute(&network, ("xl_merge -l -F -o " + merge_file).c_str()); });
        EXPECT_EQ(XLN_DEBUG, level);
    }
    network_free(network);
    XLN_DEBUG = 0;
    if (saved)
        setenv("TMPDIR", saved_value.c_str(), 1);
    else
        unsetenv("TMPDIR");
    /* the pair matrix trace was written and kept */
    int traces = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        traces += entry.path().filename().string().rfind("xln.merge.merge_matrix.", 0) == 0;
    // Two runs but one file: level 0 writes no matrix trace, level 2 writes one.
    EXPECT_EQ(traces, 1);
    std::filesystem::remove_all(dir);
}

} // namespace
