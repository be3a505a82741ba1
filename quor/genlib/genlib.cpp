// Conversion of one gate or latch into BLIF library models, one per
// decomposition form of its function, with its area, pin delays and latch
// data.
#include <cstring>

#include "genlib/genlib_internal.h"
#include "io/io.h"
#include "util/util.h"

FILE* gl_out_file = nullptr;

namespace {

// The parse records of one gate or latch, released whatever happens.
struct gate_records {
    gl_string_ptr name;
    gl_function_ptr function;
    gl_pins_ptr pins;
    gl_seq_ptr seq;
    gl_pins_ptr control;
    gl_constraints_ptr constraints;
};

// The sorted distinct leaf names of the function (not copies).
struct leaf_names {
    char** names = nullptr;
    int count = 0;
    ~leaf_names() { FREE(names); }
    bool contains(const char* name) const {
        for (int i = 0; i < count; i++)
            if (strcmp(names[i], name) == 0)
                return true;
        return false;
    }
};

// The forms of one conversion, released whatever happens.
struct form_array {
    gl_node_t** forms = nullptr;
    int count = 0;
    ~form_array() {
        for (int i = 0; i < count; i++)
            gl_free_tree(forms[i]);
        FREE(forms);
    }
};

int fail_with(const char* message) {
    read_error("%s", message);
    return 0;
}

bool is_constant(const gl_node_t* node) {
    return gl_kind(node) == GL_ZERO || gl_kind(node) == GL_ONE;
}

bool constant_below(const gl_node_t* node) {
    for (int i = 0; i < node->nsons; i++)
        if (is_constant(node->sons[i]) || constant_below(node->sons[i]))
            return true;
    return false;
}

bool is_latch_output(const gl_seq_t* seq, const char* name) {
    return seq && strcmp(seq->output, name) == 0;
}

void write_delay(FILE* out, const char* name, const gl_pin_t* pin) {
    fprintf(out, ".delay %s %s %4.3f %4.3f %4.3f %4.3f %4.3f %4.3f\n", name, pin->phase,
            pin->input_load, pin->max_load, pin->rise_block_delay, pin->rise_fanout_delay,
            pin->fall_block_delay, pin->fall_fanout_delay);
}

// Calls write(input, entry) for the inputs that the entries of a pin or
// constraint list name, in list order, leaving out a latch's output: a "*"
// entry, which must stand alone, names every input. 0 after a message.
template <typename Entry, typename Write>
int for_each_named_input(const Entry* list, const gl_seq_t* seq, const leaf_names& leaves,
                         const char* not_found, Write write) {
    for (const Entry* entry = list; entry; entry = entry->next) {
        if (strcmp(entry->name, "*") == 0) {
            /* the wildcard stands alone for every input */
            if (entry != list || entry->next)
                return fail_with("improper use of pin wildcard '*'");
            for (int i = 0; i < leaves.count; i++)
                if (!is_latch_output(seq, leaves.names[i]))
                    write(leaves.names[i], entry);
            continue;
        }
        if (!leaves.contains(entry->name))
            return fail_with(not_found);
        if (!is_latch_output(seq, entry->name))
            write(entry->name, entry);
    }
    return 1;
}

// The delay lines of the pins, in list order; 0 after a message.
int write_pin_delays(FILE* out, const gate_records& gate, const leaf_names& leaves) {
    return for_each_named_input(
        gate.pins.get(), gate.seq.get(), leaves, "pin (in delay info) not found",
        [out](const char* name, const gl_pin_t* pin) { write_delay(out, name, pin); });
}

// The clock, the input arrivals and the latch line of a latch; 0 after a
// message.
int write_latch_data(FILE* out, const gate_records& gate, const leaf_names& leaves) {
    const gl_seq_t* seq = gate.seq.get();

    /* the clock with its delays */
    const gl_pin_t* control = gate.control.get();
    if (control) {
        fprintf(out, ".clock %s\n", control->name);
        write_delay(out, control->name, control);
    } else if (strcmp(seq->kind, "as") != 0) {
        return fail_with("no clock delay info found for synchronous latch");
    }

    /* the arrivals: the constraints, or zero for every input */
    const gl_constraint_t* constraints = gate.constraints.get();
    if (!constraints) {
        for (int i = 0; i < leaves.count; i++)
            if (!is_latch_output(seq, leaves.names[i]))
                fprintf(out, ".input_arrival %s 0.0 0.0\n", leaves.names[i]);
    }
    auto write_arrival = [out](const char* name, const gl_constraint_t* constraint) {
        fprintf(out, ".input_arrival %s %4.3f %4.3f\n", name, constraint->setup, constraint->hold);
    };
    if (!for_each_named_input(constraints, seq, leaves, "constr (in delay info) not found",
                              write_arrival))
        return 0;

    /* the latch */
    fprintf(out, ".latch %s %s %s %s 0\n", seq->input, seq->output, seq->kind,
            control ? control->name : "NIL");
    return 1;
}

// Writes every form of the gate or latch; 0 after a message.
int convert(const gate_records& gate, double area, int use_nor) {
    FILE* out = gl_out_file;
    gl_node_t* tree = gate.function->tree;

    /* constants only at the root */
    if (constant_below(tree))
        return fail_with("0 and 1 are allowed only at the root of a function");

    /* the forms: a constant (its complement honoured), or the decompositions */
    form_array forms;
    if (is_constant(tree)) {
        forms.forms = ALLOC(gl_node_t*, 1);
        forms.forms[0] = gl_dup_tree(tree);
        forms.count = 1;
        if (!gl_phase(tree))
            gl_set_kind(forms.forms[0], gl_kind(tree) == GL_ZERO ? GL_ONE : GL_ZERO);
    } else {
        gl_make_well_formed(tree);
        forms.count = gl_nand_gate_forms(tree, &forms.forms, use_nor);
    }

    /* the function's inputs in name order */
    leaf_names leaves;
    leaves.count = gl_sorted_leaf_names(tree, &leaves.names);

    /* one model per form */
    for (int i = 0; i < forms.count; i++) {
        gl_node_t* form = forms.forms[i];
        gl_assign_node_names(form);
        FREE(form->name);
        form->name = util_strsav(gate.function->name);

        fprintf(out, "# (%d of %d) %s-FORM of ", i + 1, forms.count, use_nor ? "NOR" : "NAND");
        gl_print_tree(out, tree);
        fputs("\n", out);
        fprintf(out, ".model %s\n", gate.name.get());
        gl_write_blif(out, form, use_nor, gate.seq.get());
        fprintf(out, ".area %3.2f\n", area);
        if (!write_pin_delays(out, gate, leaves))
            return 0;
        if (gate.seq && !write_latch_data(out, gate, leaves))
            return 0;
        fputs(".end\n\n", out);
    }
    return 1;
}

} // namespace

int gl_convert_gate_to_blif(char* name, double area, gl_function_t* function, gl_pin_t* pins,
                            int use_nor) {
    gate_records gate;
    gate.name.reset(name);
    gate.function.reset(function);
    gate.pins.reset(pins);
    return convert(gate, area, use_nor);
}

int gl_convert_latch_to_blif(char* name, double area, gl_function_t* function, gl_pin_t* pins,
                             int use_nor, gl_seq_t* seq, gl_pin_t* control,
                             gl_constraint_t* constraints) {
    gate_records gate;
    gate.name.reset(name);
    gate.function.reset(function);
    gate.pins.reset(pins);
    gate.seq.reset(seq);
    gate.control.reset(control);
    gate.constraints.reset(constraints);
    return convert(gate, area, use_nor);
}
