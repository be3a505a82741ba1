// The interpreter on real networks: the copy saved before network-changing
// commands, `undo`, the release of that copy and of the best networks of
// `_best` and `source -l` at the end of the environment, and `_iloop`
// releasing the current network.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_process.h"
#include "command/command_internal.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "util/util.h"

namespace {

using quor_test::ChildRun;
using quor_test::run_in_child;

// The primary input names of a network, separated by blanks.
std::string input_names(network_t* network) {
    std::string names;
    lsGen_t* gen;
    node_t* node;
    foreach_primary_input(network, gen, node) names +=
        (names.empty() ? "" : " ") + std::string(node->name);
    return names;
}

// `t NAME` adds a primary input NAME (registered as changing the network).
int add_input_command(network_t** network, int argc, char** argv) {
    node_t* node = node_alloc();
    node->name = util_strsav(argv[1]);
    network_add_primary_input(*network, node);
    return 0;
}

// `p` writes the input names (registered as not changing the network).
int print_inputs_command(network_t** network, int argc, char** argv) {
    fprintf(quorout, "[%s]\n", input_names(*network).c_str());
    return 0;
}

// The environment with both test commands, on an empty current network.
network_t* start_with_test_commands() {
    quor_test::start_environment();
    com_add_command("t", add_input_command, 1);
    com_add_command("p", print_inputs_command, 0);
    return network_alloc();
}

void stop(network_t* network) {
    network_free(network);
    quor_test::stop_environment();
}

TEST(UndoNetwork, UndoSwapsWithTheCopyFromBeforeTheLastChange) {
    struct Case {
        const char* line;
        const char* out;
    };
    const Case cases[] = {
        {"t a; t b; p; undo; p; undo; p", "[a b]\n[a]\n[a b]\n"},
        // a command that does not change the network leaves the copy alone
        {"t a; t b; p; p; undo; p", "[a b]\n[a b]\n[a]\n"},
        // the autoexec line's changing command replaces the copy, as nested lines do
        {"t a; set autoexec \"t b\"; unset autoexec; p; undo; p", "[a b]\n[a]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ChildRun run = run_in_child([&c] {
            network_t* network = start_with_test_commands();
            int status = com_execute(&network, c.line);
            stop(network);
            return status;
        });
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

TEST(UndoNetwork, SavedCopyIsTakenBeforeEachChangingCommand) {
    ChildRun run = run_in_child([] {
        network_t* network = start_with_test_commands();
        com_execute(&network, "t a");
        printf("saved [%s]\n", input_names(backup_network).c_str());
        com_execute(&network, "t b; p");
        printf("saved [%s]\n", input_names(backup_network).c_str());
        network_t* kept = backup_network;
        com_execute(&network, "p; echo x");
        printf("%s\n", kept == backup_network ? "kept" : "replaced");

        /* a nested changing command takes the copy of the network it finds */
        com_execute(&network, "set autoexec \"t c\"");
        printf("saved [%s]\n", input_names(backup_network).c_str());
        stop(network);
        return 0;
    });
    EXPECT_EQ(run.out, "saved []\n"
                       "[a b]\n"
                       "saved [a]\n"
                       "[a b]\n"
                       "x \n"
                       "kept\n"
                       "saved [a b]\n");
    EXPECT_EQ(run.err, "");
}

TEST(UndoNetwork, SavedCopySharesNoNodeWithTheCurrentNetwork) {
    ChildRun run = run_in_child([] {
        network_t* network = start_with_test_commands();
        com_execute(&network, "t a; t b");

        /* with the current network gone first, the copy is read whole */
        network_free(network);
        network = nullptr;
        lsGen_t* gen;
        node_t* node;
        foreach_node(backup_network, gen, node) printf("%s/%d ", node->name, node->nin);
        printf("\n");
        com_execute(&network, "undo; p");
        stop(network);
        return 0;
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "a/0 \n[a]\n");
    EXPECT_EQ(run.err, "");
}

// Nodes released while the test's free daemon is registered.
int released_nodes = 0;

void count_release(node_t*, node_t*) { released_nodes++; }

TEST(UndoNetwork, EndReleasesTheSavedCopyBeforeTheDaemonsGo) {
    ChildRun run = run_in_child([] {
        network_t* network = start_with_test_commands();
        com_execute(&network, "t a; t b; t c");
        node_register_daemon(DAEMON_FREE, count_release);
        network_free(network);
        printf("current %d\n", released_nodes);

        /* the saved copy holds a and b */
        released_nodes = 0;
        quor_test::stop_environment();
        printf("saved %d\n", released_nodes);
        return 0;
    });
    EXPECT_EQ(run.out, "current 3\nsaved 2\n");
}

TEST(UndoNetwork, EndReleasesTheBestNetworksBeforeTheDaemonsGo) {
    // The script's runs add b, then c, then fail; the second run is the best
    // of the loop. At the end: the saved copy [a b], the best of `_best` [a]
    // and the best of the loop [a b c].
    std::string script = quor_test::new_output_file();
    std::ofstream(script) << "next\n";
    ChildRun run = run_in_child([&script] {
        network_t* network = start_with_test_commands();
        std::string line = "t a; _best; alias next s1; alias s1 \"t b; alias next s2\"; "
                           "alias s2 \"t c; alias next s3\"; alias s3 nosuch; source -l " +
                           script;
        int status = com_execute(&network, line.c_str());
        node_register_daemon(DAEMON_FREE, count_release);
        network_free(network);
        printf("status %d, current %d\n", status, released_nodes);

        released_nodes = 0;
        quor_test::stop_environment();
        printf("kept %d\n", released_nodes);
        return 0;
    });
    remove(script.c_str());
    EXPECT_EQ(run.out, "status 1, current 3\nkept 6\n");
}

// In memory shared with the parent: the child's current network pointer and
// the count of its nodes that the free daemon saw released.
struct SharedState {
    network_t* network;
    int released;
};
SharedState* shared = nullptr;

void count_shared_release(node_t* node, node_t*) {
    if (node->network == shared->network)
        shared->released++;
}

TEST(UndoNetwork, EndlessLoopReleasesTheCurrentNetworkThenWaits) {
    void* memory = mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    shared = static_cast<SharedState*>(memory);
    shared->released = -1;

    pid_t pid = fork();
    if (pid == 0) {
        shared->network = start_with_test_commands();
        com_execute(&shared->network, "t a; t b; t c");
        node_register_daemon(DAEMON_FREE, count_shared_release);
        shared->released = 0;
        com_execute(&shared->network, "_iloop");
        _exit(0);
    }

    bool waiting = quor_test::wait_for([&] {
        return shared->released == 3 && shared->network == nullptr &&
               quor_test::process_state(pid) == 'S';
    });
    EXPECT_TRUE(waiting) << "released " << shared->released;
    kill(pid, SIGTERM);
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    EXPECT_TRUE(WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == SIGTERM);
    munmap(memory, sizeof(SharedState));
}

TEST(UndoNetwork, HundredChangesAndUndosLeaveNothingBehind) {
    /* in this process, so that the leak checker sees everything at exit */
    network_t* network = start_with_test_commands();
    for (int i = 0; i < 100; i++) {
        std::string line = "t n" + std::to_string(i);
        ASSERT_EQ(com_execute(&network, line.c_str()), 0);
    }
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(com_execute(&network, "undo"), 0);
    EXPECT_EQ(network_num_pi(network), 100); // an even number of swaps
    stop(network);
}

} // namespace
