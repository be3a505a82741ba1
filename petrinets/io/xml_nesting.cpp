// Element nesting depth of an XML text, read as the parser reads it.
#include "petrinets/io/xml_nesting.h"

#include <cstring>
#include <initializer_list>

namespace {

// The classes of characters the scan tells apart, one bit each, looked up
// by byte value (names are walked a character at a time).
enum CharClass : unsigned char { blank = 1, name_char = 2, attribute_name_char = 4 };

struct CharClasses {
    unsigned char of[256] = {};

    constexpr CharClasses() {
        for (int c = 1; c < 256; ++c)
            of[c] = name_char | attribute_name_char;
        for (unsigned char c : {' ', '\n', '\r', '\t'})
            of[c] = blank;
        for (unsigned char c : {'/', '>', '?'})
            of[c] = static_cast<unsigned char>(of[c] & ~name_char);
        for (unsigned char c : {'/', '<', '>', '=', '?', '!'})
            of[c] = static_cast<unsigned char>(of[c] & ~attribute_name_char);
    }
};
constexpr CharClasses char_classes;

bool in_class(char c, CharClass wanted) {
    return (char_classes.of[static_cast<unsigned char>(c)] & wanted) != 0;
}

bool is_blank(char c) { return in_class(c, blank); }

// A character of an element name: not the end, a blank or one of "/>?".
bool is_name_char(char c) { return in_class(c, name_char); }

// A character of an attribute name: not the end, a blank or one of "/<>=?!".
bool is_attribute_name_char(char c) { return in_class(c, attribute_name_char); }

// Where `end` first begins at or after `p`, just past it; null when the
// text ends first.
const char* past(const char* p, const char* end) {
    const char* found = std::strstr(p, end);
    return found ? found + std::strlen(end) : nullptr;
}

// Past the ">" that ends a document type; its bracketed part may hold ">".
const char* past_doctype(const char* p) {
    while (*p != '>') {
        if (*p == '\0')
            return nullptr;
        if (*p++ != '[')
            continue;
        for (int depth = 1; depth > 0; ++p) {
            if (*p == '\0')
                return nullptr;
            depth += *p == '[' ? 1 : *p == ']' ? -1 : 0;
        }
    }
    return p + 1;
}

// Past the start tag whose name begins at `p`: name and quoted attribute
// values. `opens` tells whether the element has contents ("...>") or is
// empty (".../>"); null when the parser would stop with a syntax error.
const char* past_start_tag(const char* p, bool& opens) {
    const char* name = p;
    while (is_name_char(*p))
        ++p;
    if (p == name)
        return nullptr;
    for (;;) {
        while (is_blank(*p))
            ++p;
        if (!is_attribute_name_char(*p))
            break;
        while (is_attribute_name_char(*p))
            ++p;
        while (is_blank(*p))
            ++p;
        if (*p++ != '=')
            return nullptr;
        while (is_blank(*p))
            ++p;
        char quote = *p++;
        if (quote != '"' && quote != '\'')
            return nullptr;
        p = std::strchr(p, quote);
        if (!p)
            return nullptr;
        ++p;
    }
    opens = *p == '>';
    if (opens)
        return p + 1;
    return p[0] == '/' && p[1] == '>' ? p + 2 : nullptr;
}

// Past the markup after "<" that opens no element (declarations,
// processing instructions, comments, CDATA sections, document types);
// `p` is at "?" or "!". Null at the end of the text.
const char* past_other_markup(const char* p) {
    if (*p == '?')
        return past(p + 1, "?>");
    if (std::strncmp(p, "!--", 3) == 0)
        return past(p + 3, "-->");
    if (std::strncmp(p, "![CDATA[", 8) == 0)
        return past(p + 8, "]]>");
    if (std::strncmp(p, "!DOCTYPE", 8) == 0 && is_blank(p[8]))
        return past_doctype(p + 9);
    const char* end = std::strchr(p + 1, '>');
    return end ? end + 1 : nullptr;
}

} // namespace

bool xml_nesting_within(const char* text, std::size_t bound) {
    std::size_t depth = 0;
    const char* p = text;
    for (;;) {
        /* text: inside elements up to the next "<"; outside them only blanks */
        if (depth == 0) {
            while (is_blank(*p))
                ++p;
            if (*p != '<')
                return true; // the end, or the parser's syntax error
        } else {
            p = std::strchr(p, '<');
            if (!p)
                return true;
        }
        ++p;

        /* a closing tag ends the innermost element */
        if (*p == '/') {
            p = std::strchr(p, '>');
            if (depth == 0 || !p)
                return true;
            --depth;
            ++p;
            continue;
        }

        /* markup that opens no element */
        if (*p == '?' || *p == '!') {
            p = past_other_markup(p);
            if (!p)
                return true;
            continue;
        }

        /* a start tag: its contents are one level deeper */
        bool opens = false;
        p = past_start_tag(p, opens);
        if (!p)
            return true;
        if (opens && ++depth > bound)
            return false;
    }
}
