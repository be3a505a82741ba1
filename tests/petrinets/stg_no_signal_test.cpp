// The STG operations on the original net of a merged process read from a
// .mp file, whose transitions carry no signal: the composition refuses it,
// the other operations find neither inputs nor dummies nor signals there.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "petrinets/io/pn_mp_reader.h"
#include "petrinets/pn_stg.h"
#include "petrinets/pn_stg_dummies.h"
#include "petrinets/pn_stg_par_comp.h"
#include "petrinets/pn_stg_places.h"
#include "petrinets/pn_stg_triggers.h"
#include "tests/petrinets/stg_fixtures.h"

namespace {

using namespace PetriNets;
using stg_fixtures::describe;
using stg_fixtures::names;

// The original net of data/no_signals.mp (transitions x+, y+, z).
std::unique_ptr<STGNet> read_unlabelled() {
    std::ifstream input(stg_fixtures::data_path("no_signals.mp"), std::ios::binary);
    testing::internal::CaptureStderr(); // the deprecation Warning
    std::unique_ptr<STGMP> process = readMP<STGMP>(input, "no_signals.mp");
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(process);
    if (!process)
        return nullptr;
    return std::make_unique<STGNet>(std::move(process->original_net));
}

TEST(NoSignal, QueriesAndOperationsSkipTheTransitions) {
    std::unique_ptr<STGNet> net = read_unlabelled();
    ASSERT_TRUE(net);
    ASSERT_EQ(names(net->transitions), "x+ y+ z");
    const std::string as_read = describe(*net);

    for (bool with_dummies : {false, true})
        EXPECT_TRUE(find_signal_transitions(*net, with_dummies).empty());
    EXPECT_TRUE(find_transition_signals(net->transitions).empty());
    EXPECT_TRUE(compute_synt_sig_triggers(*net).empty());

    /* no transition is a dummy or an input */
    std::vector<STGtransition*> down = net->transitions, up = net->transitions,
                                preceding = net->transitions;
    downclose_dummies(down);
    upclose_dummies(up);
    find_preceeding_dummies(preceding);
    EXPECT_EQ(names(down), "x+ y+ z");
    EXPECT_EQ(names(up), "x+ y+ z");
    EXPECT_EQ(names(preceding), "");
    EXPECT_FALSE(can_delay_inputs(net->transitions));
    for (STGtransition* t : net->transitions)
        EXPECT_FALSE(can_delay_inputs(t)) << t->name;

    rename_dummies(*net);
    EXPECT_EQ(describe(*net), as_read);
    EXPECT_TRUE(find_duplicate_places(*net).empty());
}

TEST(NoSignal, CompositionRefusesIt) {
    stg_fixtures::ChildResult child = stg_fixtures::run_in_child([] {
        std::vector<std::unique_ptr<STGNet>> stgs;
        stgs.push_back(stg_fixtures::read_fixture("handshake_receiver.g"));
        stgs.push_back(read_unlabelled());
        std::string before = describe(*stgs[0]) + describe(*stgs[1]);
        std::unique_ptr<STGNet> result = par_comp(stgs, 0, false, true, false, nullptr);
        std::string after = describe(*stgs[0]) + describe(*stgs[1]);
        return std::string(result ? "net" : "none") + (before == after ? " unchanged" : " changed");
    });
    EXPECT_EQ(child.messages,
              "\nError: parallel composition failed: transition x+ of STG 1 has no signal\n");
    EXPECT_EQ(child.output, "none unchanged");
}

} // namespace
