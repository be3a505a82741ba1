// The XML document layer: loading a plain or gzip-compressed XML file into
// an in-memory document, access to elements and attributes by name, the
// message texts of the XML readers, identifier texts and storing a document.
#pragma once

#include <cstdlib>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include <rapidxml/rapidxml.hpp>

// A RapidXml document; its pool holds every node, attribute and string of
// the tree, and goes with the document. A document loaded from a file also
// owns the file's text, parsed in place, which the tree's names and values
// point into.
struct XMLDoc : rapidxml::xml_document<char> {
    XMLDoc() = default;
    ~XMLDoc() { std::free(text); }
    XMLDoc(const XMLDoc&) = delete;
    XMLDoc& operator=(const XMLDoc&) = delete;

    char* text = nullptr; // malloc'ed, zero-terminated
};

// A handle on one attribute of a document, or on none.
struct XMLAttribute {
    rapidxml::xml_attribute<char>* attribute = nullptr;

    XMLAttribute() = default;
    explicit XMLAttribute(rapidxml::xml_attribute<char>* held) : attribute(held) {}
    explicit operator bool() const { return attribute != nullptr; }

    // This attribute or its first following sibling named `name`; none if
    // there is none.
    XMLAttribute find_first(const char* name) const;
    XMLAttribute next_sibling() const;
    const char* name() const { return attribute->name(); }
    const char* value() const { return attribute->value(); }
    // `value` must live as long as the document (a literal or a pool text).
    void set_value(const char* value) { attribute->value(value); }
};

// A handle on one node of a document (element, text or the document node
// itself), or on none.
struct XMLNode {
    rapidxml::xml_node<char>* node = nullptr;

    XMLNode() = default;
    explicit XMLNode(rapidxml::xml_node<char>* held) : node(held) {}
    explicit operator bool() const { return node != nullptr; }

    // This node or its first following sibling named `name`; none if there
    // is none.
    XMLNode find_first(const char* name) const;
    XMLNode first_child() const { return XMLNode(node->first_node()); }
    XMLNode next_sibling() const { return XMLNode(node->next_sibling()); }
    // The first child named `name`, or none.
    XMLNode child(const char* name) const {
        return first_child() ? first_child().find_first(name) : XMLNode();
    }
    XMLAttribute first_attribute() const { return XMLAttribute(node->first_attribute()); }
    // The first attribute named `name`, or none.
    XMLAttribute attribute(const char* name) const;

    // The name ("" for text nodes and an unnamed document node).
    const char* name() const { return node->name(); }
    bool has_name(const char* name) const;
    // The value: for an element the text of its first text node, or "".
    const char* value() const { return node->value(); }
    // `name` must live as long as the document (a literal or a pool text).
    void set_name(const char* name) { node->name(name); }
};

// Loads `file` (through gzip when the name ends in ".gz"); null after the
// reason has been reported.
std::unique_ptr<XMLDoc> parse_xml(const std::string& file);
// Loads the whole of `in`; null after the reason has been reported.
std::unique_ptr<XMLDoc> parse_xml(std::istream& in);

// Prints `doc` to `file` (through gzip when the name ends in ".gz");
// false after the failure has been reported. A failed write leaves no
// partial file under the name (see OutputFile).
bool store_xml(const std::string& file, XMLDoc& doc);
bool store_xml(std::ostream& out, XMLDoc& doc);

// The value of the node's first "id" attribute, or null.
const char* xml_get_id(XMLNode node);
// True when the node's first "id" (resp. "ref") attribute has the value `id`.
bool xml_check_id(XMLNode node, const char* id);
bool xml_check_ref(XMLNode node, const char* id);

// The address as a text over the 64 identifier digits, least significant
// digit first, allocated in the document's pool.
const char* xml_id(const void* address, XMLDoc& doc);

/* message texts of the XML readers */
std::string xml_undeclared_id(const std::string& id);
std::string xml_duplicate_id(const std::string& id);
std::string xml_duplicate_arc(const std::string& source, const std::string& target);
std::string xml_no_children(XMLNode node);
std::string xml_no_child(XMLNode node, const std::string& child);
std::string xml_no_attribute(XMLNode node, const std::string& attribute);
// The node's first attribute named `attribute` must exist.
std::string xml_incorrect_attribute(XMLNode node, const std::string& attribute);
// A second child named `child` where one is read.
std::string xml_several_children(XMLNode node, const std::string& child);
// A child named `child` that the node must not have.
std::string xml_unexpected_child(XMLNode node, const std::string& child);
// A reference to an identifier that names the wrong kind of element; `kind`
// with its article ("a signal").
std::string xml_wrong_reference(const std::string& id, const std::string& kind);
