// Building the XML net format of an STG: net, page, signals, places,
// transitions with their labels, and arcs.
#include "petrinets/io/xml_write_net.h"

namespace PetriNets {

namespace {

const char* const type2str[] = {"input", "output", "internal", "dummy"};
const char* const init_val2str[] = {"0", "1", "?"};
const char* const sign2str[] = {"+", "-", "~"};

using Element = rapidxml::xml_node<char>;

// A copy of `text` in the document's pool.
const char* pool_copy(const std::string& text, XMLDoc& doc) {
    return doc.allocate_string(text.c_str(), text.size() + 1);
}

// A new element; `value` must live as long as the document.
Element* new_element(const char* name, XMLDoc& doc, const char* value = nullptr) {
    return doc.allocate_node(rapidxml::node_element, name, value);
}

void add_attribute(Element* element, const char* name, const char* value, XMLDoc& doc) {
    element->append_attribute(doc.allocate_attribute(name, value));
}

// "<name><text>value</text></name>"; `value` must live as long as the document.
Element* text_element(const char* name, const char* value, XMLDoc& doc) {
    Element* element = new_element(name, doc);
    element->append_node(new_element("text", doc, value));
    return element;
}

// An arc from `source` to `target` (identifiers).
Element* arc_element(const char* source, const char* target, XMLDoc& doc) {
    Element* arc = new_element("arc", doc);
    add_attribute(arc, "source", source, doc);
    add_attribute(arc, "target", target, doc);
    return arc;
}

} // namespace

XMLNode xml_name_element(const std::string& name, XMLDoc& doc) {
    return XMLNode(text_element("name", pool_copy(name, doc), doc));
}

XMLNode to_xml(const STGsignal& signal, XMLDoc& doc) {
    Element* element = new_element("signal", doc);
    add_attribute(element, "id", xml_persistent_id<'s'>(signal, doc), doc);
    add_attribute(element, "type", type2str[signal.type], doc);
    add_attribute(element, "initialValue", init_val2str[signal.initial_value], doc);
    element->append_node(xml_name_element(signal.name, doc).node);
    return XMLNode(element);
}

XMLNode to_xml(const STGTransitionExtraLabel& label, XMLDoc& doc) {
    Element* element = new_element("signal", doc);
    if (label.signal)
        add_attribute(element, "ref", xml_persistent_id<'s'>(*label.signal, doc), doc);
    add_attribute(element, "sign", sign2str[label.sign], doc);
    if (label.signal)
        element->append_node(new_element("text", doc, pool_copy(label.signal->name, doc)));
    return XMLNode(element);
}

XMLNode to_xml(const STGplace& place, XMLDoc& doc) {
    Element* element = new_element("node", doc);
    add_attribute(element, "id", xml_persistent_id<'p'>(place, doc), doc);
    element->append_node(to_xml(static_cast<const PolStoredName<'p'>&>(place), doc).node);
    if (place.tokens != 0)
        element->append_node(
            text_element("initialMarking", pool_copy(std::to_string(place.tokens), doc), doc));
    return XMLNode(element);
}

XMLNode to_xml(const STGtransition& transition, XMLDoc& doc) {
    Element* element = new_element("node", doc);
    add_attribute(element, "id", xml_persistent_id<'t'>(transition, doc), doc);
    element->append_node(to_xml(static_cast<const PolStoredName<'t'>&>(transition), doc).node);
    element->append_node(to_xml(transition.label, doc).node);
    return XMLNode(element);
}

XMLNode to_xml(const STGNet& net, XMLDoc& doc) {
    /* the net element and its page with the page's name */
    Element* net_element = new_element("net", doc);
    add_attribute(net_element, "type", pool_copy(STGNet::getID(), doc), doc);
    Element* page = new_element("page", doc);
    page->append_node(xml_name_element(STGNet::getID(), doc).node);
    net_element->append_node(page);

    /* places, then transitions */
    for (const STGplace* place : net.places) {
        Element* element = to_xml(*place, doc).node;
        element->name("place");
        page->append_node(element);
    }
    for (const STGtransition* transition : net.transitions) {
        Element* element = to_xml(*transition, doc).node;
        element->name("transition");
        page->append_node(element);
    }

    /* the arcs of each transition: from its preset, then to its postset */
    for (const STGtransition* transition : net.transitions) {
        const char* id = xml_persistent_id<'t'>(*transition, doc);
        for (const STGplace* place : transition->preset)
            page->append_node(arc_element(xml_persistent_id<'p'>(*place, doc), id, doc));
        for (const STGplace* place : transition->postset)
            page->append_node(arc_element(id, xml_persistent_id<'p'>(*place, doc), doc));
    }

    /* the signals before everything else, in vector order */
    for (auto signal = net.signals.rbegin(); signal != net.signals.rend(); ++signal)
        page->prepend_node(to_xml(**signal, doc).node);
    return XMLNode(net_element);
}

} // namespace PetriNets
