// Helpers of the genlib tests: trees written out in full, equations parsed
// into trees, and library text converted from memory.
#pragma once

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "error/error.h"
#include "genlib/genlib.h"
#include "io/io.h"
#include "util/util.h"

namespace genlib_test {

// A tree with every node written out: "!" for a complement, AND(...) and
// OR(...) for internal nodes, leaf names with "#0" and "#1" for constants.
inline std::string structure(const gl_node_t* node) {
    std::string text = gl_phase(node) ? "" : "!";
    if (node->nsons == 0) {
        text += node->name ? node->name : "?";
        if (gl_kind(node) == GL_ZERO)
            text += "#0";
        if (gl_kind(node) == GL_ONE)
            text += "#1";
        return text;
    }
    text += gl_kind(node) == GL_AND ? "AND(" : gl_kind(node) == GL_OR ? "OR(" : "NODE(";
    for (int i = 0; i < node->nsons; i++)
        text += (i ? "," : "") + structure(node->sons[i]);
    return text + ")";
}

// The outcome of parsing one equation.
struct ParsedEquation {
    int status;
    gl_node_t* tree; // owned by the caller
    std::string name;
    std::string errors;
};

inline ParsedEquation parse_equation(const std::string& text) {
    error_init();
    ParsedEquation parsed{0, nullptr, "", ""};
    char* name = nullptr;
    parsed.status = gl_convert_expression_to_tree(text.c_str(), &parsed.tree, &name);
    if (name)
        parsed.name = name;
    FREE(name);
    parsed.errors = error_string();
    return parsed;
}

// The tree of an equation that must parse.
inline gl_node_t* tree_of(const std::string& text) {
    ParsedEquation parsed = parse_equation(text);
    EXPECT_EQ(parsed.status, 1) << text << ": " << parsed.errors;
    return parsed.tree;
}

// The outcome of converting library text registered as "t.genlib".
struct Conversion {
    int status;
    std::string out;
    std::string errors;
};

inline Conversion convert_library(const std::string& text, int use_nor = 1) {
    FILE* in =
        text.empty() ? fopen("/dev/null", "r") : fmemopen((void*)text.data(), text.size(), "r");
    FILE* out = tmpfile();
    error_init();
    Conversion result{};
    result.status = genlib_parse_library(in, "t.genlib", out, use_nor);
    result.errors = error_string();
    fflush(out);
    rewind(out);
    for (int c; (c = getc(out)) != EOF;)
        result.out += (char)c;
    fclose(in);
    fclose(out);
    read_register_filename(nullptr);
    return result;
}

} // namespace genlib_test
