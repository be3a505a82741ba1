// Reading nets of the XML net format: from_xml for each net kind, the node
// maker and the readers of names, markings, signals and labels.
#pragma once

#include <memory>
#include <string>

#include "petrinets/io/xml.h"
#include "petrinets/io/xml_id_map.h"
#include "petrinets/pn_net.h"
#include "zorvel/error.h"

namespace PetriNets {

// Read `net` from the net element; true when the whole net was read. After
// false the net is partly filled and is to be discarded; every Error has
// been reported.
bool from_xml(LLNet& net, XMLNode net_element, IdMap& ids);
bool from_xml(STGNet& net, XMLNode net_element, IdMap& ids);
bool from_xml(STGBP& net, XMLNode net_element, IdMap& ids);
bool from_xml(LLBP& net, XMLNode net_element, IdMap& ids);
bool from_xml(STGMP& net, XMLNode net_element, IdMap& ids);
bool from_xml(LLMP& net, XMLNode net_element, IdMap& ids);

// The name of a place, transition or signal: the "text" of the element's
// "name" child.
bool xml_read_name(std::string& name, XMLNode element);
template <char Letter> bool from_xml(PolStoredName<Letter>& name, XMLNode element, IdMap&) {
    return xml_read_name(name.name, element);
}

// The token count of a place: the "text" of its "initialMarking", 0 without one.
bool from_xml(PolLowLevelMarking& marking, XMLNode element, IdMap& ids);

// The name, type and initial value of one signal.
bool from_xml(STGsignal& signal, XMLNode signal_element, IdMap& ids);
// The signal and sign of one STG transition.
bool from_xml(STGTransitionExtraLabel& label, XMLNode transition_element, IdMap& ids);

// A new node, made by `make` (a net's make_place, make_transition or
// make_signal) and declared under the element's "id"; null after an Error
// (no "id", or an identifier declared before).
template <class Make>
auto xml_register_node(XMLNode element, IdMap& ids, Make make) -> decltype(make()) {
    const char* id = xml_get_id(element);
    if (!id) {
        Error(xml_no_attribute(element, "id"));
        return nullptr;
    }
    auto* node = make();
    if (!ids.declare(id, node)) {
        Error(xml_duplicate_id(id));
        return nullptr;
    }
    return node;
}

} // namespace PetriNets
