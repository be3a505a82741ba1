// Fatal stops of the state transition graphs and of the network's graph
// accessors, each in a child process.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include "../exact_text.h"
#include "network/network.h"
#include "stg/stg.h"
#include "stg_test_support.h"

namespace {

using stg_test::machine;
using stg_test::state_at;

// The environment's fatal report from `unit`, whatever the line.
std::string fatal_report(const std::string& unit, const std::string& message) {
    std::string head = quor_test::exact("Fatal error: file " + unit + ", line ");
    std::string tail = quor_test::exact("\n" + message + "\n");
    return head.substr(0, head.size() - 1) + "[0-9]+" + tail.substr(1);
}

// Two states a and b over two inputs and one output; a goes to b on 1-.
stg_t* pair() { return machine(2, 1, {{"a", nullptr}, {"b", nullptr}}, {{0, 1, "1-", "0"}}); }

// A new transition between the states at two positions of a new pair().
void pair_transition(int from, int to, const char* cube, const char* outputs) {
    stg_t* stg = pair();
    stg_create_transition(state_at(stg, from), state_at(stg, to), cube, outputs);
}

TEST(StgDeath, MisuseStopsWithItsMessage) {
    const struct {
        const char* what;
        std::function<void()> run;
        const char* unit;
        const char* message;
    } cases[] = {
        {"states of two graphs",
         [] { stg_create_transition(state_at(pair(), 0), state_at(pair(), 1), "00", "0"); },
         "stg/stg.c", "Vertices to and from belong to different stgs"},
        {"a short cube", [] { pair_transition(1, 0, "0", "0"); }, "stg/stg.c",
         "In stg_create_transition: Invalid number of inputs specified"},
        {"a long output string", [] { pair_transition(1, 0, "00", "00"); }, "stg/stg.c",
         "In stg_create_transition: Invalid number of outputs specified"},
        {"a cube inside one to another state", [] { pair_transition(0, 0, "11", "0"); },
         "stg/stg.c", "stg_create_transition: Same transition to different states"},
        {"empty cubes to two states",
         [] {
             stg_t* s = machine(0, 0, {{"a", nullptr}, {"b", nullptr}}, {{0, 1, "", ""}});
             stg_create_transition(state_at(s, 0), state_at(s, 0), "", "");
         },
         "stg/stg.c", "stg_create_transition: Same transition to different states"},
        {"a start state of another graph", [] { stg_set_start(pair(), state_at(pair(), 0)); },
         "stg/stg.c", "State is not part of the give stg"},
        {"a current state of another graph", [] { stg_set_current(pair(), state_at(pair(), 0)); },
         "stg/stg.c", "State is not part of the given stg"},
        {"the graph of no network", [] { network_stg(nullptr); }, "network/net_seq",
         "network_stg: no network"},
        {"a graph for no network", [] { network_set_stg(nullptr, pair()); }, "network/net_seq",
         "network_set_stg: no network"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(c.run(), testing::KilledBySignal(SIGABRT), fatal_report(c.unit, c.message));
    }
}

} // namespace
