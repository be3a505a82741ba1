// The LoLA writer: any of the six net kinds as a LoLA net file, and the
// visitor through which the driver writes the net it has read.
#pragma once

#include <ostream>
#include <string>

#include "petrinets/net_variant.h"

// Writes `net` in the LoLA net language: places, initial marking, then one
// block per transition (for a process: conditions, initial conditions and
// events). Nodes are written by number + 1 or, without `use_numbers`, by
// name; `fairness` 0, 1, 2 adds no label, " WEAK FAIR" or " STRONG FAIR"
// to every transition; `safe` adds " SAFE" after "PLACE". Instantiated for
// the six net kinds.
template <class NetT>
void write_lola(const NetT& net, std::ostream& out, unsigned fairness, bool use_numbers, bool safe);

// Writes `net` to `file`, replacing its content. A file that cannot be
// opened is reported; so is a failed write, after which the partial file
// is removed.
template <class NetT>
void write_lola(const NetT& net, const std::string& file, unsigned fairness, bool use_numbers,
                bool safe);

// The driver's settings for writing the net it has read; visited with
// visit_net, it writes the LoLA file for the net's kind.
struct lola_visitor {
    const std::string& file;
    unsigned fairness;
    bool use_numbers;

    template <class NetT> void operator()(const NetT& net) const {
        write_lola(net, file, fairness, use_numbers, true);
    }
};
