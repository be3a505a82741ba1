// The XML document layer over RapidXml: loading (plain or gzip), storing,
// lookups by name, identifier texts and the message texts of the readers.
#include "petrinets/io/xml.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include <rapidxml/rapidxml_print.hpp>

#include "petrinets/io/gzstream.h"
#include "petrinets/io/output_file.h"
#include "petrinets/io/pn_scanner_memory.h"
#include "petrinets/io/xml_nesting.h"
#include "zorvel/error.h"

namespace {

// Closing tags validated, white space trimmed at both ends of every text.
constexpr int parse_flags = rapidxml::parse_validate_closing_tags | rapidxml::parse_trim_whitespace;
static_assert(parse_flags == 0x600, "the document layer's parser options");

constexpr std::size_t initial_read_size = 4194304;

const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_@";

// True when `name` ends with ".gz" (case sensitive).
bool gzip_route(const std::string& name) {
    static const char suffix[] = ".gz";
    const std::size_t length = sizeof suffix - 1;
    return name.size() >= length && name.compare(name.size() - length, length, suffix) == 0;
}

// The failure text of a stream whose reading ended neither at its end nor
// with a full buffer: zlib's description for compressed data (which names
// the file), otherwise the file name, if known, and the system's reason.
std::string read_failure(std::istream& in, const std::string& file) {
    std::string text = "read error in an XML file";
    if (gzstreambuf* gz = dynamic_cast<gzstreambuf*>(in.rdbuf()); gz && !gz->read_error().empty())
        return text + ": " + gz->read_error();
    if (!file.empty())
        text += ": " + file;
    if (errno != 0)
        text += std::string(": ") + std::strerror(errno);
    return text;
}

// Reads the whole stream into `doc.text`, zero-terminated, in a block that
// grows by doubling; false after the failure has been reported. Memory
// that cannot be had goes to the new-handler, as a refused operator new
// does (in the converter: "memory overflow", status 5).
bool read_whole_stream(std::istream& in, const std::string& file, XMLDoc& doc,
                       std::size_t& total) {
    std::size_t size = initial_read_size;
    total = 0;
    doc.text = static_cast<char*>(scanner_block(nullptr, size));
    errno = 0;
    for (;;) {
        in.read(doc.text + total, static_cast<std::streamsize>(size - total));
        total += static_cast<std::size_t>(in.gcount());
        /* a failed read is never taken for a full buffer */
        if (in.bad()) {
            Error(read_failure(in, file));
            return false;
        }
        if (in.eof())
            break;
        if (in.fail()) {
            Error(read_failure(in, file));
            return false;
        }
        /* full: grow by the amount read so far, which doubles the block */
        if (total > SIZE_MAX / 2 - size)
            throw std::bad_alloc();
        doc.text = static_cast<char*>(scanner_block(doc.text, size + total));
        size += total;
    }
    /* the text alone, with its terminating zero */
    doc.text = static_cast<char*>(scanner_block(doc.text, total + 1));
    doc.text[total] = '\0';
    return true;
}

// Where a message puts the input: the file, or the stream when no file name
// is known.
std::string input_name(const std::string& file) {
    return file.empty() ? std::string("an XML stream") : "\"" + file + "\"";
}

// Loads the whole of `in`, read from `file` ("" when not known). The text
// is parsed in place and stays with the document.
std::unique_ptr<XMLDoc> parse_stream(std::istream& in, const std::string& file) {
    std::unique_ptr<XMLDoc> doc = std::make_unique<XMLDoc>();
    in.unsetf(std::ios_base::skipws);
    try {
        /* the whole stream */
        std::size_t total = 0;
        if (!read_whole_stream(in, file, *doc, total))
            return nullptr;

        /* nesting the recursive parser can take, then the parse */
        if (!xml_nesting_within(doc->text, xml_nesting_bound)) {
            Error("XML elements nested deeper than " + std::to_string(xml_nesting_bound) +
                  " levels in " + input_name(file));
            return nullptr;
        }
        doc->parse<parse_flags>(doc->text);
    } catch (const rapidxml::parse_error& error) {
        Error(std::string("syntax error in an XML file: ") + error.what() + " (" +
              error.where<char>() + ")");
        return nullptr;
    } catch (const std::exception& error) {
        Error(error.what());
        return nullptr;
    }
    return doc;
}

} // namespace

XMLAttribute XMLAttribute::find_first(const char* name) const {
    for (rapidxml::xml_attribute<char>* current = attribute; current;
         current = current->next_attribute())
        if (std::strcmp(current->name(), name) == 0)
            return XMLAttribute(current);
    return XMLAttribute();
}

XMLAttribute XMLAttribute::next_sibling() const {
    return XMLAttribute(attribute->next_attribute());
}

XMLNode XMLNode::find_first(const char* name) const {
    for (rapidxml::xml_node<char>* current = node; current; current = current->next_sibling())
        if (std::strcmp(current->name(), name) == 0)
            return XMLNode(current);
    return XMLNode();
}

XMLAttribute XMLNode::attribute(const char* name) const {
    XMLAttribute first = first_attribute();
    return first ? first.find_first(name) : XMLAttribute();
}

bool XMLNode::has_name(const char* name) const { return std::strcmp(node->name(), name) == 0; }

std::unique_ptr<XMLDoc> parse_xml(const std::string& file) {
    if (gzip_route(file)) {
        igzstream in(file.c_str());
        if (in.fail()) {
            Error(cannot_open_file_inp(file));
            return nullptr;
        }
        return parse_stream(in, file);
    }
    std::ifstream in(file, std::ios_base::in | std::ios_base::binary);
    if (in.fail()) {
        Error(cannot_open_file_inp(file));
        return nullptr;
    }
    return parse_stream(in, file);
}

std::unique_ptr<XMLDoc> parse_xml(std::istream& in) { return parse_stream(in, std::string()); }

bool store_xml(const std::string& file, XMLDoc& doc) {
    /* a failed write leaves no partial file under the name */
    const auto write = [&doc](std::ostream& out) { return store_xml(out, doc); };
    if (gzip_route(file))
        return PetriNets::write_output_file<ogzstream>(file, std::ios_base::out, write);
    return PetriNets::write_output_file<std::ofstream>(
        file, std::ios_base::out | std::ios_base::trunc, write);
}

bool store_xml(std::ostream& out, XMLDoc& doc) {
    rapidxml::print(std::ostream_iterator<char>(out), doc);
    errno = 0;
    out.flush();
    if (out.fail()) {
        PetriNets::report_write_failure(errno);
        return false;
    }
    return true;
}

const char* xml_get_id(XMLNode node) {
    XMLAttribute id = node.attribute("id");
    return id ? id.value() : nullptr;
}

bool xml_check_id(XMLNode node, const char* id) {
    XMLAttribute attribute = node.attribute("id");
    return attribute && std::strcmp(attribute.value(), id) == 0;
}

bool xml_check_ref(XMLNode node, const char* id) {
    XMLAttribute attribute = node.attribute("ref");
    return attribute && std::strcmp(attribute.value(), id) == 0;
}

const char* xml_id(const void* address, XMLDoc& doc) {
    std::uintptr_t value = reinterpret_cast<std::uintptr_t>(address);
    char digits[sizeof value * 8 / 6 + 2];
    std::size_t length = 0;
    do {
        digits[length++] = DIGITS[value % 64];
        value >>= 6;
    } while (value != 0);
    digits[length++] = '\0';
    return doc.allocate_string(digits, length);
}

std::string xml_undeclared_id(const std::string& id) {
    return "XML identifier \"" + id + "\" has not been declared";
}

std::string xml_duplicate_id(const std::string& id) { return "Duplicate XML id: \"" + id + "\""; }

std::string xml_duplicate_arc(const std::string& source, const std::string& target) {
    return "ignoring duplicate arc: " + source + " --> " + target;
}

std::string xml_no_children(XMLNode node) {
    return std::string("XML node \"") + node.name() + "\" has no children";
}

std::string xml_no_child(XMLNode node, const std::string& child) {
    return std::string("XML node \"") + node.name() + "\" must have a child \"" + child + "\"";
}

std::string xml_no_attribute(XMLNode node, const std::string& attribute) {
    return std::string("XML node \"") + node.name() + "\" must have attribute \"" + attribute +
           "\"";
}

std::string xml_incorrect_attribute(XMLNode node, const std::string& attribute) {
    return "attribute \"" + attribute + "\" of XML node \"" + node.name() +
           "\" has incorrect value \"" + node.attribute(attribute.c_str()).value() + "\"";
}

std::string xml_several_children(XMLNode node, const std::string& child) {
    return std::string("XML node \"") + node.name() + "\" must have only one child \"" + child +
           "\"";
}

std::string xml_unexpected_child(XMLNode node, const std::string& child) {
    return std::string("XML node \"") + node.name() + "\" must not have a child \"" + child + "\"";
}

std::string xml_wrong_reference(const std::string& id, const std::string& kind) {
    return "XML identifier \"" + id + "\" does not name " + kind;
}
