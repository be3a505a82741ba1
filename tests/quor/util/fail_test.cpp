// The fatal stop for internal inconsistencies.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "../exact_text.h"
#include "util/util.h"

namespace {

TEST(FailDeath, ReportsFlushesAndAborts) {
    std::string out = quor_test::new_output_file();
    // EXPECT_EXIT runs the block in a child process that ends by signal, and abort need not write
    // out buffered text, so fail has to flush open streams first.
    EXPECT_EXIT(
        {
            quor_test::write_unflushed(out, "result so far");
            fail("node/node", 585, "node_num_literal: node does not have a function");
        },
        testing::KilledBySignal(SIGABRT),
        quor_test::exact("Fatal error: file node/node, line 585\n"
                         "node_num_literal: node does not have a function\n"));
    // Read by the parent once the child is dead.
    EXPECT_EQ(quor_test::file_text(out), "result so far");
    remove(out.c_str());
}

} // namespace
