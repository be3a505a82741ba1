// Reading branching and merged processes of both kinds from their XML net
// element: the original net, then the conditions, events and arcs of the
// page with each node's original node and process data; an STG prefix then
// gets its signal values and event signs.
#include "petrinets/io/xml_read_process.h"

#include <vector>

#include "petrinets/io/xml_read_page.h"
#include "petrinets/pn_stg_br_proc.h"

namespace PetriNets {

namespace {

// The original net inside the process's net element: the "net" child of
// its "original_net" child, of the original kind's type.
template <class ProcessT> XMLNode original_net_element(XMLNode net_element) {
    XMLNode original = net_element.child("original_net");
    if (!original) {
        Error(xml_no_child(net_element, "original_net"));
        return XMLNode();
    }
    XMLNode inner = original.child("net");
    if (!inner) {
        Error(xml_no_child(original, "net"));
        return XMLNode();
    }
    XMLAttribute type = inner.attribute("type");
    if (!type) {
        Error(xml_no_attribute(inner, "type"));
        return XMLNode();
    }
    if (ProcessT::original_net_type::getID() != type.value()) {
        Error(xml_incorrect_attribute(inner, "type"));
        return XMLNode();
    }
    return inner;
}

// The read that the four process kinds share: the net element's type, the
// original net, then the page (conditions, events, their data, arcs), and
// the order of the process.
template <class ProcessT, class ReadCondition, class ReadEvent>
bool read_process(ProcessT& process, XMLNode net_element, IdMap& ids, ReadCondition read_condition,
                  ReadEvent read_event) {
    /* the reader choice has matched the type already */
    if (!net_element || !net_element.has_name("net"))
        return false;
    XMLAttribute type = net_element.attribute("type");
    if (!type || ProcessT::getID() != type.value())
        return false;

    /* the original net first, wherever it stands */
    XMLNode original = original_net_element<ProcessT>(net_element);
    if (!original || !from_xml(process.original_net, original, ids))
        return false;

    XMLNode page = xml_net_page(net_element);
    if (!page || !xml_read_page(process, page, ids, read_condition, read_event))
        return false;
    process.sort_nodes();
    return true;
}

template <class Original> constexpr const char* original_kind() {
    return Original::name_letter == 'p' ? "a place of the original net"
                                        : "a transition of the original net";
}

/* what the two kinds of process read for a condition and an event */

// The policy parts of a node, so that each reader is chosen by its policy.
template <class Original>
PolOriginalNode<Original>& original_part(PolOriginalNode<Original>& node) {
    return node;
}
template <class Cond> PolCutOffEvent<Cond>& cut_off_part(PolCutOffEvent<Cond>& event) {
    return event;
}

template <class Cond> bool read_bp_condition(Cond& condition, XMLNode element, IdMap& ids) {
    return from_xml(original_part(condition), element, ids);
}

template <class Event> bool read_bp_event(Event& event, XMLNode element, IdMap& ids) {
    return from_xml(original_part(event), element, ids) &&
           from_xml(cut_off_part(event), element, ids);
}

template <class Cond> bool read_mp_condition(Cond& condition, XMLNode element, IdMap& ids) {
    return from_xml(original_part(condition), element, ids) &&
           from_xml(static_cast<OccurrenceDepth&>(condition), element, ids) &&
           from_xml(static_cast<PolLowLevelMarking&>(condition), element, ids);
}

template <class Event> bool read_mp_event(Event& event, XMLNode element, IdMap& ids) {
    if (!from_xml(original_part(event), element, ids))
        return false;
    /* whatever the element holds */
    event.cut_off = static_cast<bool>(element.child("cut-off"));
    return true;
}

template <class ProcessT>
bool read_branching_process(ProcessT& process, XMLNode net_element, IdMap& ids) {
    using Cond = typename ProcessT::place_type;
    using Event = typename ProcessT::transition_type;
    return read_process(
        process, net_element, ids,
        [&ids](Cond& condition, XMLNode element) {
            return read_bp_condition(condition, element, ids);
        },
        [&ids](Event& event, XMLNode element) { return read_bp_event(event, element, ids); });
}

template <class ProcessT>
bool read_merged_process(ProcessT& process, XMLNode net_element, IdMap& ids) {
    using Cond = typename ProcessT::place_type;
    using Event = typename ProcessT::transition_type;
    return read_process(
        process, net_element, ids,
        [&ids](Cond& condition, XMLNode element) {
            return read_mp_condition(condition, element, ids);
        },
        [&ids](Event& event, XMLNode element) { return read_mp_event(event, element, ids); });
}

} // namespace

template <class Original>
bool from_xml(PolOriginalNode<Original>& node, XMLNode element, IdMap& ids) {
    XMLNode original_node = element.child("originalNode");
    if (!original_node) {
        Error(xml_no_child(element, "originalNode"));
        return false;
    }
    XMLAttribute ref = original_node.attribute("ref");
    if (!ref) {
        Error(xml_no_attribute(original_node, "ref"));
        return false;
    }
    const IdMap::Entry* declared = ids.find(ref.value());
    if (!declared) {
        Error(xml_undeclared_id(ref.value()));
        return false;
    }
    Original* found = declared->as<Original>();
    if (!found) {
        Error(xml_wrong_reference(ref.value(), original_kind<Original>()));
        return false;
    }
    node.original = found;
    return true;
}

template <class Cond> bool from_xml(PolCutOffEvent<Cond>& event, XMLNode element, IdMap& ids) {
    using Event = typename PolCutOffEvent<Cond>::event_type;
    XMLNode cut_off = element.child("cut-off");
    if (!cut_off) {
        event.cut_off.reset();
        return true;
    }
    XMLNode correspondent = cut_off.child("correspondent");
    if (!correspondent) {
        event.cut_off.set_unknown();
        return true;
    }

    /* the events named by the "ref" children, in document order */
    typename PolCutOffEvent<Cond>::event_list events;
    for (XMLNode child = correspondent.first_child(); child; child = child.next_sibling()) {
        if (!child.has_name("ref"))
            continue;
        const IdMap::Entry* declared = ids.find(child.value());
        if (!declared) {
            Error(xml_undeclared_id(child.value()));
            return false;
        }
        Event* found = declared->as<Event>();
        if (!found) {
            Error(xml_wrong_reference(child.value(), "an event of the process"));
            return false;
        }
        events.push_back(found);
    }
    event.cut_off.assign(std::move(events));
    return true;
}

bool from_xml(OccurrenceDepth& depth, XMLNode element, IdMap&) {
    XMLNode occurrence_depth = element.child("occurrence_depth");
    if (!occurrence_depth) {
        Error(xml_no_child(element, "occurrence_depth"));
        return false;
    }
    XMLNode text = occurrence_depth.child("text");
    if (!text) {
        Error(xml_no_child(occurrence_depth, "text"));
        return false;
    }
    return xml_read_count(text.value(), 1, depth.occurrence_depth);
}

bool from_xml(STGBP& net, XMLNode net_element, IdMap& ids) {
    return read_branching_process(net, net_element, ids) &&
           set_signal_init_values_and_event_signs(net);
}

bool from_xml(LLBP& net, XMLNode net_element, IdMap& ids) {
    return read_branching_process(net, net_element, ids);
}

bool from_xml(STGMP& net, XMLNode net_element, IdMap& ids) {
    return read_merged_process(net, net_element, ids);
}

bool from_xml(LLMP& net, XMLNode net_element, IdMap& ids) {
    return read_merged_process(net, net_element, ids);
}

/* the original node types and the branching-process condition types */
template bool from_xml(PolOriginalNode<LLplace>&, XMLNode, IdMap&);
template bool from_xml(PolOriginalNode<transition>&, XMLNode, IdMap&);
template bool from_xml(PolOriginalNode<STGplace>&, XMLNode, IdMap&);
template bool from_xml(PolOriginalNode<STGtransition>&, XMLNode, IdMap&);
template bool from_xml(PolCutOffEvent<BPcond>&, XMLNode, IdMap&);
template bool from_xml(PolCutOffEvent<STGBPcond>&, XMLNode, IdMap&);

} // namespace PetriNets
