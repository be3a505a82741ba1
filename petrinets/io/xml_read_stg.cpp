// Reading an STG (type "STG") from its XML net element: the signals of the
// page first, then the places, transitions with their labels, and arcs.
#include <cstring>
#include <unordered_set>

#include "petrinets/io/xml_read_page.h"
#include "petrinets/pn_stg.h"

namespace PetriNets {

namespace {

// Reads every "signal" of the page into the net, unsorted.
bool read_signals(STGNet& net, XMLNode page, IdMap& ids) {
    // Names taken so far on this page. Names must be unique regardless of signal type, so an input
    // "a" and an output "a" clash.
    std::unordered_set<std::string> names;
    for (XMLNode child = page.first_child(); child; child = child.next_sibling()) {
        if (!child.has_name("signal"))
            continue;
        STGsignal* signal = xml_register_node(child, ids, [&net] { return net.make_signal(); });
        if (!signal)
            return false;
        // Starting values only: from_xml overwrites both before it returns true.
        signal->type = STGsignal::INTERNAL;
        signal->initial_value = STGsignal::UNKNOWN;
        if (!from_xml(*signal, child, ids))
            return false;
        // The second member of insert's result is false when the name was already there, so one
        // call both tests and records it.
        if (!names.insert(signal->name).second) {
            Error(duplicate_signal_decl(signal->name, "XML", 0));
            return false;
        }
        // Taken before the push, so the number equals the signal's position in the vector: the
        // first gets 0, the second 1.
        signal->number = static_cast<std::uint32_t>(net.signals.size());
        net.signals.push_back(signal);
    }
    return true;
}

} // namespace

// Stops at the first missing or bad part, so after false the signal may be partly filled. The
// identifier map goes unused because a signal refers to no other node.
bool from_xml(STGsignal& signal, XMLNode signal_element, IdMap&) {
    // The order of both tables matters: the index found is cast straight to the enumerator, and
    // type2str and init_val2str in the writer list the same order.
    static const char* const type_names[] = {"input", "output", "internal", "dummy"};
    static const char* const value_names[] = {"0", "1", "?"};

    if (!xml_read_name(signal.name, signal_element))
        return false;

    /* type */
    XMLAttribute type = signal_element.attribute("type");
    if (!type) {
        Error(xml_no_attribute(signal_element, "type"));
        return false;
    }
    int type_index = 0;
    // The bound is tested first, so the table is never read past its end. "internal" stops at 2;
    // an unknown word, or one in other letter case, runs to 4 and is rejected.
    while (type_index < 4 && std::strcmp(type.value(), type_names[type_index]) != 0)
        ++type_index;
    if (type_index == 4) {
        Error(xml_incorrect_attribute(signal_element, "type"));
        return false;
    }
    signal.type = static_cast<STGsignal::T_signal>(type_index);

    /* initial value */
    XMLAttribute initial_value = signal_element.attribute("initialValue");
    if (!initial_value) {
        Error(xml_no_attribute(signal_element, "initialValue"));
        return false;
    }
    int value_index = 0;
    while (value_index < 3 && std::strcmp(initial_value.value(), value_names[value_index]) != 0)
        ++value_index;
    if (value_index == 3) {
        Error(xml_incorrect_attribute(signal_element, "initialValue"));
        return false;
    }
    signal.initial_value = static_cast<STGsignal::T_value>(value_index);

    /* a dummy signal has no value */
    if (signal.type == STGsignal::DUMMY && signal.initial_value != STGsignal::UNKNOWN) {
        Error("dummy signal " + signal.name + " has an initial value distinct from '?'");
        return false;
    }
    return true;
}

// The label is assigned only after both the signal and the sign have been accepted, so a failed
// read leaves it unchanged.
bool from_xml(STGTransitionExtraLabel& label, XMLNode transition_element, IdMap& ids) {
    XMLNode label_element = transition_element.child("signal");
    if (!label_element) {
        Error(xml_no_child(transition_element, "signal"));
        return false;
    }

    /* the signal it changes */
    XMLAttribute ref = label_element.attribute("ref");
    if (!ref) {
        Error(xml_no_attribute(label_element, "ref"));
        return false;
    }
    const IdMap::Entry* declared = ids.find(ref.value());
    if (!declared) {
        Error(xml_undeclared_id(ref.value()));
        return false;
    }
    // The map holds identifiers of other nodes too, so a declared one may still name something
    // that is not a signal; that gives null here.
    STGsignal* signal = declared->as<STGsignal>();
    if (!signal) {
        Error(xml_wrong_reference(ref.value(), "a signal"));
        return false;
    }

    /* the sign: one of "+", "-", "~" */
    XMLAttribute sign = label_element.attribute("sign");
    if (!sign) {
        Error(xml_no_attribute(label_element, "sign"));
        return false;
    }
    static const char signs[] = "+-~";
    // Exactly one character is accepted. Without the length test "+-" would pass as "+", and an
    // empty sign would match the terminator of signs, since strchr finds that too, giving offset
    // 3.
    const char* sign_text = sign.value();
    const char* sign_at =
        sign_text[0] != '\0' && sign_text[1] == '\0' ? std::strchr(signs, sign_text[0]) : nullptr;
    if (!sign_at) {
        Error(xml_incorrect_attribute(label_element, "sign"));
        return false;
    }
    label.signal = signal;
    // The offset in signs is the enumerator's value: "-" is at 1, as in the writer's sign2str.
    label.sign = static_cast<STGtransitionSign>(sign_at - signs);
    return true;
}

// After false the net may already hold signals and nodes; only true means it is complete and
// sorted.
bool from_xml(STGNet& net, XMLNode net_element, IdMap& ids) {
    if (!net_element)
        return false;
    XMLNode page = xml_net_page(net_element);
    if (!page)
        return false;

    /* signals first, so that every label finds its signal */
    if (!read_signals(net, page, ids))
        return false;
    net.sort_signals();

    /* the reader choice has matched the type already */
    if (!net_element.has_name("net"))
        return false;
    XMLAttribute type = net_element.attribute("type");
    if (!type || STGNet::getID() != type.value())
        return false;

    // The casts pick the from_xml overload for each base of the place; a failed name skips the
    // marking.
    auto read_place = [&ids](STGplace& place, XMLNode element) {
        return from_xml(static_cast<PolStoredName<'p'>&>(place), element, ids) &&
               from_xml(static_cast<PolLowLevelMarking&>(place), element, ids);
    };
    // The label is required: a transition without a "signal" child makes the whole read fail.
    auto read_transition = [&ids](STGtransition& transition, XMLNode element) {
        return from_xml(static_cast<PolStoredName<'t'>&>(transition), element, ids) &&
               from_xml(transition.label, element, ids);
    };
    if (!xml_read_page(net, page, ids, read_place, read_transition))
        return false;

    // check_net_structure later expects each node's number to be its position, which sorting
    // establishes.
    net.sort_nodes();
    return true;
}

} // namespace PetriNets
