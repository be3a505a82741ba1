// Branching and merged processes in the XML net format: not read yet; each
// kind reports that its type cannot be read.
#include "petrinets/io/xml_net.h"

namespace PetriNets {

namespace {

template <class ProcessT> bool process_not_read(XMLNode) {
    Error("XML nets of type \"" + ProcessT::getID() + "\" cannot be read yet");
    return false;
}

} // namespace

bool from_xml(STGBP&, XMLNode net_element, IdMap&) { return process_not_read<STGBP>(net_element); }

bool from_xml(LLBP&, XMLNode net_element, IdMap&) { return process_not_read<LLBP>(net_element); }

bool from_xml(STGMP&, XMLNode net_element, IdMap&) { return process_not_read<STGMP>(net_element); }

bool from_xml(LLMP&, XMLNode net_element, IdMap&) { return process_not_read<LLMP>(net_element); }

} // namespace PetriNets
