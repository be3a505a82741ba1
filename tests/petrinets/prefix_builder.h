// STG unfolding prefixes built in code for the tests of the prefix
// analyses and the .mci writer: an STG given as a table, and conditions
// and events that are instances of its places and transitions.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "petrinets/pn_net.h"
#include "petrinets/pn_stg_br_proc.h"
#include "tests/petrinets/io/stg_test_net.h"
#include "tests/petrinets/net_builder.h"

namespace test_prefixes {

// A prefix over the STG of `stg` (signals and nodes sorted): condition i
// is an instance of the place named conditions[i], event i of the
// transition named events[i]; arcs between "c<i>" and "e<i>" as in
// make_process. Every event has the sign '~', as the readers leave it.
inline PetriNets::STGBP make_prefix(const stg_test::StgSpec& stg,
                                    const std::vector<std::string>& conditions,
                                    const std::vector<std::string>& events,
                                    const std::vector<test_nets::Arc>& arcs) {
    using namespace PetriNets;
    STGBP prefix = test_nets::make_process<STGBP>(static_cast<unsigned>(conditions.size()),
                                                  static_cast<unsigned>(events.size()), arcs);
    prefix.original_net = stg_test::make_stg(stg);
    std::map<std::string, STGplace*> places;
    for (STGplace* place : prefix.original_net.places)
        places[place->name] = place;
    std::map<std::string, STGtransition*> transitions;
    for (STGtransition* transition : prefix.original_net.transitions)
        transitions[transition->name] = transition;
    for (STGBPcond* condition : prefix.places)
        condition->original = places.at(conditions[condition->number]);
    for (STGevent* event : prefix.transitions)
        event->original = transitions.at(events[event->number]);
    return prefix;
}

// The events of `prefix` with the numbers given, in that order.
inline PetriNets::EventList events(const PetriNets::STGBP& prefix,
                                   const std::vector<unsigned>& numbers) {
    PetriNets::EventList list;
    for (unsigned number : numbers)
        list.push_back(prefix.transitions.at(number));
    return list;
}

// "e0 e3": the names of events in the order given.
inline std::string names(const PetriNets::EventList& events) {
    std::string text;
    for (const PetriNets::STGevent* event : events)
        text += (text.empty() ? "" : " ") + (event ? event->get_name() : std::string("-"));
    return text;
}

} // namespace test_prefixes
