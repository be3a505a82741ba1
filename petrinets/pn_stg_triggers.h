// Trigger signals of the synthesised (output and internal) signals of an STG.
#pragma once

#include <unordered_map>
#include <vector>

#include "petrinets/pn_net.h"

namespace PetriNets {

// From every output or internal signal that has transitions to the signals
// whose transitions directly enable one of them, looking through dummy
// transitions; each list by signal number, without repeats and dummies.
using SignalTriggers = std::unordered_map<const STGsignal*, std::vector<STGsignal*>>;

// The trigger signals of the numbered `net`; the net is only read.
SignalTriggers compute_synt_sig_triggers(const STGNet& net);

} // namespace PetriNets
