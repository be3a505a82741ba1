// Trigger signals of the output and internal signals of an STG.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "petrinets/pn_stg_triggers.h"
#include "tests/petrinets/stg_fixtures.h"

namespace {

using namespace PetriNets;
using stg_fixtures::names;
using stg_fixtures::read_fixture;

// The map as "key: triggers" entries in signal order, "; " between them.
std::string text_of(const STGNet& net, const SignalTriggers& triggers) {
    std::string text;
    for (const STGsignal* signal : net.signals) {
        auto entry = triggers.find(signal);
        if (entry == triggers.end())
            continue;
        text += (text.empty() ? "" : "; ") + signal->name + ": " + names(entry->second);
    }
    return text;
}

TEST(SignalTriggers, OfEveryOutputAndInternalSignalWithTransitions) {
    /* b: its two transitions share a place produced by a+, so a once;
       c: c+ follows i+, c- follows c+ (c triggers itself);
       e: e+ follows a place without producer;
       i: i+ follows the dummy d, which follows b+ and c-;
       no entry for the input a, the output f without transitions, or d */
    std::unique_ptr<STGNet> net = read_fixture("triggers.g");
    ASSERT_TRUE(net);
    SignalTriggers triggers = compute_synt_sig_triggers(*net);
    EXPECT_EQ(text_of(*net, triggers), "b: a; c: c i; e: ; i: b c");
    EXPECT_EQ(triggers.size(), 4u);
}

TEST(SignalTriggers, NoOutputsNoEntries) {
    std::unique_ptr<STGNet> net = read_fixture("single_rising_input.g");
    ASSERT_TRUE(net);
    EXPECT_TRUE(compute_synt_sig_triggers(*net).empty());
}

} // namespace
