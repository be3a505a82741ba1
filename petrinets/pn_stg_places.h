// Places of STGs made redundant: duplicate places, those with the preset
// and postset of another place (their removal is Net::remove_places).
#pragma once

#include <vector>

#include "petrinets/pn_net.h"

namespace PetriNets {

// Sorts the nodes of `net` (sort_nodes), then returns the places to remove
// so that of every group of places with the same preset and postset one
// stays: the first in name order among those with the fewest tokens. The
// list is in the order of finding, not by number. Instantiated for STGNet.
template <class NetT> std::vector<typename NetT::place_type*> find_duplicate_places(NetT& net);

extern template std::vector<STGplace*> find_duplicate_places<STGNet>(STGNet& net);

} // namespace PetriNets
