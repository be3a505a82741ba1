// NetVariant: type indices, visits and destruction through the kind tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "petrinets/net_variant.h"
#include "tests/petrinets/net_builder.h"

namespace {

using namespace PetriNets;
using test_nets::make_plain_net;
using test_nets::make_process;

// Records which kind a visit reached and how many nodes it saw.
struct KindRecorder {
    // Keeps its initial value until a visit arrives, which is how a visit that calls nothing can
    // be recognised.
    std::string kind;
    size_t places = 0, transitions = 0;
    template <class NetT> void record(const char* name, const NetT& net) {
        kind = name;
        places = net.places.size();
        transitions = net.transitions.size();
    }
    // The name comes from the overload chosen, so it proves which concrete type visit_net passed
    // on, independently of type_index().
    void operator()(const STGNet& net) { record("STGNet", net); }
    void operator()(const LLNet& net) { record("LLNet", net); }
    void operator()(const STGBP& net) { record("STGBP", net); }
    void operator()(const LLBP& net) { record("LLBP", net); }
    void operator()(const STGMP& net) { record("STGMP", net); }
    void operator()(const LLMP& net) { record("LLMP", net); }
};

// Moves a two-place, one-transition net of kind NetT into a variant; the
// emptied source is destroyed afterwards and must release nothing twice.
template <class NetT> std::unique_ptr<NetVariant> moved_into_variant() {
    // Starting empty and being filled by assignment puts both the move assignment and, below, the
    // move into the variant to use.
    NetT source;
    // The choice is made at compile time, so each builder is instantiated only for the kinds it
    // serves.
    if constexpr (std::is_same_v<NetT, STGNet> || std::is_same_v<NetT, LLNet>)
        source = make_plain_net<NetT>({{"p", 1}, {"q"}}, {"a+"}, {{"p", "a+"}, {"a+", "q"}});
    else
        source = make_process<NetT>(2, 1, {{"c0", "e0"}, {"e0", "c1"}});
    auto variant = std::make_unique<NetVariant>(std::move(source));
    // Reading the source after the move is intended: a moved-from net must be empty, or its
    // destructor would free nodes the variant now owns.
    EXPECT_TRUE(source.places.empty());
    EXPECT_TRUE(source.transitions.empty());
    if constexpr (std::is_same_v<NetT, STGNet>) {
        EXPECT_TRUE(source.signals.empty());
    }
    return variant;
}

TEST(NetVariant, HoldsEachKindUnderItsIndex) {
    const struct {
        std::unique_ptr<NetVariant> (*make)();
        unsigned index;
        const char* kind;
    } cases[] = {
        {moved_into_variant<STGNet>, 0, "STGNet"}, {moved_into_variant<LLNet>, 1, "LLNet"},
        {moved_into_variant<STGBP>, 2, "STGBP"},   {moved_into_variant<LLBP>, 3, "LLBP"},
        {moved_into_variant<STGMP>, 4, "STGMP"},   {moved_into_variant<LLMP>, 5, "LLMP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Declared inside the loop, so each variant is destroyed before the next kind is made.
        std::unique_ptr<NetVariant> variant = c.make();
        EXPECT_EQ(variant->type_index(), c.index);
        // A fresh recorder per round keeps an earlier result from hiding a visit that never
        // happened.
        KindRecorder recorder;
        visit_net(recorder, *variant);
        EXPECT_EQ(recorder.kind, c.kind);
        EXPECT_EQ(recorder.places, 2u);
        EXPECT_EQ(recorder.transitions, 1u);
        /* destroyed through the destructor table; the leak checker confirms it */
    }
}

TEST(NetVariant, EmptyUntilFilledAndRefilledByMove) {
    NetVariant variant;
    EXPECT_TRUE(variant.empty());
    KindRecorder recorder;
    // Visiting an empty variant must leave the visitor uncalled.
    visit_net(recorder, variant);
    EXPECT_EQ(recorder.kind, "");

    variant.emplace(make_plain_net<LLNet>({{"p"}}, {}, {}));
    EXPECT_EQ(variant.type_index(), 1u);
    // The variant still holds the LLNet here, so emplace has to release that net before taking the
    // new one.
    variant.emplace(make_process<LLMP>(3, 0, {}));
    EXPECT_EQ(variant.type_index(), 5u);
    visit_net(recorder, variant);
    EXPECT_EQ(recorder.kind, "LLMP");
    EXPECT_EQ(recorder.places, 3u);

    // Releases the held net and returns the variant to its empty state, so its destructor has no
    // net left to destroy.
    variant.clear();
    EXPECT_TRUE(variant.empty());
}

} // namespace
