// The three checks that decide whether a net just read may be converted:
// consistency of numbering and arcs, a safe initial marking, and no
// transition (event) with an empty preset. One template serves all six kinds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "petrinets/pn_flat_hash.h"
#include "petrinets/pn_nodes.h"
#include "zorvel/error.h"

// The names of `nodes` in the order given, joined by `separator`.
template <class NodeList>
std::string name_string(const NodeList& nodes, const std::string& separator) {
    std::string names;
    bool first = true;
    for (const auto* node : nodes) {
        if (!first)
            names += separator;
        first = false;
        names += node->get_name();
    }
    return names;
}

// "the net contains N transition(s) with empty preset: " + names.
std::string empty_tr_preset(std::size_t count, const std::string& names);
// "the initial marking is not safe: place(s) " + names.
std::string unsafe_init_marking(const std::string& names);

/* texts of the structural inconsistencies, each naming what it found */

// A node whose number is not its position in its net's vector.
std::string inconsistent_numbering(const char* kind, const std::string& name, std::uint32_t number,
                                   std::size_t position);
// A preset or postset entry that is not a node of the net.
std::string foreign_adjacent_node(const char* kind, const std::string& name, const char* arc_list,
                                  const char* adjacent_kind);
// An arc listed twice in one preset or postset.
std::string repeated_arc(const std::string& from, const std::string& to, const char* kind,
                         const std::string& name, const char* arc_list);
// An arc recorded at one of its ends only.
std::string one_sided_arc(const std::string& from, const std::string& to, const char* recorded_kind,
                          const std::string& recorded_name, const char* missing_kind,
                          const std::string& missing_name);

namespace net_checks_detail {

// "place", "transition", "condition" or "event", by the node's name letter.
template <class Node> constexpr const char* kind_word() {
    switch (Node::name_letter) {
    case 'p':
        return "place";
    case 't':
        return "transition";
    case 'c':
        return "condition";
    default:
        return "event";
    }
}

// Hash of an ordered pair of nodes from the low 32 bits of both addresses.
struct NodePairHash {
    std::size_t operator()(const std::pair<const void*, const void*>& pair) const noexcept {
        const std::uint32_t a =
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pair.first));
        const std::uint32_t b =
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pair.second));
        return a ^ ((a << 6) + b + (a >> 2) + 0x9E3779B9u);
    }
};

struct NodeHash {
    std::size_t operator()(const void* node) const noexcept {
        return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(node));
    }
};

using NodeSet = FlatHashSet<const void*, NodeHash>;
using ArcSet = FlatHashSet<std::pair<const void*, const void*>, NodePairHash>;

// The nodes of one side of the net.
template <class NodeVector> NodeSet node_set(const NodeVector& nodes) {
    NodeSet set(nullptr);
    set.reserve(nodes.size());
    for (const auto* node : nodes)
        set.insert(node);
    return set;
}

// An empty set of arcs with room for `count`.
inline ArcSet arc_set(std::size_t count) {
    ArcSet set({nullptr, nullptr});
    set.reserve(count);
    return set;
}

// Walks the nodes of one side of the net (places, or transitions) by position:
// each number must be its position; every preset and postset entry must be
// a node of the other side, listed once. The arcs go into `into` (as
// (source, node)) and `out_of` (as (node, target)). Reports the first
// finding and returns false.
template <class NodeVector>
bool check_side(const NodeVector& nodes, const NodeSet& adjacent_nodes, ArcSet& into,
                ArcSet& out_of) {
    using Node = std::remove_pointer_t<typename NodeVector::value_type>;
    using Adjacent = typename Node::ADJ_TYPE;
    const char* kind = kind_word<Node>();
    const char* adjacent_kind = kind_word<Adjacent>();

    for (std::size_t position = 0; position < nodes.size(); ++position) {
        const Node* node = nodes[position];
        if (node->number != position) {
            Error(inconsistent_numbering(kind, node->get_name(), node->number, position));
            return false;
        }
        bool consistent = true;
        for_each_in_preset(*node, [&](const Adjacent* source) {
            if (!consistent)
                return;
            if (!adjacent_nodes.contains(source)) {
                Error(foreign_adjacent_node(kind, node->get_name(), "preset", adjacent_kind));
                consistent = false;
            } else if (!into.insert({source, node})) {
                Error(repeated_arc(source->get_name(), node->get_name(), kind, node->get_name(),
                                   "preset"));
                consistent = false;
            }
        });
        if (!consistent)
            return false;
        for (const Adjacent* target : node->postset) {
            if (!adjacent_nodes.contains(target)) {
                Error(foreign_adjacent_node(kind, node->get_name(), "postset", adjacent_kind));
                return false;
            }
            if (!out_of.insert({node, target})) {
                Error(repeated_arc(node->get_name(), target->get_name(), kind, node->get_name(),
                                   "postset"));
                return false;
            }
        }
    }
    return true;
}

// Every arc into a node of `nodes` must also stand in its source's postset
// (`recorded_at_sources`), every arc out of it in its target's preset
// (`recorded_at_targets`). Reports the first arc found at one end only.
template <class NodeVector>
bool check_both_ends(const NodeVector& nodes, const ArcSet& recorded_at_sources,
                     const ArcSet& recorded_at_targets) {
    using Node = std::remove_pointer_t<typename NodeVector::value_type>;
    using Adjacent = typename Node::ADJ_TYPE;
    const char* kind = kind_word<Node>();
    const char* adjacent_kind = kind_word<Adjacent>();

    for (const Node* node : nodes) {
        bool consistent = true;
        for_each_in_preset(*node, [&](const Adjacent* source) {
            if (consistent && !recorded_at_sources.contains({source, node})) {
                Error(one_sided_arc(source->get_name(), node->get_name(), kind, node->get_name(),
                                    adjacent_kind, source->get_name()));
                consistent = false;
            }
        });
        if (!consistent)
            return false;
        for (const Adjacent* target : node->postset) {
            if (!recorded_at_targets.contains({node, target})) {
                Error(one_sided_arc(node->get_name(), target->get_name(), kind, node->get_name(),
                                    adjacent_kind, target->get_name()));
                return false;
            }
        }
    }
    return true;
}

template <class NodeVector> std::size_t preset_entries(const NodeVector& nodes) {
    std::size_t count = 0;
    for (const auto* node : nodes)
        count += preset_size(*node);
    return count;
}

template <class NodeVector> std::size_t postset_entries(const NodeVector& nodes) {
    std::size_t count = 0;
    for (const auto* node : nodes)
        count += node->postset.size();
    return count;
}

} // namespace net_checks_detail

// The internal consistency of a sorted net (conditions and events for a
// process): every node's number is its position, every preset and postset
// entry is a node of the net, no arc is listed twice in one array, and every
// arc is recorded at both ends. The first inconsistency found is reported
// as an Error naming it; the result is then false.
template <class NetT> bool check_net_structure(const NetT& net) {
    using namespace net_checks_detail;

    /* the nodes of the net */
    const NodeSet places = node_set(net.places);
    const NodeSet transitions = node_set(net.transitions);

    /* arcs into and out of places as seen at the places, then at the transitions */
    ArcSet into_places = arc_set(preset_entries(net.places));
    ArcSet out_of_places = arc_set(postset_entries(net.places));
    ArcSet into_transitions = arc_set(preset_entries(net.transitions));
    ArcSet out_of_transitions = arc_set(postset_entries(net.transitions));
    if (!check_side(net.places, transitions, into_places, out_of_places))
        return false;
    if (!check_side(net.transitions, places, into_transitions, out_of_transitions))
        return false;

    /* every arc at both of its ends */
    return check_both_ends(net.places, out_of_transitions, into_transitions) &&
           check_both_ends(net.transitions, out_of_places, into_places);
}

// False after reporting every place (condition) whose initial marking is not
// safe by the rule of its kind; true when there is none.
template <class PlaceVector> bool check_unsafe_init_marking(const PlaceVector& places) {
    std::vector<const std::remove_pointer_t<typename PlaceVector::value_type>*> unsafe;
    for (const auto* place : places)
        if (!place->is_initial_marking_safe())
            unsafe.push_back(place);
    if (unsafe.empty())
        return true;
    Error(unsafe_init_marking(name_string(unsafe, ", ")));
    return false;
}

// False after reporting every transition (event) with an empty preset; true
// when there is none.
template <class TransitionVector> bool check_tr_empty_preset(const TransitionVector& transitions) {
    std::vector<const std::remove_pointer_t<typename TransitionVector::value_type>*> found;
    for (const auto* transition : transitions)
        if (preset_size(*transition) == 0)
            found.push_back(transition);
    if (found.empty())
        return true;
    Error(empty_tr_preset(found.size(), name_string(found, ", ")));
    return false;
}
