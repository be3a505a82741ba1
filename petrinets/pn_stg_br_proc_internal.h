// Shared by the prefix analyses only: the inconsistency Error of an STG
// and the trace of transition names it carries.
#pragma once

#include <string>

#include "petrinets/pn_stg_br_proc.h"

namespace PetriNets {

// The names of the original transitions of `events`, in the order given,
// joined with ", ".
std::string join_transition_names(const EventList& events);

// Reports "the STG is inconsistent, signal S; trace:\n" followed by the
// transitions of [event] in event-number order.
void report_inconsistent_STG(STGevent* event);

} // namespace PetriNets
