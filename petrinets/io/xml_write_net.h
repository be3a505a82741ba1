// Writing STGs in the XML net format: the elements of a net and of its
// signals, places, transitions, labels and names, built in a document's pool.
#pragma once

#include <cstddef>
#include <string>

#include "petrinets/io/xml.h"
#include "petrinets/pn_net.h"

namespace PetriNets {

// The identifier of a node in a written file: the letter ('s' signal, 'p'
// place, 't' transition) and the node's number in decimal ("s0", "p12"),
// allocated in the document's pool. Unique as long as the numbers of each
// kind are (as sort_signals and sort_nodes leave them).
template <char Letter, class Node> const char* xml_persistent_id(const Node& node, XMLDoc& doc) {
    std::string id = Letter + std::to_string(node.number);
    return doc.allocate_string(id.c_str(), id.size() + 1);
}

// "name" with a child "text" holding a copy of `name`.
XMLNode xml_name_element(const std::string& name, XMLDoc& doc);
template <char Letter> XMLNode to_xml(const PolStoredName<Letter>& name, XMLDoc& doc) {
    return xml_name_element(name.name, doc);
}

// "signal" with "id", "type" and "initialValue", holding the name element.
XMLNode to_xml(const STGsignal& signal, XMLDoc& doc);

// The label of an STG transition: "signal" with "ref" (the signal's
// identifier) and "sign", holding a "text" with the signal's name. A label
// without a signal gets neither "ref" nor text, so that reading it back
// fails instead of guessing a signal.
XMLNode to_xml(const STGTransitionExtraLabel& label, XMLDoc& doc);

// A place or transition as an element named "node" with its "id": the name
// element, then the "initialMarking" of a marked place or the label of a
// transition. The net's element renames it "place" or "transition".
XMLNode to_xml(const STGplace& place, XMLDoc& doc);
XMLNode to_xml(const STGtransition& transition, XMLDoc& doc);

// The "net" element of type "STG" with its page: signals, the page's name,
// places, transitions, then the arcs of each transition (preset, then
// postset). The element is not attached to the document: a file that the
// reader accepts has it as the first child of a "pnml" element that is
// the document's first child (see store_xml).
XMLNode to_xml(const STGNet& net, XMLDoc& doc);

} // namespace PetriNets
