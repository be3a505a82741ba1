// The FPGA writers' options: both commands start from debug 0 and long
// names, and leave the minimiser's debug mask and the name mode as their
// options set them, also when the command fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../command/child_process.h"
#include "espresso/espresso.h"
#include "network/network.h"
#include "node/node.h"

namespace {

// Command lines run in order in one process, and the two globals expected once the last of them
// has returned.
struct Case {
    const char* what;
    std::vector<const char*> lines;
    int debug;
    int name_mode;
};

TEST(PldWriters, OptionsStayAsTheyWereSet) {
    const Case cases[] = {
        {"write_pds -d -s", {"write_pds -d -s /dev/null"}, 1, SHORT_NAME_MODE},
        {"write_pds resets both",
         {"write_pds -d -s /dev/null", "write_pds /dev/null"},
         0,
         LONG_NAME_MODE},
        {"write_pds -s after chng_name",
         {"chng_name", "write_pds -s /dev/null"},
         0,
         SHORT_NAME_MODE},
        {"write_pds resets after chng_name",
         {"chng_name", "write_pds /dev/null"},
         0,
         LONG_NAME_MODE},
        {"write_xnf -d", {"write_xnf -p P -d -m none /dev/null"}, 1, LONG_NAME_MODE},
        {"write_xnf -s", {"chng_name", "write_xnf -s -p P -m none /dev/null"}, 0, SHORT_NAME_MODE},
        {"write_xnf without -p still took -d and -s", {"write_xnf -d -s"}, 1, SHORT_NAME_MODE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // debug and name_mode are globals of the process, so each case gets its own child and no
        // setting leaks into the next case.
        quor_test::ChildRun run = quor_test::run_in_child([&c] {
            quor_test::start_environment();
            network_t* network = network_alloc();
            for (const char* line : c.lines)
                com_execute(&network, line);
            // Both globals are packed into the one integer the child hands back: debug 1 with
            // short names gives 1 * 2 + 1 = 3, debug 0 with long names gives 0. They are read
            // before the environment is stopped.
            int settings = debug * 2 + (name_mode != LONG_NAME_MODE);
            network_free(network);
            quor_test::stop_environment();
            return settings;
        });
        EXPECT_EQ(run.status, c.debug * 2 + (c.name_mode != LONG_NAME_MODE)) << run.err;
    }
}

} // namespace
