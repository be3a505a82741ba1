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
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "petrinets/io/pn_mp_reader.h"
#include "petrinets/io/pn_read_net.h"
#include "zorvel/lola_writer.h"

namespace {

using namespace PetriNets;

// Reports on the standard error descriptor, which a driver may keep open
// while it silences the stdio stream.
void violated(const char* what) {
    dprintf(2, "fuzz_mp_reader: %s\n", what);
    std::abort();
}

template <class Node> bool is_node_of(const Node* node, const std::vector<Node*>& nodes) {
    return node && node->number < nodes.size() && nodes[node->number] == node;
}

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
    for (std::size_t i = 0; i < original.places.size(); ++i)
        if (original.places[i]->number != i)
            violated("original place not numbered by position");
    for (std::size_t i = 0; i < original.transitions.size(); ++i)
        if (original.transitions[i]->number != i)
            violated("original transition not numbered by position");
}

struct LolaToMemory {
    template <class NetT> void operator()(const NetT& net) const {
        std::ostringstream out;
        write_lola(net, out, 0, true, true);
        write_lola(net, out, 2, false, true);
    }
};

template <class MP> void read_and_convert(const std::string& text) {
    std::istringstream in(text);
    std::unique_ptr<MP> process = readMP<MP>(in, "fuzz.mp");
    if (!process)
        return;
    check_read_net(*process);
    if (std::unique_ptr<NetVariant> net = checked_net_variant(std::move(*process))) {
        LolaToMemory writer;
        visit_net(writer, *net);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    read_and_convert<STGMP>(text);
    read_and_convert<LLMP>(text);
    return 0;
}
