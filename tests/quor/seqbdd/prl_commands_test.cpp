// The environment and latch-removal commands in this process: an expired
// time limit unwinds each of them, and env_verify_fsm -v names the outputs
// of the check network it skips.
#include "seqbdd_test_support.h"

namespace {

const bool started = ntbdd_test::start_once();

// In this process, so that the leak checker at its end sees any manager or
// BDD that an expired limit left behind.
TEST(PrlTimeLimit, ExpiredLimitUnwindsTheCommands) {
    std::string dir = seqbdd_test::fixture("");
    struct Case {
        std::string line, next;
    } cases[] = {
        {"env_seq_dc -t 5 " + dir + "toggle_env.blif", "env_seq_dc " + dir + "toggle_env.blif"},
        {"env_verify_fsm -t 5 " + dir + "follow_zero.blif " + dir + "toggle_env.blif",
         "env_verify_fsm " + dir + "follow_zero.blif " + dir + "toggle_env.blif"},
        {"remove_latches -t 5", "remove_latches"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        network_t* network = seqbdd_test::read_fixture("read_blif", "follow.blif");
        ASSERT_NE(network, nullptr);
        int status = 0;
        auto texts = quor_test::quor_streams_of([&] {
            util_time_limit_expire_next();
            status = com_execute(&network, c.line.c_str());
        });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(texts.first, "timeout occurred after 5 seconds\n");
        EXPECT_EQ(texts.second, "");
        EXPECT_EQ(network->dc_network, nullptr);
        EXPECT_TRUE(ntbdd_test::no_bdd_left(network));
        EXPECT_FALSE(util_time_limit_expired());

        /* the next command runs normally */
        texts = quor_test::quor_streams_of([&] { status = com_execute(&network, c.next.c_str()); });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(texts.first.find("timeout"), std::string::npos);
        network_free(network);
    }
}

// The check network's output s has no counterpart in the network: -v 1
// names it (the other verbose lines hold times and are not compared).
TEST(PrlEnvVerify, VerboseNamesTheSkippedOutputs) {
    std::string dir = seqbdd_test::fixture("");
    std::string line = "env_verify_fsm -v 1 " + dir + "follow_spare_output.blif " + dir + "toggle_env.blif";
    for (int verbose : {1, 0}) {
        SCOPED_TRACE(verbose);
        if (verbose == 0)
            line.replace(line.find("-v 1"), 4, "-v 0");
        network_t* network = seqbdd_test::read_fixture("read_blif", "follow.blif");
        ASSERT_NE(network, nullptr);
        int status = 0;
        auto texts = quor_test::quor_streams_of([&] { status = com_execute(&network, line.c_str()); });
        bool warned = texts.second.find("Warning: PO \"s\" is skipped\n") != std::string::npos;
        EXPECT_EQ(warned, verbose == 1) << texts.second;
        EXPECT_EQ(status, 0);
        network_free(network);
    }
}

} // namespace
