// Small nets of every kind for tests, built from arc lists such as
// {{"p1", "t1"}, {"t1", "p2"}} (plain nets) or {{"c0", "e0"}} (processes).
#pragma once

#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "petrinets/pn_net.h"

namespace test_nets {

struct PlaceSpec {
    std::string name;
    unsigned tokens = 0;
};

// An arc by the names of its source and target node.
using Arc = std::pair<std::string, std::string>;

// A plain net (LLNet or STGNet) with the places, transitions and arcs given,
// sorted and numbered. STG transitions named like "a+" or "b-/1" get the
// signal before the sign (one output signal per name, created on demand).
template <class NetT>
NetT make_plain_net(const std::vector<PlaceSpec>& places,
                    const std::vector<std::string>& transitions, const std::vector<Arc>& arcs) {
    using Place = typename NetT::place_type;
    using Transition = typename NetT::transition_type;
    NetT net;
    std::map<std::string, Place*> place_by_name;
    std::map<std::string, Transition*> transition_by_name;
    for (const PlaceSpec& spec : places) {
        Place* place = net.make_place();
        net.places.push_back(place);
        place->name = spec.name;
        place->tokens = spec.tokens;
        place_by_name[spec.name] = place;
    }
    for (const std::string& name : transitions) {
        Transition* transition = net.make_transition();
        net.transitions.push_back(transition);
        transition->name = name;
        transition_by_name[name] = transition;
    }
    for (const auto& [from, to] : arcs) {
        if (place_by_name.count(from))
            PetriNets::make_arc(place_by_name.at(from), transition_by_name.at(to));
        else
            PetriNets::make_arc(transition_by_name.at(from), place_by_name.at(to));
    }
    if constexpr (std::is_same_v<NetT, PetriNets::STGNet>) {
        std::map<std::string, PetriNets::STGsignal*> signal_by_name;
        for (PetriNets::STGtransition* transition : net.transitions) {
            std::string::size_type sign_at = transition->name.find_first_of("+-~");
            std::string signal_name = transition->name.substr(0, sign_at);
            PetriNets::STGsignal*& signal = signal_by_name[signal_name];
            if (!signal) {
                PetriNets::STGsignal spec;
                spec.name = signal_name;
                spec.type = PetriNets::STGsignal::OUTPUT;
                signal = net.new_signal(spec);
            }
            transition->label.signal = signal;
            char sign = sign_at == std::string::npos ? '~' : transition->name[sign_at];
            transition->label.sign = sign == '+'   ? PetriNets::SIGN_PLUS
                                     : sign == '-' ? PetriNets::SIGN_MINUS
                                                   : PetriNets::SIGN_TOGGLE;
        }
        net.sort_signals();
    }
    net.sort_nodes();
    return net;
}

// A process with conditions c0.. and events e0.. connected by the arcs given
// ({"c0", "e0"}, {"e0", "c1"}); `tokens` marks merged-process conditions by number.
// Nodes are numbered in creation order; the original net stays empty.
template <class ProcessT>
ProcessT make_process(unsigned condition_count, unsigned event_count, const std::vector<Arc>& arcs,
                      const std::map<unsigned, unsigned>& tokens = {}) {
    using Cond = typename ProcessT::place_type;
    using Event = typename ProcessT::transition_type;
    ProcessT process;
    for (unsigned i = 0; i < condition_count; ++i) {
        Cond* condition = process.make_place();
        process.places.push_back(condition);
        condition->number = i;
        if constexpr (std::is_base_of_v<PetriNets::PolLowLevelMarking, Cond>)
            if (tokens.count(i)) condition->tokens = tokens.at(i);
    }
    for (unsigned i = 0; i < event_count; ++i) {
        Event* event = process.make_transition();
        process.transitions.push_back(event);
        event->number = i;
    }
    for (const auto& [from, to] : arcs) {
        unsigned from_number = std::stoul(from.substr(1)), to_number = std::stoul(to.substr(1));
        if (from[0] == 'c')
            PetriNets::make_arc(process.places.at(from_number), process.transitions.at(to_number));
        else
            PetriNets::make_arc(process.transitions.at(from_number), process.places.at(to_number));
    }
    process.sort_nodes();
    return process;
}

} // namespace test_nets
