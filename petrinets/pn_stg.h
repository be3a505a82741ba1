// Queries over STGs shared by the STG operations: signals by name, the
// transitions of signals, the signals of transitions; the name of the
// implicit place between two transitions and the duplicate-signal message.
#pragma once

#include <string>
#include <vector>

#include "petrinets/pn_net.h"

namespace PetriNets {

// The signal called `name`, or null. Searches the type groups of the sorted
// signal vector (inputs, outputs, internal, dummies) by binary search.
STGsignal* find_signal_by_name(const STGNet& net, const std::string& name);

// The transitions labelled with `signal` (the object itself), in transition order.
std::vector<STGtransition*> find_signal_transitions(const STGNet& net, const STGsignal* signal);

// Indexed by signal number: the transitions of each signal, in transition
// order; without dummies, only the input, output and internal signals.
// Transitions without signal are left out.
std::vector<std::vector<STGtransition*>> find_signal_transitions(const STGNet& net,
                                                                 bool with_dummies);

// The transitions labelled with any of `signals`, in transition order.
std::vector<STGtransition*> find_signal_transitions(const STGNet& net,
                                                    const std::vector<STGsignal*>& signals);

// The signals of `transitions` without dummies, by number, without repeats;
// transitions without signal add nothing.
std::vector<STGsignal*> find_transition_signals(const std::vector<STGtransition*>& transitions);

// "<" + a + "," + b + ">": the name of the implicit place from a to b.
std::string pl_pair(const std::string& a, const std::string& b);

} // namespace PetriNets

// "signal S is declared more then once (file F, line L)".
std::string duplicate_signal_decl(const std::string& signal, const std::string& file,
                                  unsigned line);
