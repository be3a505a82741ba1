// Helpers shared inside the genlib package: the reader's module state, its
// error exit, owning handles of parse records and the form-building steps.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "genlib/genlib.h"

/* ------------------------------------------------------------------------ */
/* Reader state                                                              */
/* ------------------------------------------------------------------------ */

// The function of a text that holds a bare equation, else null.
extern gl_function_t* global_fct;
// The form choice handed to the converters.
extern int global_use_nor;
// The unread part of a string input.
extern const char* genlib_inp_ptr;
extern const char* genlib_inp_lim;

// The error exit of the reader: thrown after the message went through
// read_error, caught by the entry function.
struct genlib_parse_error {};

// Reports the message through read_error and leaves the parse.
[[noreturn]] void genlib_error(const char* message);

/* ------------------------------------------------------------------------ */
/* Owning handles                                                            */
/* ------------------------------------------------------------------------ */

struct gl_tree_release {
    void operator()(gl_node_t* tree) const { gl_free_tree(tree); }
};
struct gl_function_release {
    void operator()(gl_function_t* function) const { gl_free_function(function); }
};
struct gl_pins_release {
    void operator()(gl_pin_t* pins) const { gl_free_pins(pins); }
};
struct gl_seq_release {
    void operator()(gl_seq_t* seq) const { gl_free_seq(seq); }
};
struct gl_constraints_release {
    void operator()(gl_constraint_t* constraints) const { gl_free_constraints(constraints); }
};
struct gl_string_release {
    void operator()(char* text) const;
};

using gl_tree_ptr = std::unique_ptr<gl_node_t, gl_tree_release>;
using gl_function_ptr = std::unique_ptr<gl_function_t, gl_function_release>;
using gl_pins_ptr = std::unique_ptr<gl_pin_t, gl_pins_release>;
using gl_seq_ptr = std::unique_ptr<gl_seq_t, gl_seq_release>;
using gl_constraints_ptr = std::unique_ptr<gl_constraint_t, gl_constraints_release>;
using gl_string_ptr = std::unique_ptr<char, gl_string_release>;

/* ------------------------------------------------------------------------ */
/* Scanner                                                                   */
/* ------------------------------------------------------------------------ */

enum genlib_token_kind {
    GENLIB_END,        // end of the input
    GENLIB_NAME,       // text in `text`
    GENLIB_REAL,       // text (trailing whitespace included) in `text`
    GENLIB_LPAREN,     // (
    GENLIB_RPAREN,     // )
    GENLIB_SEMI,       // ;
    GENLIB_EQ,         // =
    GENLIB_NOT,        // !
    GENLIB_POST_NOT,   // '
    GENLIB_OR,         // +
    GENLIB_AND,        // *
    GENLIB_GATE,       // GATE
    GENLIB_PIN,        // PIN
    GENLIB_LATCH,      // LATCH
    GENLIB_CONTROL,    // CONTROL
    GENLIB_CONSTRAINT, // CONSTRAINT
    GENLIB_SEQ,        // SEQ
    GENLIB_CONST0,     // CONST0
    GENLIB_CONST1,     // CONST1
};

struct genlib_token {
    genlib_token_kind kind = GENLIB_END;
    std::string text;
};

// Where the scanner's characters come from: a stream one character per
// request, or the string between genlib_inp_ptr and genlib_inp_lim one line
// per request. Every newline delivered raises read_lineno.
class genlib_scanner {
  public:
    explicit genlib_scanner(FILE* stream) : stream(stream) {}
    genlib_scanner() : stream(nullptr) {}
    // The next token; "bad character" leaves the parse.
    genlib_token next();

  private:
    FILE* stream;
    std::string buffer;  // characters delivered but not yet consumed
    std::size_t pos = 0; // the first unconsumed character of buffer
    bool at_end = false; // the input has ended

    // The character i places past the current position (reading as far as
    // needed), or -1 beyond the end of the input.
    int peek(std::size_t i);
    void deliver();
    std::size_t match_quoted();
    std::size_t match_real();
    std::size_t match_name();
    void consume(std::size_t length);
};

/* ------------------------------------------------------------------------ */
/* Forms                                                                     */
/* ------------------------------------------------------------------------ */

// Every node at and below the given one gets kind GL_NOR (functions nonzero)
// or GL_NAND.
void set_functions(gl_node_t* node, int functions);
void set_node_type(gl_node_t* node, int kind);
// A new one-child node (an inverter) over the tree.
gl_node_t* gl_inverter_over(gl_node_t* tree);
// Appends the sorted distinct leaf names of the tree to names (not copies).
int gl_sorted_leaf_names(gl_node_t* tree, char*** names_out);

/* ------------------------------------------------------------------------ */
/* Commands                                                                  */
/* ------------------------------------------------------------------------ */

struct network_t;
int com_genlib_print(network_t** network, int argc, char** argv);
