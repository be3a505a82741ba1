// The hazard-removal program solved by the outside solver: the solver run
// here or through the remote shell, failures, and no file left behind. Each
// case runs in a child process whose PATH holds the stand-ins run_lindo and
// rsh, then the system's directories (for awk).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "../environment_once.h"
#include "../scratch_dir.h"
#include "array/array.h"
#include "astg/astg.h"
#include "command/command.h"
#include "network/network.h"
#include "quor.h"

namespace {

const bool started = quor_test::start_environment_once();

// The stand-ins in bin/, a temporary directory whose name holds blanks and
// quotes, and the working directory of the run, holding a lindo.awk that
// must never run.
struct lindo_stand : quor_test::ScratchDir {
    std::string work = (dir / "work").string(), log = (dir / "log").string();

    explicit lindo_stand(bool with_solver) : ScratchDir("lindo_test", "tmp dir 'odd'") {
        if (with_solver)
            place("run_lindo", STANDIN_RUN_LINDO);
        place("rsh", STANDIN_RSH);
        std::filesystem::create_directories(work);
        std::ofstream(work + "/lindo.awk") << "BEGIN { system(\"touch hacked\") }\n";
    }
    std::string log_text() const {
        std::ifstream file(log);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    bool hostile_script_ran() const { return access((work + "/hacked").c_str(), F_OK) == 0; }
};

// Minimises x0 (and x1 with `two`) subject to x0 >= 4 in a child with
// lindo_host set to `host`, at the debug level; the solver's cost ends the
// output as "cost %f".
quor_test::ChildRun solve_small(const lindo_stand& stand, const char* host, int debug = 0,
                                bool two = false) {
    const std::vector<std::string> env = {"PATH=" + stand.bin.string() + ":/usr/bin:/bin",
                                          "STANDIN_LOG=" + stand.log};
    return quor_test::run_in_scratch(stand, env, stand.work, [&] {
        quorerr = stderr;
        network_t* network = network_alloc();
        std::string set = std::string("set lindo_host ") + host;
        if (com_execute(&network, set.c_str()) != 0)
            return 1;
        array_t* constraints = array_make(lp_constraint_t*, 0);
        array_t* objective = array_make(int, 0);
        array_t* names = array_make(char*, 0);
        array_store_last(int, objective, 0);
        array_store_last(char*, names, (char*)"X_a");
        if (two) {
            array_store_last(int, objective, 1);
            array_store_last(char*, names, (char*)"X_b");
        }
        int var = 0, coef = 1;
        add_constr(constraints, lp_new_constr(1, &var, &coef, 4.0, 1, -1));
        double values[2] = {0.0, 0.0};
        int evaluations = 0;
        astg_debug_flag = debug;
        double cost = solve_lp(constraints, objective, names, values, &evaluations, 1);
        fprintf(quorout, "cost %f\n", cost);
        fflush(quorout);
        lp_free_constr(array_item(lp_constraint_t*, constraints, 0));
        array_free(constraints);
        array_free(objective);
        array_free(names);
        network_free(network);
        return 0;
    });
}

TEST(LindoRoute, SolverRunsHereOrThroughTheRemoteShell) {
    struct host_case {
        const char* host;
        const char* log;
    };
    const host_case cases[] = {
        {"local", "run_lindo\n"},
        {"h1", "rsh h1 run_lindo\nrun_lindo\n"},
    };
    for (const host_case& c : cases) {
        lindo_stand stand(true);
        quor_test::ChildRun run = solve_small(stand, c.host);
        EXPECT_EQ(run.status, 0) << c.host;
        EXPECT_EQ(run.out, "running lindo... done\ntotal 4.000000\nX_A 4.000000\ncost 4.000000\n")
            << c.host;
        EXPECT_EQ(run.err, "") << c.host;
        EXPECT_EQ(stand.log_text(), c.log) << c.host;
        EXPECT_FALSE(stand.hostile_script_ran()) << c.host;
        EXPECT_FALSE(stand.temporary_files_left()) << c.host;
    }
}

TEST(LindoRoute, MissingSolverFailsWithoutACost) {
    lindo_stand stand(false);
    quor_test::ChildRun run = solve_small(stand, "local");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err.rfind("astg_slow: LINDO run failed (not found):\nrun_lindo < " +
                                stand.tmp.string() + "/",
                            0),
              0u)
        << run.err;
    EXPECT_EQ(run.out, "running lindo... done\ncost -2.000000\n");
    EXPECT_EQ(stand.log_text(), "");
    EXPECT_FALSE(stand.temporary_files_left());
}

TEST(LindoRoute, ProgramAndListingFiles) {
    struct file_case {
        bool two;
        const char* start;
    };
    const file_case cases[] = {
        {false, "MIN x0\nST\n1 x0 >=4.000000\nEND\nGO\nn\nQUIT\nvariable names\nX_a x0\n"},
        {true, "MIN x0\n + x1\nST\n1 x0 >=4.000000\nEND\nGO\nn\nQUIT\nvariable names\n"
               "X_a x0\nX_b x1\nrun_lindo < "},
    };
    for (const file_case& c : cases) {
        lindo_stand stand(true);
        quor_test::ChildRun run = solve_small(stand, "local", 2, c.two);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind(c.start, 0), 0u) << run.out;
        // the listing as read back: the names, then the solver's report
        EXPECT_NE(run.out.find("variable names\nX_a x0\n"), std::string::npos);
        EXPECT_NE(run.out.find(" OBJECTIVE FUNCTION VALUE\n\n 1)  4.000000\n"), std::string::npos)
            << run.out;
        EXPECT_FALSE(stand.temporary_files_left());
    }
}

} // namespace
