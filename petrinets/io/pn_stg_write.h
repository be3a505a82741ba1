// The .g writer: an STG as .g text that the .g reader reads back.
#pragma once

#include <ostream>

#include "petrinets/pn_net.h"

namespace PetriNets {

// Writes `net` to `out` as .g text and flushes the stream: the signal
// declarations, the graph (a place with exactly one input and one output
// transition is written as a direct arc between the two) and the initial
// marking. Transition names lose an .mci type prefix ("i.", "O.", "I.",
// "d."). True when the stream has neither failed nor gone bad afterwards;
// nothing is reported.
bool writeSTG(const STGNet& net, std::ostream& out);

} // namespace PetriNets
