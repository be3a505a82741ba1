// The hazard-removal program solved by the outside solver: the solver run
// here or through the remote shell, failures, and no file left behind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../environment_once.h"
#include "array/array.h"
#include "astg/astg.h"
#include "astg_test_support.h"
#include "command/command.h"
#include "network/network.h"
#include "quor.h"

namespace {

const bool started = quor_test::start_environment_once();

void write_program(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
    chmod(path.c_str(), 0755);
}

int entries(const std::string& dir) {
    int count = 0;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d))
        count += e->d_name[0] != '.';
    closedir(d);
    return count;
}

// A scratch directory holding the stand-ins (first on PATH), a temporary
// directory, and the working directory of the run; all restored afterwards.
struct lindo_stand {
    std::string root, bin, tmp, work;
    std::string saved_path = getenv("PATH") ? getenv("PATH") : "";
    std::string saved_tmp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
    char saved_cwd[4096];
    network_t* network = network_alloc();

    explicit lindo_stand(bool with_solver) {
        char pattern[] = "/tmp/lindo_test_XXXXXX";
        root = mkdtemp(pattern);
        bin = root + "/bin";
        tmp = root + "/tmp dir 'odd'";
        work = root + "/work";
        mkdir(bin.c_str(), 0755);
        mkdir(tmp.c_str(), 0755);
        mkdir(work.c_str(), 0755);
        if (with_solver)
            write_program(bin + "/run_lindo",
                          "#!/bin/sh\necho run_lindo \"$@\" >> \"$STANDIN_LOG\"\n"
                          "cat > /dev/null\n"
                          "printf ' objective function value\\n\\n 1)  4.000000\\n\\n'\n"
                          "printf ' variable value\\n x0 4.000000\\n'\n");
        write_program(bin + "/rsh", "#!/bin/sh\necho rsh \"$@\" >> \"$STANDIN_LOG\"\nshift\n"
                                    "exec \"$@\"\n");
        // a script that must never run
        std::ofstream(work + "/lindo.awk") << "BEGIN { system(\"touch hacked\") }\n";
        setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
        setenv("TMPDIR", tmp.c_str(), 1);
        setenv("STANDIN_LOG", (root + "/log").c_str(), 1);
        getcwd(saved_cwd, sizeof saved_cwd);
        EXPECT_EQ(chdir(work.c_str()), 0);
    }
    ~lindo_stand() {
        EXPECT_EQ(chdir(saved_cwd), 0);
        setenv("PATH", saved_path.c_str(), 1);
        if (saved_tmp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", saved_tmp.c_str(), 1);
        unsetenv("STANDIN_LOG");
        com_execute(&network, "unset lindo_host");
        network_free(network);
        std::string command = "rm -rf '" + root + "'";
        (void)system(command.c_str());
    }
    std::string log() {
        std::ifstream file(root + "/log");
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
};

// Minimise x0 (and x1 with `two`) subject to x0 >= 4.
double solve_small(std::string* out, std::string* err, bool two = false) {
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
    double values[1] = {0.0};
    int evaluations = 0;
    double cost = 0;
    *err = astg_test::quorerr_of([&] {
        *out = astg_test::stdout_of(
            [&] { cost = solve_lp(constraints, objective, names, values, &evaluations, 1); });
    });
    lp_free_constr(array_item(lp_constraint_t*, constraints, 0));
    array_free(constraints);
    array_free(objective);
    array_free(names);
    return cost;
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
        std::string set = std::string("set lindo_host ") + c.host;
        ASSERT_EQ(com_execute(&stand.network, set.c_str()), 0);
        std::string out, err;
        EXPECT_DOUBLE_EQ(solve_small(&out, &err), 4.0) << c.host;
        EXPECT_EQ(out, "running lindo... done\ntotal 4.000000\nX_A 4.000000\n") << c.host;
        EXPECT_EQ(err, "") << c.host;
        EXPECT_EQ(stand.log(), c.log) << c.host;
        EXPECT_EQ(access((stand.work + "/hacked").c_str(), F_OK), -1) << c.host;
        EXPECT_EQ(entries(stand.tmp), 0) << c.host;
    }
}

TEST(LindoRoute, MissingSolverFailsWithoutACost) {
    lindo_stand stand(false);
    ASSERT_EQ(com_execute(&stand.network, "set lindo_host local"), 0);
    std::string out, err;
    EXPECT_DOUBLE_EQ(solve_small(&out, &err), -2.0);
    EXPECT_EQ(err.rfind("astg_slow: LINDO run failed (not found):\nrun_lindo < " + stand.tmp, 0),
              0u)
        << err;
    EXPECT_EQ(out, "running lindo... done\n");
    EXPECT_EQ(entries(stand.tmp), 0);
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
        ASSERT_EQ(com_execute(&stand.network, "set lindo_host local"), 0);
        std::string out, err;
        astg_debug_flag = 2;
        solve_small(&out, &err, c.two);
        astg_debug_flag = 0;
        EXPECT_EQ(out.rfind(c.start, 0), 0u) << out;
        // the listing as read back: the names, then the solver's report
        EXPECT_NE(out.find("variable names\nX_a x0\n"), std::string::npos);
        EXPECT_NE(out.find(" objective function value\n"), std::string::npos);
    }
}

} // namespace
