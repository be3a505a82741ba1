// What the reader fuzz targets share: the report of a violated property,
// the checks of an original net, and the converter's road for a net read.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "petrinets/io/pn_read_net.h"
#include "zorvel/lola_writer.h"

namespace fuzz_checks {

// The name a target reports under ("fuzz_mp_reader"); each target defines it.
extern const char target_name[];

// Reports on the standard error descriptor, which a driver may keep open
// while it silences the stdio stream.
[[noreturn]] inline void violated(const char* what) {
    dprintf(2, "%s: %s\n", target_name, what);
    std::abort();
}

template <class Node> bool is_node_of(const Node* node, const std::vector<Node*>& nodes) {
    return node && node->number < nodes.size() && nodes[node->number] == node;
}

// The nodes of an original net are numbered by position.
template <class NetT> void check_original_numbers(const NetT& original) {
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

// A net that was read goes through the checks and, when they pass, the
// LoLA writer in both name modes, as on the converter's road.
template <class NetT> void convert(NetT&& net) {
    if (std::unique_ptr<NetVariant> variant = checked_net_variant(std::forward<NetT>(net))) {
        LolaToMemory writer;
        visit_net(writer, *variant);
    }
}

} // namespace fuzz_checks
