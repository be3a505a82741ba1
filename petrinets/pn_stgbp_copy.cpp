// Deep copy of an STG unfolding prefix: every node, array, signal and
// cut-off list is new, and every pointer leads into the copy.
#include "petrinets/pn_net.h"

namespace PetriNets {

namespace {

// Copies the places and transitions of `source` into new nodes of `copy`,
// at the same positions; a failure part way leaves nodes that the copy's
// destructor releases.
template <class NetT> void copy_nodes(NetT& copy, const NetT& source) {
    copy.places.reserve(source.places.size());
    for (const auto* place : source.places)
        copy.places.push_back(copy.make_place(*place));
    copy.transitions.reserve(source.transitions.size());
    for (const auto* transition : source.transitions)
        copy.transitions.push_back(copy.make_transition(*transition));
}

// Replaces every node of `nodes` by the node of `targets` at its number.
template <class Array, class Target>
void redirect(Array& nodes, const std::vector<Target*>& targets) {
    for (auto& node : nodes)
        node = targets[node->number];
}

void copy_stg_net(STGNet& copy, const STGNet& source) {
    /* places and transitions, arcs still leading into the source */
    copy_nodes(copy, source);

    /* arcs between the copied nodes */
    for (STGplace* place : copy.places) {
        redirect(place->preset, copy.transitions);
        redirect(place->postset, copy.transitions);
    }
    for (STGtransition* transition : copy.transitions) {
        redirect(transition->preset, copy.places);
        redirect(transition->postset, copy.places);
    }

    /* signals, their groups and the labels referring to them */
    copy.signals.reserve(source.signals.size());
    for (const STGsignal* signal : source.signals)
        copy.signals.push_back(copy.make_signal(*signal));
    copy.inputs_end = source.inputs_end;
    copy.outputs_end = source.outputs_end;
    copy.internals_end = source.internals_end;
    for (STGtransition* transition : copy.transitions)
        if (transition->label.signal)
            transition->label.signal = copy.signals[transition->label.signal->number];
}

} // namespace

void copy_process(STGBP& copy, const STGBP& source) {
    copy_stg_net(copy.original_net, source.original_net);

    /* conditions and events, pointers still leading into the source */
    copy_nodes(copy, source);

    /* pointers between the copied nodes and into the copied original net */
    for (STGBPcond* condition : copy.places) {
        if (condition->pre_event)
            condition->pre_event = copy.transitions[condition->pre_event->number];
        redirect(condition->postset, copy.transitions);
        if (condition->original)
            condition->original = copy.original_net.places[condition->original->number];
    }
    for (STGevent* event : copy.transitions) {
        redirect(event->preset, copy.places);
        redirect(event->postset, copy.places);
        if (event->original)
            event->original = copy.original_net.transitions[event->original->number];
        event->cut_off.replace_events(
            [&copy](STGevent* correspondent) { return copy.transitions[correspondent->number]; });
    }
}

} // namespace PetriNets
