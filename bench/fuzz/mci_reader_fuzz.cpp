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
       build-fuzz/corpus-mci bench/fuzz/seeds/mci
   Without clang (any compiler; the plain driver of fuzz_driver.cpp mutates
   the seeds for the given number of seconds):
     cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON
     ninja -C build-asan fuzz_mci_reader
     build-asan/bench/fuzz/fuzz_mci_reader -seconds=60 bench/fuzz/seeds/mci
   The seeds are the .mci fixtures of the reader's tests. A sanitizer report
   or an abort is a finding; libFuzzer saves the input as crash-*, the plain
   driver leaves it as fuzz-crash.mci (replay: -seconds=0 FILE). */
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>

#include "bench/fuzz/fuzz_checks.h"
#include "petrinets/io/pn_mci_reader.h"

namespace fuzz_checks {
extern const char target_name[] = "fuzz_mci_reader";
}

namespace {

using namespace PetriNets;
using namespace fuzz_checks;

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
    check_original_numbers(original);
    if constexpr (std::is_same_v<BP, STGBP>)
        for (const STGsignal* signal : original.signals)
            if (is_dummy(signal) != (signal->initial_value == STGsignal::UNKNOWN))
                violated("signal value not derived");
}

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
    convert(std::move(*prefix));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    read_and_convert<STGBP>(bytes);
    read_and_convert<LLBP>(bytes);
    return 0;
}
