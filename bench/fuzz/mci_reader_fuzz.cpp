/* Fuzz target of the .mci reader: each input is read as an STG prefix
   (readMCI, which derives the signal values and event signs) and as a
   low-level prefix (readMCI_base); a prefix that is read must be
   consistent and go through the checks and the LoLA writer (both name
   modes) as on the converter's road.

   With libFuzzer (clang; coverage for the whole library):
     CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja \
       -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON -DBUILD_TESTING=OFF \
       -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
     ninja -C build-fuzz fuzz_mci_reader
     mkdir -p build-fuzz/corpus-mci
     build-fuzz/bench/fuzz/fuzz_mci_reader -max_total_time=60 -close_fd_mask=2 \
       build-fuzz/corpus-mci tests/petrinets/io/data
   Without clang (any compiler; the plain driver of fuzz_driver.cpp mutates
   the seeds for the given number of seconds):
     cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON
     ninja -C build-asan fuzz_mci_reader
     build-asan/bench/fuzz/fuzz_mci_reader -seconds=60 tests/petrinets/io/data/*.mci
   The seeds are the .mci fixtures of the reader's tests. A sanitizer report
   or an abort is a finding; libFuzzer saves the input as crash-*, the plain
   driver leaves it as fuzz-crash.mci (replay: -seconds=0 FILE). */
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <type_traits>

#include "petrinets/io/pn_mci_reader.h"
#include "petrinets/io/pn_read_net.h"
#include "zorvel/lola_writer.h"

namespace {

using namespace PetriNets;

// Reports on the standard error descriptor, which a driver may keep open
// while it silences the stdio stream.
void violated(const char* what) {
    dprintf(2, "fuzz_mci_reader: %s\n", what);
    std::abort();
}

template <class Node> bool is_node_of(const Node* node, const std::vector<Node*>& nodes) {
    return node && node->number < nodes.size() && nodes[node->number] == node;
}

// What the road after the reader relies on: numbers are positions, arcs,
// pre-events, correspondents and original nodes lie inside the net; an STG
// prefix has its signals and signs derived.
template <class BP> void check_read_net(const BP& prefix) {
    const auto& original = prefix.original_net;
    for (std::size_t i = 0; i < prefix.places.size(); ++i) {
        const auto* condition = prefix.places[i];
        if (condition->number != i)
            violated("condition not numbered by position");
        if (!is_node_of(condition->original, original.places))
            violated("bad original place");
        if (condition->pre_event && !is_node_of(condition->pre_event, prefix.transitions))
            violated("bad pre-event");
        for (const auto* event : condition->postset)
            if (!is_node_of(event, prefix.transitions))
                violated("bad condition postset");
    }
    for (std::size_t i = 0; i < prefix.transitions.size(); ++i) {
        const auto* event = prefix.transitions[i];
        if (event->number != i)
            violated("event not numbered by position");
        if (!is_node_of(event->original, original.transitions))
            violated("bad original transition");
        for (const auto* condition : event->preset)
            if (!is_node_of(condition, prefix.places))
                violated("bad event preset");
        for (const auto* condition : event->postset)
            if (!is_node_of(condition, prefix.places))
                violated("bad event postset");
        const auto* single = event->cut_off.single_event();
        if (single && !is_node_of(single, prefix.transitions))
            violated("bad correspondent");
        if constexpr (std::is_same_v<BP, STGBP>)
            if (!is_dummy(event->original) && event->sign == SIGN_TOGGLE)
                violated("event of a signal without sign");
    }
    for (std::size_t i = 0; i < original.places.size(); ++i)
        if (original.places[i]->number != i)
            violated("original place not numbered by position");
    for (std::size_t i = 0; i < original.transitions.size(); ++i)
        if (original.transitions[i]->number != i)
            violated("original transition not numbered by position");
    if constexpr (std::is_same_v<BP, STGBP>)
        for (const STGsignal* signal : original.signals)
            if (is_dummy(signal) != (signal->initial_value == STGsignal::UNKNOWN))
                violated("signal value not derived");
}

struct LolaToMemory {
    template <class NetT> void operator()(const NetT& net) const {
        std::ostringstream out;
        write_lola(net, out, 0, true, true);
        write_lola(net, out, 2, false, true);
    }
};

template <class BP> void read_and_convert(const std::string& bytes) {
    std::istringstream in(bytes);
    std::unique_ptr<BP> prefix;
    if constexpr (std::is_same_v<BP, STGBP>)
        prefix = readMCI(in, "fuzz.mci");
    else
        prefix = readMCI_base<BP>(in, "fuzz.mci");
    if (!prefix)
        return;
    check_read_net(*prefix);
    if (std::unique_ptr<NetVariant> net = checked_net_variant(std::move(*prefix))) {
        LolaToMemory writer;
        visit_net(writer, *net);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    read_and_convert<STGBP>(bytes);
    read_and_convert<LLBP>(bytes);
    return 0;
}
