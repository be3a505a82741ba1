// The page frame that the XML net readers share: the one page of a net
// element and the three passes over it (nodes, node data, arcs).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "petrinets/io/xml_net.h"
#include "petrinets/pn_flat_hash.h"

namespace PetriNets {

// The page of the net element; none after an Error (no page, more than one).
XMLNode xml_net_page(XMLNode net_element);

// Converts a count as a decimal number (leading white space and one sign
// allowed, stopping at the first non-digit, 0 without digits); a value
// outside the signed 32-bit range or below `minimum` is refused with the
// Error "positive integer expected: " and the text.
bool xml_read_count(const char* text, std::int64_t minimum, std::uint32_t& count);

// True when the arc has no inscription, or one whose text is exactly the
// number 1.
bool xml_arc_weight_is_one(XMLNode arc);

// "weighted arcs are not supported, they are redundant in safe nets (arc S --> T)".
std::string xml_weighted_arc(const std::string& source, const std::string& target);
// "arc S --> T does not join a place and a transition".
std::string xml_arc_ends(const std::string& source, const std::string& target);

namespace xml_page_detail {

using NodePair = std::pair<const void*, const void*>;
struct NodePairHash {
    std::size_t operator()(const NodePair& arc) const {
        std::size_t h = std::hash<const void*>()(arc.first);
        return h ^ (std::hash<const void*>()(arc.second) + 0x9E3779B9u + (h << 6) + (h >> 2));
    }
};

// The arcs made from one page, so that an arc given again is found: a
// node's short postset is searched itself; the arcs of a node whose
// postset has grown long are kept in a hash set of (source, target) pairs.
class MadeArcs {
  public:
    // True when the arc source -> target has been made.
    template <class Source, class Target> bool contains(Source* source, Target* target) const {
        const auto& postset = source->postset;
        if (postset.size() <= searched_length)
            return std::find(postset.begin(), postset.end(), target) != postset.end();
        return long_postsets.contains({source, target});
    }
    // Called after an arc from `source` has been made.
    template <class Source> void added(Source* source) {
        const auto& postset = source->postset;
        if (postset.size() == searched_length + 1) {
            for (const auto* target : postset)
                long_postsets.insert({source, target});
        } else if (postset.size() > searched_length + 1) {
            long_postsets.insert({source, postset[postset.size() - 1]});
        }
    }

  private:
    static constexpr std::uint32_t searched_length = 16;
    FlatHashSet<NodePair, NodePairHash> long_postsets{{nullptr, nullptr}};
};

// The children of a page that the reader works through, in page order.
struct PageElements {
    std::vector<rapidxml::xml_node<char>*> nodes; // places and transitions
    std::vector<rapidxml::xml_node<char>*> arcs;
    bool nested_page = false; // a "page" child ends the list
};

// Lists the places, transitions and arcs of the page, up to a nested page.
PageElements page_elements(XMLNode page);

} // namespace xml_page_detail

// Reads the page into `net`:
//  1. every "place" and "transition" becomes a node declared under its id,
//     appended in page order (number = index);
//  2. read_place(place, element) and read_transition(transition, element)
//     read their data, in page order;
//  3. every "arc" joins a place and a transition of the page; a repeated
//     arc is a Warning and made once.
// The first Error ends the read with false.
template <class NetT, class ReadPlace, class ReadTransition>
bool xml_read_page(NetT& net, XMLNode page, IdMap& ids, ReadPlace read_place,
                   ReadTransition read_transition) {
    using Place = typename NetT::place_type;
    using Transition = typename NetT::transition_type;

    /* the children that matter, listed once */
    const xml_page_detail::PageElements elements = xml_page_detail::page_elements(page);

    /* first pass: the nodes, declared in a table sized for them */
    ids.reserve(ids.size() + elements.nodes.size());
    const std::size_t first_place = net.places.size(), first_transition = net.transitions.size();
    for (rapidxml::xml_node<char>* element : elements.nodes) {
        const XMLNode child(element);
        if (child.has_name("place")) {
            if (!xml_register_node(child, ids, [&net] { return net.append_place(); }))
                return false;
        } else if (!xml_register_node(child, ids, [&net] { return net.append_transition(); })) {
            return false;
        }
    }
    if (elements.nested_page) {
        /* a nested page would be read as nothing */
        Error(xml_unexpected_child(page, "page"));
        return false;
    }

    /* second pass: names, markings, labels, ... of the nodes in page order */
    std::size_t next_place = first_place, next_transition = first_transition;
    for (rapidxml::xml_node<char>* element : elements.nodes) {
        const XMLNode child(element);
        if (child.has_name("place")) {
            if (!read_place(*net.places[next_place++], child))
                return false;
        } else {
            if (!read_transition(*net.transitions[next_transition++], child))
                return false;
        }
    }

    /* third pass: the arcs */
    xml_page_detail::MadeArcs made;
    ArrayArena& arena = net.arc_arena();
    for (rapidxml::xml_node<char>* element : elements.arcs) {
        const XMLNode child(element);
        const IdMap::Entry* ends[2];
        const char* end_ids[2];
        static const char* const end_names[2] = {"source", "target"};
        for (int end = 0; end < 2; ++end) {
            XMLAttribute attribute = child.attribute(end_names[end]);
            if (!attribute) {
                Error(xml_no_attribute(child, end_names[end]));
                return false;
            }
            end_ids[end] = attribute.value();
            ends[end] = ids.find(end_ids[end]);
            if (!ends[end]) {
                Error(xml_undeclared_id(end_ids[end]));
                return false;
            }
        }
        /* one end a place, the other a transition of this page */
        Place* from_place = ends[0]->template as<Place>();
        Transition* to_transition = ends[1]->template as<Transition>();
        Transition* from_transition = ends[0]->template as<Transition>();
        Place* to_place = ends[1]->template as<Place>();
        if (!(from_place && to_transition) && !(from_transition && to_place)) {
            Error(xml_arc_ends(end_ids[0], end_ids[1]));
            return false;
        }
        if (!xml_arc_weight_is_one(child)) {
            Error(xml_weighted_arc(end_ids[0], end_ids[1]));
            return false;
        }
        const bool repeated = from_place ? made.contains(from_place, to_transition)
                                         : made.contains(from_transition, to_place);
        if (repeated) {
            Warning(xml_duplicate_arc(end_ids[0], end_ids[1]));
            continue;
        }
        if (from_place) {
            make_arc(from_place, to_transition, arena);
            made.added(from_place);
        } else {
            make_arc(from_transition, to_place, arena);
            made.added(from_transition);
        }
    }
    return true;
}

} // namespace PetriNets
