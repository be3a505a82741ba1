// Reading a low-level net (type "low_level_net") from its XML net element.
#include "petrinets/io/xml_read_page.h"

namespace PetriNets {

bool from_xml(LLNet& net, XMLNode net_element, IdMap& ids) {
    /* the reader choice has matched the type already */
    if (!net_element || !net_element.has_name("net"))
        return false;
    XMLAttribute type = net_element.attribute("type");
    if (!type || LLNet::getID() != type.value())
        return false;

    XMLNode page = xml_net_page(net_element);
    if (!page)
        return false;

    auto read_place = [&ids](LLplace& place, XMLNode element) {
        return from_xml(static_cast<PolStoredName<'p'>&>(place), element, ids) &&
               from_xml(static_cast<PolLowLevelMarking&>(place), element, ids);
    };
    auto read_transition = [&ids](transition& transition, XMLNode element) {
        return from_xml(static_cast<PolStoredName<'t'>&>(transition), element, ids);
    };
    if (!xml_read_page(net, page, ids, read_place, read_transition))
        return false;

    net.sort_nodes();
    return true;
}

} // namespace PetriNets
