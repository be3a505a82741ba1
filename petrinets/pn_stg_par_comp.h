// Parallel composition of STGs: components joined through their input and
// output signals, with hiding, unsynchronised phases and a place log.
#pragma once

#include <memory>
#include <ostream>
#include <vector>

#include "petrinets/pn_net.h"

namespace PetriNets {

// Verbosity of the net library's operations; 0 at start. Above 2 the
// composition reports the places it strips from its components.
extern unsigned verbosity_lev;

// Name suffix of a transition by its sign: "+", "-", and nothing for a toggle.
extern const char* const sign_str[3];

// Composes `stgs` (sorted and numbered) into a new STG. Signals of the same
// name in several components are synchronised when they are inputs or
// outputs; internal and dummy signals are renamed apart.
//  - hide_shared: outputs that occur in several components stay outputs
//    (0), become internal (1) or dummies (2 or more);
//  - allow_shared_outputs: accept an output in several components, which
//    is otherwise an Error;
//  - drop_input_places: first remove from each component the places that
//    only restrict its synchronised inputs (the components change);
//  - keep_unsynchronised: keep the transition phases without partner
//    (each reported by a Warning) instead of dropping them;
//  - place_log (may be null): one line per component, naming the places of
//    the composition that its places became.
// Returns nothing after an Error (an output of several STGs, or a component
// transition without signal), before anything has been changed.
std::unique_ptr<STGNet> par_comp(const std::vector<std::unique_ptr<STGNet>>& stgs,
                                 unsigned hide_shared, bool allow_shared_outputs,
                                 bool drop_input_places, bool keep_unsynchronised,
                                 std::ostream* place_log);

} // namespace PetriNets
