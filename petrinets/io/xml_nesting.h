// The depth of element nesting in an XML text, measured before the
// recursive parser runs, so that a deeply nested text is refused instead of
// exhausting the stack.
#pragma once

#include <cstddef>

// The deepest element nesting the document layer accepts; real nets nest a
// dozen levels or so.
constexpr std::size_t xml_nesting_bound = 500;

// False when the parser, reading the zero-terminated `text` with the
// document layer's options, would open more than `bound` elements inside
// each other before it ends or meets a syntax error. The text is read the
// way the parser reads it (comments, CDATA sections, declarations,
// processing instructions, document types and quoted attribute values),
// once, start to end.
bool xml_nesting_within(const char* text, std::size_t bound);
