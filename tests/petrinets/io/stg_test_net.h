// Small STGs for the writer tests: signals with their types and initial
// values, places with tokens, labelled transitions and arcs, given as
// tables and put in the order the readers leave a net in.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "petrinets/pn_net.h"
#include "tests/petrinets/net_builder.h"

namespace stg_test {

using PetriNets::STGsignal;

struct SignalSpec {
    std::string name;
    STGsignal::T_signal type;
    STGsignal::T_value initial_value = STGsignal::UNKNOWN;
};

// A transition by name, the name of its signal and its sign ('+', '-', '~').
struct TransitionSpec {
    std::string name;
    std::string signal;
    char sign;
};

struct StgSpec {
    std::vector<SignalSpec> signals;
    std::vector<test_nets::PlaceSpec> places;
    std::vector<TransitionSpec> transitions;
    std::vector<test_nets::Arc> arcs; // {"p", "a+"} or {"a+", "p"}
};

// The STG of `spec`, signals sorted by sort_signals and nodes by sort_nodes.
inline PetriNets::STGNet make_stg(const StgSpec& spec) {
    using namespace PetriNets;
    STGNet net;
    std::map<std::string, STGsignal*> signals;
    for (const SignalSpec& s : spec.signals) {
        STGsignal signal;
        signal.name = s.name;
        signal.type = s.type;
        signal.initial_value = s.initial_value;
        signals[s.name] = net.new_signal(signal);
    }
    net.sort_signals();

    std::map<std::string, STGplace*> places;
    for (const test_nets::PlaceSpec& p : spec.places) {
        STGplace* place = net.make_place();
        net.places.push_back(place);
        place->name = p.name;
        place->tokens = p.tokens;
        places[p.name] = place;
    }
    std::map<std::string, STGtransition*> transitions;
    for (const TransitionSpec& t : spec.transitions) {
        STGtransition* transition = net.make_transition();
        net.transitions.push_back(transition);
        transition->name = t.name;
        transition->label.signal = signals.at(t.signal);
        transition->label.sign = t.sign == '+'   ? SIGN_PLUS
                                 : t.sign == '-' ? SIGN_MINUS
                                                 : SIGN_TOGGLE;
        transitions[t.name] = transition;
    }
    for (const auto& [from, to] : spec.arcs) {
        if (places.count(from))
            make_arc(places.at(from), transitions.at(to));
        else
            make_arc(transitions.at(from), places.at(to));
    }
    net.sort_nodes();
    return net;
}

} // namespace stg_test
