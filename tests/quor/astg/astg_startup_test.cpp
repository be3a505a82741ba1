// Start-up and shut-down of the state-machine and signal transition graph
// packages: their commands known to the interpreter in table order with
// their undo flags, and the graph daemons gone again at the end. Every test
// starts and stops the environment in a child process of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "../command/child_process.h"
#include "../quor_streams.h"
#include "astg/astg.h"
#include "command/command_internal.h"
#include "stg/stg.h"

namespace {

struct subsystem_command {
    const char* name;
    bool changes_network;
};

// The subsystem's commands in registration order: the state-machine table,
// then the basic, the synthesis and the hazard-removal tables of the
// signal transition graphs.
const subsystem_command subsystem_commands[] = {
    /* state machines */
    {"stg_extract", true},
    {"stg_to_network", true},
    {"state_assign", true},
    {"state_minimize", true},
    {"stg_cover", false},
    {"one_hot", true},
    {"_stg_dump_graph", false},
    /* basic */
    {"read_astg", true},
    {"_astg_flow", true},
    {"astg_current", false},
    {"astg_persist", true},
    {"astg_lockgraph", true},
    {"_astg_cycle", false},
    {"write_astg", false},
    {"astg_marking", true},
    {"_astg_irred", true},
    {"astg_contract", true},
    {"_astg_smc", false},
    {"_astg_mgc", false},
    /* synthesis */
    {"astg_syn", true},
    {"astg_print_sg", false},
    {"astg_print_stat", false},
    /* hazard removal */
    {"astg_csc", true},
    {"astg_to_f", true},
    {"astg_to_stg", true},
    {"astg_stg_scr", true},
    {"stg_to_astg", true},
    {"astg_state_min", true},
    {"astg_add_state", true},
    {"_stg_scc", false},
    {"_write_sg", false},
};

// The command names of the "warning: redefining 'NAME'" lines, in order.
std::vector<std::string> redefined_names(const std::string& warnings) {
    std::vector<std::string> names;
    std::istringstream lines(warnings);
    const std::string prefix = "warning: redefining '";
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0 && line.back() == '\'')
            names.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 1));
    return names;
}

TEST(AstgStartup, CommandsRegisteredOnceInTableOrder) {
    quor_test::ChildRun run = quor_test::run_in_child([] {
        quor_test::start_environment();
        /* registering the tables again names every command in its order */
        auto texts = quor_test::quor_streams_of([] {
            init_stg();
            init_astg();
        });
        for (const std::string& name : redefined_names(texts.second))
            printf("%s\n", name.c_str());
        return 0;
    });
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> registered;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        registered.push_back(line);

    /* each listed command once, and in the listed order */
    std::size_t at = 0;
    for (const subsystem_command& command : subsystem_commands) {
        SCOPED_TRACE(command.name);
        EXPECT_EQ(std::count(registered.begin(), registered.end(), command.name), 1);
        auto found = std::find(registered.begin() + at, registered.end(), command.name);
        ASSERT_NE(found, registered.end()) << "out of order";
        at = found - registered.begin() + 1;
    }
}

TEST(AstgStartup, EveryCommandKnownWithItsUndoFlagAndListedByHelp) {
    quor_test::ChildRun run = quor_test::run_in_child([] {
        quor_test::start_environment();
        int wrong = 0;
        for (const subsystem_command& command : subsystem_commands) {
            char* value = nullptr;
            if (!avl_lookup(command_table, (char*)command.name, &value) ||
                (((command_descr_t*)value)->changes_network != 0) != command.changes_network) {
                printf("wrong entry: %s\n", command.name);
                wrong++;
            }
        }
        /* help lists the commands; with -a the internal ones, named "_..." */
        network_t* network = nullptr;
        auto listed = quor_test::quor_streams_of([&] { com_execute(&network, "help"); });
        auto internal = quor_test::quor_streams_of([&] { com_execute(&network, "help -a"); });
        for (const subsystem_command& command : subsystem_commands)
            if ((command.name[0] == '_' ? internal : listed).first.find(command.name) ==
                std::string::npos) {
                printf("not listed: %s\n", command.name);
                wrong++;
            }
        quor_test::stop_environment();
        return wrong;
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
}

TEST(AstgStartup, ShutDownReleasesEveryGraphDaemonAndLeaksNothing) {
    quor_test::ChildRun run = quor_test::run_in_child([] {
        /* after start-up the record daemons give a new graph its record */
        quor_test::start_environment();
        astg_graph_t before{};
        astg_do_daemons(&before, nullptr, ASTG_DAEMON_NEW);
        int had_record = astg_get_slot(&before, 0) != nullptr;
        astg_do_daemons(&before, nullptr, ASTG_DAEMON_DELETE);

        /* after shut-down no daemon runs at all */
        quor_test::stop_environment();
        astg_graph_t after{};
        for (int kind : {ASTG_DAEMON_NEW, ASTG_DAEMON_DUP, ASTG_DAEMON_INVALID})
            astg_do_daemons(&after, &before, kind);
        int untouched = astg_get_slot(&after, 0) == nullptr && astg_get_slot(&after, 1) == nullptr;
        int leaks = 0;
#if defined(__SANITIZE_ADDRESS__)
        leaks = __lsan_do_recoverable_leak_check();
#endif
        printf("record %d, untouched %d, leaks %d\n", had_record, untouched, leaks);
        return 0;
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "record 1, untouched 1, leaks 0\n") << run.err;
}

} // namespace
