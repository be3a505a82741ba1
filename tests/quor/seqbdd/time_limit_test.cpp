// Time limits that expire in the middle of a command's work: every command
// that takes -t is stopped at each point of a sweep over its polls of the
// limit (the order search, the BDDs of the functions, the images, the
// traversal, the rewriting of the network). Each stop ends with the expired
// limit's message and status 1, a consistent network that computes what it
// did, and no BDD left behind; the sweep ends when the limit comes too late
// to stop the command, which then ends as it does without a limit.
#include <memory>

#include "seqbdd_test_support.h"

namespace {

const bool started = ntbdd_test::start_once();

// A machine of n latches in a ring: input a enters at the first latch,
// and each other latch takes its predecessor, flipped by the latch three
// further on when b is 1; outputs o and p read the latches and b. The
// variant's output p differs in the states with q3 and q4 both 1.
std::string ring_machine(int n, bool variant = false) {
    std::string text = ".model ring\n.inputs a b\n.outputs o p\n";
    for (int i = 0; i < n; i++)
        text += ".latch n" + std::to_string(i) + " q" + std::to_string(i) + " 0\n";
    text += ".names q" + std::to_string(n - 1) + " a n0\n10 1\n01 1\n";
    for (int i = 1; i < n; i++) {
        std::string previous = "q" + std::to_string(i - 1);
        std::string across = "q" + std::to_string((i + 3) % n);
        /* n_i = previous xor (across and b) */
        text += ".names " + previous + " " + across + " b n" + std::to_string(i) + "\n";
        text += "10- 1\n1-0 1\n011 1\n";
    }
    text += ".names q0 q1 q2 b o\n111- 1\n---1 1\n";
    text += std::string(".names q3 q4 b p\n10- 1\n01- 1\n--1 1\n") + (variant ? "11- 1\n" : "") +
            ".end\n";
    return text;
}

// An environment of one latch that drives the machine's input a.
const char environment[] = ".model environment\n.inputs x\n.outputs a\n.latch e r 0\n"
                           ".names x r e\n10 1\n01 1\n.names r a\n1 1\n.end\n";

// A file that lives as long as the test.
struct TextFile {
    std::string name;
    explicit TextFile(const std::string& text) {
        char pattern[] = "/tmp/time_limit_XXXXXX";
        int fd = mkstemp(pattern);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, text.data(), text.size()), (ssize_t)text.size());
        close(fd);
        name = pattern;
    }
    ~TextFile() { unlink(name.c_str()); }
};

struct CommandRun {
    int status;
    std::string out, err;
    bool expired() const { return out.find("timeout occurred after 5 seconds\n") != std::string::npos; }
};

CommandRun run(network_t** network, const std::string& line) {
    CommandRun result{0, "", ""};
    auto texts = quor_test::quor_streams_of([&] { result.status = com_execute(network, line.c_str()); });
    result.out = texts.first;
    result.err = texts.second;
    return result;
}

// A command line ("%m" stands for the machine's file, "%d" for its variant's,
// "%e" for the environment's), its status after a stop, and whether it may rewrite the
// network (which is then verified after every stop).
struct SweepCase {
    const char* title;
    const char* line;
    int stopped_status;
    bool rewrites;
};

std::ostream& operator<<(std::ostream& out, const SweepCase& c) { return out << c.title; }

class TimeLimitSweep : public testing::TestWithParam<SweepCase> {
  protected:
    TimeLimitSweep() : machine(ring_machine(8)), variant(ring_machine(8, true)), env(environment) {}

    std::string line() const {
        std::string text = GetParam().line;
        for (auto [mark, file] : {std::pair<std::string, std::string>{"%m", machine.name},
                                  std::pair<std::string, std::string>{"%d", variant.name},
                                  std::pair<std::string, std::string>{"%e", env.name}})
            for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
                text.replace(at, 2, file);
        return text;
    }

    // One run on a network read afresh, the limit armed to expire at the
    // given poll (0: never); the network afterwards is checked.
    CommandRun fresh_run(long polls) {
        network_t* network = network_alloc();
        CommandRun read = run(&network, "read_blif " + machine.name);
        EXPECT_EQ(read.status, 0) << read.err;
        if (polls > 0)
            util_time_limit_expire_after(polls);
        CommandRun result = run(&network, line());
        EXPECT_FALSE(util_time_limit_expired());
        EXPECT_EQ(network_check(network), 1) << error_string();

        /* a stopped command leaves no BDD, and a network that computes what
           was read */
        if (result.expired()) {
            EXPECT_EQ(result.err.find("out of memory"), std::string::npos) << result.err;
            EXPECT_TRUE(ntbdd_test::no_bdd_left(network));
            if (GetParam().rewrites) {
                CommandRun same = run(&network, "verify_fsm " + machine.name);
                EXPECT_EQ(same.status, 0) << same.out << same.err;
            }
        }
        network_free(network);
        return result;
    }

    TextFile machine, variant, env;
};

// The command stopped after 1, 2, 3 ... polls of its limit (the gaps
// growing by a quarter) until it runs to its end.
TEST_P(TimeLimitSweep, EveryStopEndsSoundly) {
    CommandRun reference = fresh_run(0);
    ASSERT_FALSE(reference.expired()) << reference.out;
    int stops = 0;
    for (long polls = 1;; polls = std::max(polls + 1, polls + polls / 4)) {
        SCOPED_TRACE(polls);
        ASSERT_LT(polls, 50000000L) << "the limit never stopped the command";
        CommandRun stopped = fresh_run(polls);
        if (!stopped.expired()) {
            EXPECT_EQ(stopped.status, reference.status) << stopped.out << stopped.err;
            break;
        }
        stops++;
        EXPECT_EQ(stopped.status, GetParam().stopped_status);
        if (HasFailure())
            return;
    }
    EXPECT_GT(stops, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, TimeLimitSweep,
    testing::Values(SweepCase{"verify_fsm_product", "verify_fsm -t 5 -m product %m", 1, false},
                    SweepCase{"verify_fsm_bull", "verify_fsm -t 5 -m bull %m", 1, false},
                    SweepCase{"verify_fsm_consistency", "verify_fsm -t 5 -m consistency %m", 1,
                              false},
                    SweepCase{"verify_fsm_error_trace", "verify_fsm -t 5 -s /dev/null %d", 1, false},
                    SweepCase{"extract_seq_dc_product", "extract_seq_dc -t 5 -m product", 1, true},
                    SweepCase{"extract_seq_dc_bull", "extract_seq_dc -t 5 -m bull", 1, true},
                    SweepCase{"extract_seq_dc_consistency", "extract_seq_dc -t 5 -m consistency", 1,
                              true},
                    SweepCase{"env_seq_dc", "env_seq_dc -t 5 %e", 1, true},
                    SweepCase{"env_seq_dc_unreadable_environment", "env_seq_dc -t 5 %m.none", 1,
                              true},
                    SweepCase{"env_verify_fsm", "env_verify_fsm -t 5 %m %e", 1, false},
                    SweepCase{"env_verify_fsm_trace", "env_verify_fsm -t 5 %d %e", 1, false},
                    SweepCase{"remove_latches", "remove_latches -t 5", 1, true},
                    SweepCase{"remove_latches_after_extract_seq_dc",
                              "extract_seq_dc; remove_latches -t 5", 1, true},
                    SweepCase{"full_simplify", "full_simplify -t 5", 0, true},
                    SweepCase{"bdd_create", "_bdd_create -t 5 o p", 1, false}),
    [](const testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.title); });

} // namespace
