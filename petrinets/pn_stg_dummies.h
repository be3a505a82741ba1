// Dummy transitions of STGs: a dummy signal of its own for each dummy
// transition, and closures of transition lists through dummies.
#pragma once

#include <vector>

#include "petrinets/pn_net.h"

namespace PetriNets {

// Gives every dummy transition a new dummy signal "dum<k>" (k counting
// from 1, skipping names of input, output and internal signals), names the
// transition like its signal and makes it a toggle; the old dummy signals
// are taken out and the signals sorted again. Transitions are not re-sorted.
void rename_dummies(STGNet& net);

// Replaces every dummy of `transitions` by the transitions before it
// (through the places of its preset), transitively through dummies; the
// result holds no dummy and is sorted by number.
void downclose_dummies(std::vector<STGtransition*>& transitions);

// As downclose_dummies, with the transitions after each dummy (through the
// places of its postset).
void upclose_dummies(std::vector<STGtransition*>& transitions);

// Replaces `transitions` by its dummies and every dummy from which one of
// them is reached forwards through dummies only, sorted by number.
void find_preceeding_dummies(std::vector<STGtransition*>& transitions);

// Whether the list holds an input transition or reaches one forwards
// through dummies only.
bool can_delay_inputs(const std::vector<STGtransition*>& transitions);
// True for an input transition; for a dummy, whether it reaches an input
// transition forwards through dummies only; false otherwise.
bool can_delay_inputs(STGtransition* transition);

} // namespace PetriNets
