// The page of an XML net element, counts, arc inscriptions and the messages
// of the page frame.
#include "petrinets/io/xml_read_page.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace PetriNets {

// On either failure the result is an empty XMLNode, which the net readers test as false; they then
// stop without adding an Error of their own.
XMLNode xml_net_page(XMLNode net_element) {
    XMLNode page = net_element.child("page");
    if (!page) {
        Error(xml_no_child(net_element, "page"));
        return XMLNode();
    }
    /* nodes on a further page would be lost without a word */
    if (page.next_sibling() && page.next_sibling().find_first("page")) {
        Error(xml_several_children(net_element, "page"));
        return XMLNode();
    }
    return page;
}

namespace xml_page_detail {

PageElements page_elements(XMLNode page) {
    PageElements elements;
    // The lists hold pointers into the parsed document, so they are usable only while that
    // document lives.
    for (rapidxml::xml_node<char>* child = page.node->first_node(); child;
         child = child->next_sibling()) {
        const XMLNode element(child);
        if (element.has_name("place") || element.has_name("transition")) {
            elements.nodes.push_back(child);
        } else if (element.has_name("arc")) {
            elements.arcs.push_back(child);
        } else if (element.has_name("page")) {
            // What was listed before the nested page is kept: xml_read_page declares those nodes
            // first and only then refuses the page, so a bad or duplicate id among them is
            // reported instead.
            elements.nested_page = true;
            break;
        }
    }
    return elements;
}

} // namespace xml_page_detail

bool xml_read_count(const char* text, std::int64_t minimum, std::uint32_t& count) {
    // strtoll sets errno on overflow but never clears it, so an ERANGE left by an earlier call
    // would refuse a good number.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    bool overflow = errno == ERANGE || value > INT_MAX || value < INT_MIN;
    if (overflow || value < minimum) {
        Error(std::string("positive integer expected: ") + text);
        return false;
    }
    // Reached only with minimum <= value <= INT_MAX. The callers pass 0 or 1, so the cast keeps
    // the value; a negative minimum would let -1 through as 4294967295.
    count = static_cast<std::uint32_t>(value);
    return true;
}

bool xml_arc_weight_is_one(XMLNode arc) {
    XMLNode inscription = arc.child("inscription");
    if (!inscription)
        return true;
    XMLNode text = inscription.child("text");
    if (!text)
        return true;
    errno = 0;
    char* end = nullptr;
    long long weight = std::strtoll(text.value(), &end, 10);
    // An empty text fails on end, and "1x" or "1 " on the character left over, while " +1" and
    // "01" pass.
    return errno == 0 && end != text.value() && *end == '\0' && weight == 1;
}

std::string xml_weighted_arc(const std::string& source, const std::string& target) {
    return "weighted arcs are not supported, they are redundant in safe nets (arc " + source +
           " --> " + target + ")";
}

std::string xml_arc_ends(const std::string& source, const std::string& target) {
    return "arc " + source + " --> " + target + " does not join a place and a transition";
}

bool xml_read_name(std::string& name, XMLNode element) {
    XMLNode name_element = element.child("name");
    if (!name_element) {
        Error(xml_no_child(element, "name"));
        return false;
    }
    XMLNode text = name_element.child("text");
    if (!text) {
        Error(xml_no_child(name_element, "text"));
        return false;
    }
    // Assigned only once both elements are found, so a failed read leaves the name as it was; an
    // empty text is accepted.
    name = text.value();
    return true;
}

bool from_xml(PolLowLevelMarking& marking, XMLNode element, IdMap&) {
    XMLNode initial_marking = element.child("initialMarking");
    if (!initial_marking) {
        marking.tokens = 0;
        return true;
    }
    XMLNode text = initial_marking.child("text");
    if (!text) {
        Error(xml_no_child(initial_marking, "text"));
        return false;
    }
    // With minimum 0, "0" is a valid marking and "-1" is refused, leaving tokens unchanged.
    return xml_read_count(text.value(), 0, marking.tokens);
}

} // namespace PetriNets
