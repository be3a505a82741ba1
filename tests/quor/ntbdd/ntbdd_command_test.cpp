// The BDD commands that keep BDDs at the nodes, run as scripts on
// data/xgk.blif (f = a xor b, g = a b, k = a + b, all outputs; x = a' b'
// read by nothing), each in a child process: what they print (processor
// times masked), their status, and the time limit of _bdd_create.
#include "ntbdd_test_support.h"

#include <regex>

#include "../quor_streams.h"
#include "util/util.h"

namespace {

// The initialiser runs before the tests do, so the commands are ready for the first of them. The
// value itself is not read.
const bool started = ntbdd_test::start_once();

struct Case {
    const char* what;
    // The lines run in order on one network, so a later line sees the BDDs that an earlier one
    // left at the nodes.
    std::vector<const char*> lines;
    bool expire; // the time limit reports expiry at its first poll
    // Failures of earlier lines show up in the error text alone.
    int status;  // of the last line
    const char* out;
    const char* err;
};

// The number may be in plain or exponent form: both "0.01 sec" and "1e-05 sec" become "T sec", so
// the expected text does not depend on the speed of the machine.
std::string masked(const std::string& text) {
    return std::regex_replace(text, std::regex("CPU time used: [0-9.e+-]+ sec"),
                              "CPU time used: T sec");
}

TEST(NtbddCommands, BddsKeptAtTheNodes) {
    // TESTS_DIR has to be set, as a std::string cannot be built from a null pointer.
    const std::string fixture = std::string(getenv("TESTS_DIR")) + "/data/xgk.blif";
    // The expected texts follow from the functions. The xor f has size 3, a node for each variable
    // and one constant, because complemented edges let both branches share the lower node. With a
    // = 1, g = a b becomes b and k = a + b becomes 1; smoothing a out of g gives b + 0 = b. The
    // phases 0 1 fail for g and k because a = b = 0 makes both 0. The limit 31536001 is one second
    // more than 365 days of 86400 seconds.
    const Case cases[] = {
        {"_bdd_create, then the sizes and the managers",
         {"_bdd_stats", "_bdd_create f g k", "_bdd_size f", "_bdd_stats"},
         false,
         0,
         "bdd's for network xgk\nno bdd manager associated with the network\n"
         "ordering nodes\nconstructing BDDs\nCPU time used: T sec\n"
         "node: {f}, size 3\nbdd's for network xgk\nbdd manager #0 ----------\n",
         ""},
        {"implications",
         {"_bdd_create f g k", "_bdd_implies g k", "_bdd_implies k g", "_bdd_implies g k 0 1"},
         false,
         0,
         "ordering nodes\nconstructing BDDs\nCPU time used: T sec\n"
         "{g} set to 1 forces {k} to 1\n{k} set to 1 does not force {g} to 1\n"
         "{g} set to 0 does not force {k} to 1\n",
         ""},
        {"implies with a phase out of range",
         {"_bdd_create f g k", "_bdd_implies g k 2 1"},
         false,
         1,
         "ordering nodes\nconstructing BDDs\nCPU time used: T sec\n",
         "usage: bdd_implies n1 n2 [phase1 phase2]\n"
         "\tIf phase1 & phase2 are left out they are assumed both 1\n"},
        {"cofactor and smooth printed as networks",
         {"_bdd_create f g k", "_bdd_cofactor g a", "_bdd_smooth g a"},
         false,
         0,
         "ordering nodes\nconstructing BDDs\nCPU time used: T sec\n"
         "     {cofactor} = b\n     {smooth} = b\n",
         ""},
        {"smooth over a node never built",
         {"_bdd_create f g k", "_bdd_smooth g x"},
         false,
         1,
         "ordering nodes\nconstructing BDDs\nCPU time used: T sec\n",
         "_bdd_smooth: node does not have a BDD\n"},
        {"compose, implies and cofactor refuse a node without a BDD",
         {"_bdd_create g", "_bdd_compose g a x", "_bdd_implies g x", "_bdd_cofactor g k"},
         false,
         1,
         "ordering nodes\nconstructing BDDs\nCPU time used: T sec\n",
         "_bdd_compose: node does not have a BDD\n_bdd_implies: node does not have a BDD\n"
         "_bdd_cofactor: node does not have a BDD\n"},
        {"an unknown ordering method",
         {"_bdd_create -o bogus f"},
         false,
         1,
         "",
         "unknown ordering method: bogus\n"
         "usage: bdd_create [-l] [-o ordering_style] [-t time_limit] node1 node2 ...\n"
         "\t-l: build the bdd local to the specified nodes; not stored\n"
         "\tordering_style is one of the following: dfs, random\n"},
        {"a time limit beyond a year",
         {"_bdd_create -t 31536001 f"},
         false,
         1,
         "",
         "usage: bdd_create [-l] [-o ordering_style] [-t time_limit] node1 node2 ...\n"
         "\t-l: build the bdd local to the specified nodes; not stored\n"
         "\tordering_style is one of the following: dfs, random\n"},
        {"local BDDs are not kept; a random order builds the same functions",
         {"_bdd_create -l f g", "_bdd_stats", "_bdd_create -o random -t 100 f g k",
          "_bdd_cofactor k a"},
         false,
         0,
         "ordering nodes\nconstructing BDDs\nCPU time used: T sec\n"
         "bdd's for network xgk\nno bdd manager associated with the network\n"
         "ordering nodes\nconstructing BDDs\nCPU time used: T sec\n     {cofactor} = -1-\n",
         ""},
        {"a time-out leaves no BDD and no manager",
         {"_bdd_create -t 1 f g k", "_bdd_stats"},
         true,
         0,
         "ordering nodes\nconstructing BDDs\ntimeout occurred after 1 seconds\n"
         "bdd's for network xgk\nno bdd manager associated with the network\n",
         ""},
        {"a second _bdd_create replaces the first manager's BDDs",
         {"_bdd_create f", "_bdd_create f g", "_bdd_stats", "_bdd_print a"},
         false,
         0,
         "ordering nodes\nconstructing BDDs\nCPU time used: T sec\n"
         "ordering nodes\nconstructing BDDs\nCPU time used: T sec\n"
         "bdd's for network xgk\nbdd manager #0 ----------\n"
         "node: a\n1: constant 1\n2: index 0, then 1, else !1\nroot 2\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A child process gives each case fresh managers and a fresh time limit, so what one
        // script leaves behind cannot change the output of the next.
        quor_test::ChildRun run = quor_test::run_in_child([&c, &fixture] {
            network_t* network = network_alloc();
            com_execute(&network, ("read_blif " + fixture).c_str());
            // The expiry is armed after the file is read, so that the first poll to meet it
            // belongs to the script and not to the reading.
            if (c.expire)
                util_time_limit_expire_next();
            int status = 0;
            // A failing line does not end the script. The case with compose, implies and cofactor
            // relies on this to collect three messages in one run, and the time-out case ends with
            // status 0 because its last line is _bdd_stats.
            for (const char* line : c.lines)
                status = com_execute(&network, line);
            // Captured output may still sit in the buffer of stdio, and it has to be written out
            // before the child ends.
            fflush(stdout);
            /* no BDD is left unowned: the leak checker of the child */
            network_free(network);
            return status;
        });
        EXPECT_EQ(run.status, c.status);
        // Processor times are printed to the standard output, so the error text is compared
        // unmasked.
        EXPECT_EQ(masked(run.out), c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

} // namespace

namespace {

// In this process, so that the leak checker at its end sees a manager that
// outlived its BDDs.
TEST(NtbddCommands, ManagersEndWithTheirBddsOrTheirTimeOut) {
    const std::string read = "read_blif " + std::string(getenv("TESTS_DIR")) + "/data/xgk.blif";
    // Both rounds give the same command a limit of 5 seconds. In the first it finishes in time and
    // the BDDs stay at the nodes; in the second it gives up, returns 1 and leaves none.
    for (bool expire : {false, true}) {
        SCOPED_TRACE(expire ? "timed out" : "kept at the nodes");
        network_t* network = network_alloc();
        int status = 0;
        auto texts = quor_test::quor_streams_of([&] {
            com_execute(&network, read.c_str());
            if (expire)
                util_time_limit_expire_next();
            status = com_execute(&network, "_bdd_create -t 5 f g k");
        });
        EXPECT_EQ(status, expire ? 1 : 0);
        // This must be asked before the network is freed, since in the first round the nodes still
        // hold their BDDs and freeing the network releases them.
        EXPECT_EQ(ntbdd_test::no_bdd_left(network), expire);
        EXPECT_EQ(texts.first.find("timeout occurred after 5 seconds\n") != std::string::npos,
                  expire);
        /* the limit is over: later work is not cut short */
        EXPECT_FALSE(util_time_limit_expired());
        network_free(network);
    }
}

} // namespace

namespace {

TEST(NtbddCommands, BddTestOnANetworkWithoutOutputs) {
    network_t* network = network_alloc();
    // One input and no output is enough to reach the refusal: the command returns 1, writes its
    // message to the error stream and prints nothing else.
    network_test::add_input(network, "a");
    int status = 0;
    // The command receives the address of the network pointer, but after the refusal the same
    // network is still there for the test to free.
    auto texts = quor_test::quor_streams_of([&] { status = com_execute(&network, "_bdd_test"); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(texts.first, "");
    EXPECT_EQ(texts.second, "_bdd_test: network has no primary outputs\n");
    network_free(network);
}

} // namespace
