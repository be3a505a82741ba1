// The .g reader below the converter: splitting node tokens, the signals
// and labels of the STG read, and characters a case file cannot hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "petrinets/io/pn_stg_io.h"
#include "zorvel/error.h"
#include "tests/petrinets/io/read_in_child.h"

namespace {

using namespace PetriNets;

TEST(GReader, SplitName) {
    const struct {
        const char* token;
        const char* signal;
        STGtransitionSign sign;
        std::uint32_t instance;
    } cases[] = {
        {"a+", "a", SIGN_PLUS, 0},
        {"b-/2", "b", SIGN_MINUS, 2},
        {"c~", "c", SIGN_TOGGLE, 0},
        {"d/1", "d", SIGN_TOGGLE, 1},
        {"p3", "p3", SIGN_TOGGLE, 0},
        {"x:y$+/17", "x:y$", SIGN_PLUS, 17},
        {"e/99999999999", "e", SIGN_TOGGLE, 4294967295u},
    };
    for (const auto& c : cases) {
        std::string signal;
        STGtransitionSign sign = SIGN_PLUS;
        std::uint32_t instance = 7;
        split_name(c.token, signal, sign, instance);
        EXPECT_EQ(signal, c.signal) << c.token;
        EXPECT_EQ(sign, c.sign) << c.token;
        EXPECT_EQ(instance, c.instance) << c.token;
    }
}

TEST(GReader, SignalsAndLabels) {
    std::istringstream input(".dummy z\n.outputs b .inputs c a\n.internal i\n.graph\n"
                             "a+ b-/1\nb-/1 z\nz i~\ni~ c-\nc- a+\n.marking { <c-,a+> }\n.end\n");
    std::unique_ptr<STGNet> net = readSTG(input, "f.g");
    ASSERT_TRUE(net);

    /* signals sorted by type, then name, with the group ends */
    std::string order;
    for (const STGsignal* signal : net->signals)
        order += signal->name + std::to_string(signal->type) + std::to_string(signal->number) +
                 std::to_string(signal->initial_value) + " ";
    EXPECT_EQ(order, "a002 c012 b122 i232 z342 ");
    EXPECT_EQ(net->inputs_end, 2u);
    EXPECT_EQ(net->outputs_end, 3u);
    EXPECT_EQ(net->internals_end, 4u);

    /* transitions by name, each with its signal and sign */
    std::string labels;
    for (const STGtransition* transition : net->transitions)
        labels += transition->name + ":" + transition->label.signal->name +
                  std::to_string(transition->label.sign) + " ";
    EXPECT_EQ(labels, "z:z2 a+:a0 c-:c1 i~:i2 b-/1:b1 ");
}

TEST(GReader, LoneCarriageReturn) {
    ReadResult result = read_in_child(readSTG, ".inputs a\n.graph\na+ p\rp a+\n.end\n", "f.g");
    EXPECT_EQ(result.messages, "\nError: invalid character '\r', code 13 (file f.g, line 3)\n");
    EXPECT_FALSE(result.net);
}

TEST(GReader, EndOfInputInsideAMarkingBlock) {
    ReadResult result = read_in_child(readSTG, ".inputs a\n.graph\na+ p\np a+\n.marking {", "f.g");
    EXPECT_EQ(result.messages, "\nError: unexpected EOF (file f.g, line 5)\n");
    EXPECT_FALSE(result.net);
}

// An arc repeated past what one regular block of the arc arena holds: the
// read ends normally with every repeat in both arrays (the net checks then
// report the repeats).
TEST(GReader, ArcRepeatedManyTimes) {
    for (std::uint32_t repeats : {512u, 513u, 5000u}) {
        SCOPED_TRACE(repeats);
        std::string text = ".dummy a\n.graph\np a\n";
        for (std::uint32_t i = 0; i < repeats; ++i)
            text += "a p\n";
        text += ".marking { p }\n.end\n";
        auto read_and_count = [repeats](std::istream& input, const std::string& file) {
            std::unique_ptr<STGNet> net = readSTG(input, file);
            if (!net || net->transitions.size() != 1 || net->places.size() != 1)
                return false;
            const STGtransition* a = net->transitions[0];
            const STGplace* p = net->places[0];
            return a->postset.size() == repeats && p->preset.size() == repeats &&
                   std::count(a->postset.begin(), a->postset.end(), p) == repeats &&
                   std::count(p->preset.begin(), p->preset.end(), a) == repeats;
        };
        ReadResult result = read_in_child(read_and_count, text, "f.g");
        EXPECT_TRUE(result.net) << result.messages;
    }
}

// Only an Error of the read itself fails it: one reported before (by an
// earlier read or another task of the process) does not.
TEST(GReader, EarlierErrorDoesNotFailALaterRead) {
    auto reads = [](std::istream& good, const std::string& file) {
        std::string good_text(std::istreambuf_iterator<char>(good), {});
        auto read = [&file](const std::string& text) {
            std::istringstream input(text);
            return readSTG(input, file) != nullptr;
        };
        Error("an earlier task failed");
        bool first = read(good_text);
        bool bad = read(".inputs a\n.graph\na+ p\n");
        bool after_bad = read(good_text);
        return first && !bad && after_bad;
    };
    ReadResult result = read_in_child(reads, ".inputs a\n.graph\na+ p\np a+\n.end\n", "f.g");
    EXPECT_TRUE(result.net) << result.messages;
}

} // namespace
