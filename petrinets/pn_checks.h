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

struct NodeHash {
    std::size_t operator()(const void* node) const noexcept {
        return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(node));
    }
};

using NodeSet = FlatHashSet<const void*, NodeHash>;

// The nodes of one side of the net (places, or transitions), to tell
// whether an adjacent node is one of them. While every node's number is
// its position, as after sorting, a node is one of them exactly when the
// entry at its number is the node itself; otherwise they are gathered in a
// hash set.
template <class NodeVector> class SideNodes {
  public:
    explicit SideNodes(const NodeVector& nodes) : nodes(nodes), set(nullptr) {
        for (std::size_t position = 0; position < nodes.size() && by_number; ++position)
            by_number = nodes[position] && nodes[position]->number == position;
        if (by_number)
            return;
        set.reserve(nodes.size());
        for (const auto* node : nodes)
            set.insert(node);
    }

    template <class Node> bool contains(const Node* node) const {
        if (!by_number)
            return set.contains(node);
        return node && node->number < nodes.size() && nodes[node->number] == node;
    }

  private:
    const NodeVector& nodes;
    bool by_number = true;
    NodeSet set;
};

// True when `nodes` holds `node` before position `end`. Arrays of a read
// net are in ascending number order, so a binary search by number finds
// it; an array out of order is searched from end to start.
template <class Array, class Node>
bool listed_before(const Array& nodes, std::size_t end, const Node* node) {
    std::size_t low = 0, high = end;
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        if (nodes[middle]->number < node->number)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < end && nodes[low] == node)
        return true;
    for (std::size_t k = end; k-- > 0;)
        if (nodes[k] == node)
            return true;
    return false;
}

// The adjacent nodes of one arc array in order (`into`: the preset, whose
// arcs run from the entries to `node`): each must be a node of the other
// side and listed once. Reports the first finding and returns false.
template <class Node, class Array, class AdjacentNodes>
bool check_arc_array(const Node* node, const Array& nodes, const AdjacentNodes& adjacent_nodes,
                     bool into) {
    using Adjacent = typename Node::ADJ_TYPE;
    const char* kind = kind_word<Node>();
    const char* arc_list = into ? "preset" : "postset";
    bool ascending = true;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const Adjacent* adjacent = nodes[k];
        if (!adjacent_nodes.contains(adjacent)) {
            Error(foreign_adjacent_node(kind, node->get_name(), arc_list, kind_word<Adjacent>()));
            return false;
        }
        /* while the numbers ascend, no entry repeats an earlier one */
        ascending = ascending && (k == 0 || nodes[k - 1]->number < adjacent->number);
        if (ascending)
            continue;
        if (listed_before(nodes, k, adjacent)) {
            Error(repeated_arc(into ? adjacent->get_name() : node->get_name(),
                               into ? node->get_name() : adjacent->get_name(), kind,
                               node->get_name(), arc_list));
            return false;
        }
    }
    return true;
}

// The preset of a node: an array, or a branching-process condition's one
// pre-event, which must be a node of the other side.
template <class Node, class Adj, class AdjacentNodes>
bool check_preset(const Node* node, const PetriNets::PolPresetArr<Adj>& arcs,
                  const AdjacentNodes& adjacent_nodes) {
    return check_arc_array(node, arcs.preset, adjacent_nodes, true);
}
template <class Node, class Event, class AdjacentNodes>
bool check_preset(const Node* node, const PetriNets::PolPresetPtr<Event>& arcs,
                  const AdjacentNodes& adjacent_nodes) {
    if (!arcs.pre_event || adjacent_nodes.contains(arcs.pre_event))
        return true;
    Error(foreign_adjacent_node(kind_word<Node>(), node->get_name(), "preset", kind_word<Event>()));
    return false;
}

// Whether `node` has an arc from `source` recorded in its preset.
template <class Adj, class Source>
bool recorded_in_preset(const PetriNets::PolPresetArr<Adj>& node, const Source* source) {
    return listed_before(node.preset, node.preset.size(), source);
}
template <class Event, class Source>
bool recorded_in_preset(const PetriNets::PolPresetPtr<Event>& node, const Source* source) {
    return node.pre_event == source;
}

// Walks the nodes of one side of the net (places, or transitions) by position:
// each number must be its position; every preset and postset entry must be
// a node of the other side, listed once. Reports the first finding and
// returns false.
template <class NodeVector, class AdjacentNodes>
bool check_side(const NodeVector& nodes, const AdjacentNodes& adjacent_nodes) {
    using Node = std::remove_pointer_t<typename NodeVector::value_type>;
    const char* kind = kind_word<Node>();
    for (std::size_t position = 0; position < nodes.size(); ++position) {
        const Node* node = nodes[position];
        if (node->number != position) {
            Error(inconsistent_numbering(kind, node->get_name(), node->number, position));
            return false;
        }
        if (!check_preset(node, *node, adjacent_nodes) ||
            !check_arc_array(node, node->postset, adjacent_nodes, false))
            return false;
    }
    return true;
}

// Every arc into a node of `nodes` must also stand in its source's
// postset, every arc out of it in its target's preset. Reports the first
// arc found at one end only.
template <class NodeVector> bool check_both_ends(const NodeVector& nodes) {
    using Node = std::remove_pointer_t<typename NodeVector::value_type>;
    using Adjacent = typename Node::ADJ_TYPE;
    const char* kind = kind_word<Node>();
    const char* adjacent_kind = kind_word<Adjacent>();

    for (const Node* node : nodes) {
        bool consistent = true;
        for_each_in_preset(*node, [&](const Adjacent* source) {
            if (consistent && !listed_before(source->postset, source->postset.size(), node)) {
                Error(one_sided_arc(source->get_name(), node->get_name(), kind, node->get_name(),
                                    adjacent_kind, source->get_name()));
                consistent = false;
            }
        });
        if (!consistent)
            return false;
        for (const Adjacent* target : node->postset) {
            if (!recorded_in_preset(*target, node)) {
                Error(one_sided_arc(node->get_name(), target->get_name(), kind, node->get_name(),
                                    adjacent_kind, target->get_name()));
                return false;
            }
        }
    }
    return true;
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
    const SideNodes<decltype(net.places)> places(net.places);
    const SideNodes<decltype(net.transitions)> transitions(net.transitions);

    /* arcs as seen at the places, then at the transitions */
    if (!check_side(net.places, transitions) || !check_side(net.transitions, places))
        return false;

    /* every arc at both of its ends */
    return check_both_ends(net.places) && check_both_ends(net.transitions);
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
