/* Fuzz target of the .mp reader: each input is read as both merged-process
   kinds; a net that is read must be consistent and go through the checks
   and the LoLA writer (both name modes) as on the converter's road.

   With libFuzzer (clang; coverage for the whole library):
     CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja \
       -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON -DBUILD_TESTING=OFF \
       -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
     ninja -C build-fuzz fuzz_mp_reader
     mkdir -p build-fuzz/corpus
     build-fuzz/bench/fuzz/fuzz_mp_reader -max_total_time=60 -close_fd_mask=2 \
       build-fuzz/corpus bench/fuzz/seeds/mp
   Without clang (any compiler; the plain driver of fuzz_driver.cpp mutates
   the seeds for the given number of seconds):
     cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON
     ninja -C build-asan fuzz_mp_reader
     build-asan/bench/fuzz/fuzz_mp_reader -seconds=60 bench/fuzz/seeds/mp/[a-z]*.mp
   A sanitizer report or an abort is a finding; libFuzzer saves the input as
   crash-*, the plain driver leaves it as fuzz-crash.mp (replay: -seconds=0 FILE). */
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "bench/fuzz/fuzz_checks.h"
#include "petrinets/io/pn_mp_reader.h"

namespace fuzz_checks {
extern const char target_name[] = "fuzz_mp_reader";
}

namespace {

using namespace PetriNets;
using namespace fuzz_checks;

// What the road after the reader relies on: numbers are positions, arcs
// and original nodes lie inside the net.
template <class MP> void check_read_net(const MP& process) {
    const auto& original = process.original_net;
    for (std::size_t i = 0; i < process.places.size(); ++i) {
        const auto* condition = process.places[i];
        if (condition->number != i)
            violated("condition not numbered by position");
        if (!is_node_of(condition->original, original.places))
            violated("bad original place");
        for (const auto* event : condition->preset)
            if (!is_node_of(event, process.transitions))
                violated("bad condition preset");
        for (const auto* event : condition->postset)
            if (!is_node_of(event, process.transitions))
                violated("bad condition postset");
    }
    for (std::size_t i = 0; i < process.transitions.size(); ++i) {
        const auto* event = process.transitions[i];
        if (event->number != i)
            violated("event not numbered by position");
        if (!is_node_of(event->original, original.transitions))
            violated("bad original transition");
        if (event->preset.empty())
            violated("event with empty preset");
        for (const auto* condition : event->preset)
            if (!is_node_of(condition, process.places))
                violated("bad event preset");
        for (const auto* condition : event->postset)
            if (!is_node_of(condition, process.places))
                violated("bad event postset");
    }
    check_original_numbers(original);
}

template <class MP> void read_and_convert(const std::string& text) {
    std::istringstream in(text);
    std::unique_ptr<MP> process = readMP<MP>(in, "fuzz.mp");
    if (!process)
        return;
    check_read_net(*process);
    convert(std::move(*process));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    read_and_convert<STGMP>(text);
    read_and_convert<LLMP>(text);
    return 0;
}
