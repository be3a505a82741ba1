// The XML route of the reader choice: the document's "pnml" and "net"
// elements, the net type that chooses the kind, and the read of that kind.
#include <unordered_map>

#include "petrinets/io/pn_read_net.h"
#include "petrinets/io/xml.h"
#include "petrinets/io/xml_net.h"
#include "zorvel/error.h"

namespace {

using namespace PetriNets;

// Reads the net element as a net of kind NetT and hands it to the checks.
template <class NetT> struct read_net_from_xml_functor {
    static std::unique_ptr<NetVariant> read(XMLNode net_element) {
        NetT net;
        IdMap ids;
        if (!from_xml(net, net_element, ids))
            return nullptr;
        return checked_net_variant(std::move(net));
    }
};

using KindReader = std::unique_ptr<NetVariant> (*)(XMLNode);

} // namespace

std::unique_ptr<NetVariant> read_net_from_xml(const std::string& file) {
    /* the XML net-type table */
    const std::unordered_map<const char*, KindReader, pchar_hasher, pchar_comparator> net_types = {
        {STGNet::getID().c_str(), &read_net_from_xml_functor<STGNet>::read},
        {LLNet::getID().c_str(), &read_net_from_xml_functor<LLNet>::read},
        {STGBP::getID().c_str(), &read_net_from_xml_functor<STGBP>::read},
        {LLBP::getID().c_str(), &read_net_from_xml_functor<LLBP>::read},
        {STGMP::getID().c_str(), &read_net_from_xml_functor<STGMP>::read},
        {LLMP::getID().c_str(), &read_net_from_xml_functor<LLMP>::read},
    };

    std::unique_ptr<XMLDoc> doc = parse_xml(file);
    if (!doc)
        return nullptr;
    XMLNode root(doc.get());
    root.set_name("ROOT");

    /* the first element must be "pnml" */
    XMLNode pnml = root.first_child();
    if (!pnml) {
        Error(xml_no_children(root));
        return nullptr;
    }
    if (!pnml.has_name("pnml")) {
        Error(xml_no_child(root, "pnml"));
        return nullptr;
    }

    /* its first child must be "net", with a type */
    XMLNode net = pnml.first_child();
    if (!net) {
        Error(xml_no_children(pnml));
        return nullptr;
    }
    if (!net.has_name("net")) {
        Error(xml_no_child(pnml, "net"));
        return nullptr;
    }
    XMLAttribute type = net.attribute("type");
    if (!type) {
        Error(xml_no_attribute(net, "type"));
        return nullptr;
    }

    /* the type chooses the kind; any other type is read as a low-level net */
    auto kind = net_types.find(type.value());
    if (kind != net_types.end())
        return kind->second(net);
    Warning(std::string("unexpected net type: ") + type.value() +
            "; attempting to read as a low-level net");
    type.set_value(LLNet::getID().c_str());
    return read_net_from_xml_functor<LLNet>::read(net);
}
