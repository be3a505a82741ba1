// Element nesting depth of an XML text, read as the parser reads it.
#include "petrinets/io/xml_nesting.h"

#include <cstring>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// A character of an element name.
bool is_name_char(char c) { return c != '\0' && !is_blank(c) && !std::strchr("/>?", c); }

// A character of an attribute name.
bool is_attribute_name_char(char c) {
    return c != '\0' && !is_blank(c) && !std::strchr("/<>=?!", c);
}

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
