// The four structural warnings run on every net after reading: transitions
// that produce nothing, transitions whose preset lies in their postset,
// isolated places, and unmarked places that no transition can mark.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "petrinets/pn_checks.h"
#include "petrinets/pn_nodes.h"
#include "zorvel/error.h"

// "the net contains N transition(s) with empty postset: " + names.
std::string empty_tr_postset(std::size_t count, const std::string& names);
// "*T=T* for transition " + name + "; |*T|=" + N.
std::string preset_equal_postset(const std::string& name, std::size_t count);
// "*T<T* for transition " + name + "; the net may be unbounded".
std::string preset_is_a_subset_of_postset(const std::string& name);
// "the net contains N isolated place(s): " + names.
std::string isolated_places(std::size_t count, const std::string& names);
// "the net contains N unmarked place(s) with no producing arcs: " + names.
std::string empty_source_places(std::size_t count, const std::string& names);

namespace net_warnings_detail {

// Whether the place is marked initially: tokens for places and merged-process
// conditions; no pre-event for a branching-process condition.
inline bool is_marked_initially(const PetriNets::PolLowLevelMarking& place) {
    return place.tokens != 0;
}
template <class Event> bool is_marked_initially(const PetriNets::PolPresetPtr<Event>& condition) {
    return condition.pre_event == nullptr;
}

// A set of the nodes of one postset, kept as a sorted array of addresses;
// `contains_preset` tells whether every node of a preset is in it.
template <class Adjacent> class PostsetSet {
  public:
    template <class Node> void assign(const Node& node) {
        members.assign(node.postset.begin(), node.postset.end());
        std::sort(members.begin(), members.end());
    }
    template <class Node> bool contains_preset(const Node& node) const {
        bool all = true;
        PetriNets::for_each_in_preset(node, [&](const Adjacent* source) {
            if (all && !std::binary_search(members.begin(), members.end(), source))
                all = false;
        });
        return all;
    }

  private:
    std::vector<const Adjacent*> members;
};

template <class NodeVector>
using node_type = const std::remove_pointer_t<typename NodeVector::value_type>;

} // namespace net_warnings_detail

// One Warning listing every transition (event) with an empty postset.
template <class TransitionVector> void warn_tr_empty_postset(const TransitionVector& transitions) {
    std::vector<net_warnings_detail::node_type<TransitionVector>*> found;
    for (const auto* transition : transitions)
        if (transition->postset.empty())
            found.push_back(transition);
    if (!found.empty())
        Warning(empty_tr_postset(found.size(), name_string(found, ", ")));
}

// One Warning for each transition (event) whose preset is contained in its
// postset: "*T=T*" when both have as many entries, "*T<T*" otherwise.
template <class TransitionVector>
void warn_tr_pre_post_inclusion(const TransitionVector& transitions) {
    using Transition = net_warnings_detail::node_type<TransitionVector>;
    net_warnings_detail::PostsetSet<typename Transition::ADJ_TYPE> postset;
    for (const auto* transition : transitions) {
        std::size_t preset_count = PetriNets::preset_size(*transition);
        if (transition->postset.size() < preset_count)
            continue;
        postset.assign(*transition);
        if (!postset.contains_preset(*transition))
            continue;
        if (transition->postset.size() == preset_count)
            Warning(preset_equal_postset(transition->get_name(), preset_count));
        else
            Warning(preset_is_a_subset_of_postset(transition->get_name()));
    }
}

// One Warning listing every place (condition) without any arc, marked or not.
template <class PlaceVector> void warn_isolated_places(const PlaceVector& places) {
    std::vector<net_warnings_detail::node_type<PlaceVector>*> found;
    for (const auto* place : places)
        if (PetriNets::preset_size(*place) == 0 && place->postset.empty())
            found.push_back(place);
    if (!found.empty())
        Warning(isolated_places(found.size(), name_string(found, ", ")));
}

// One Warning listing every unmarked place (condition) whose every producer
// also consumes from it, including places without producers.
template <class PlaceVector> void warn_unmarked_source_places(const PlaceVector& places) {
    using Place = net_warnings_detail::node_type<PlaceVector>;
    std::vector<Place*> found;
    net_warnings_detail::PostsetSet<typename Place::ADJ_TYPE> postset;
    for (const auto* place : places) {
        if (net_warnings_detail::is_marked_initially(*place) ||
            place->postset.size() < PetriNets::preset_size(*place))
            continue;
        postset.assign(*place);
        if (postset.contains_preset(*place))
            found.push_back(place);
    }
    if (!found.empty())
        Warning(empty_source_places(found.size(), name_string(found, ", ")));
}
