// Release of the parse records of the gate-library reader.
#include "genlib/genlib_internal.h"
#include "util/util.h"

// Frees the parse records along with the strings and the expression tree they own. Pin and
// constraint lists are released to their last record, and a null record or empty list is left
// alone.
void gl_string_release::operator()(char* text) const { FREE(text); }

void gl_free_function(gl_function_t* function) {
    if (!function)
        return;
    FREE(function->name);
    gl_free_tree(function->tree);
    FREE(function);
}

void gl_free_pins(gl_pin_t* pins) {
    while (pins) {
        // The link has to be read before the record holding it is freed.
        gl_pin_t* next = pins->next;
        FREE(pins->name);
        FREE(pins->phase);
        FREE(pins);
        pins = next;
    }
}

void gl_free_seq(gl_seq_t* seq) {
    if (!seq)
        return;
    FREE(seq->input);
    FREE(seq->output);
    FREE(seq->kind);
    FREE(seq);
}

void gl_free_constraints(gl_constraint_t* constraints) {
    while (constraints) {
        gl_constraint_t* next = constraints->next;
        FREE(constraints->name);
        FREE(constraints);
        constraints = next;
    }
}
