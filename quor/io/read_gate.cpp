// The `.gate` and `.mlatch` lines of BLIF: a node, or a latch, bound to a
// gate of the current library through formal=actual pin pairs.
#include <cctype>
#include <cstring>
#include <vector>

#include "io/io_internal.h"
#include "latch/latch.h"
#include "map/map.h"
#include "network/network.h"
#include "util/util.h"

namespace {

// The trailing control and initial value of an `.mlatch` line.
struct latch_tail_t {
    node_t* control = nullptr;
    int value = 3;
};

// Takes the control and the initial value off the end of the operands
// (*count shrinks); 0 after an error.
int take_latch_tail(network_t* network, char** words, int* count, latch_tail_t& tail) {
    if (*count > 0 && isdigit((unsigned char)words[*count - 1][0])) {
        tail.value = words[*count - 1][0] - '0';
        if (tail.value > 3) {
            read_error("latch value can only be 0, 1, 2, or 3");
            return 0;
        }
        (*count)--;
    } else {
        read_error("warning: no latch value specified (undefined assumed)");
    }
    if (*count > 0) {
        const char* control = words[--*count];
        if (strcmp(control, "NIL") != 0)
            tail.control = read_find_or_create_node(network, control);
    }
    return 1;
}

// Splits every "formal=actual" operand in place; 0 after an error.
int split_pairs(char** words, int count, const char* directive, std::vector<char*>& formals,
                std::vector<char*>& actual_names) {
    for (int i = 0; i < count; i++) {
        char* equal = strchr(words[i], '=');
        if (!equal || equal[1] == '\0') {
            read_error("bad format for formal=actual in %s: %s", directive, words[i]);
            return 0;
        }
        *equal = '\0';
        formals.push_back(words[i]);
        actual_names.push_back(equal + 1);
    }
    /* without a pair the line names no output */
    if (formals.empty()) {
        read_error("no formal=actual pair in %s", directive);
        return 0;
    }
    return 1;
}

// The latch the binding made for an `.mlatch` output: made-up names of its
// driver and input go, its control and values are set.
void finish_gate_latch(network_t* network, node_t* output, const latch_tail_t& tail) {
    latch_t* latch = latch_from_node(output);
    read_change_madeup_name(network, latch->latch_input->fanin[0]);
    read_change_madeup_name(network, latch->latch_input);
    node_t* control = nullptr;
    if (tail.control) {
        control = network_get_control(network, tail.control);
        if (!control) {
            control = network_add_fake_primary_output(network, tail.control);
            read_change_madeup_name(network, control);
        }
    }
    latch_set_control(latch, control);
    latch->initial_value = tail.value;
    latch->current_value = tail.value;
}

// The line after its gate name was found; 0 after an error.
int read_gate_pairs(network_t* network, lib_gate_t* gate, char** words, int count, int mlatch,
                    const char* directive) {
    latch_tail_t tail;
    if (mlatch && !take_latch_tail(network, words, &count, tail))
        return 0;
    std::vector<char*> formals, actual_names;
    if (!split_pairs(words, count, directive, formals, actual_names))
        return 0;
    std::vector<node_t*> actuals;
    for (char* name : actual_names)
        actuals.push_back(read_find_or_create_node(network, name));

    /* the last pair names the output, which nothing defined before (a
       `.gate` output that is an input would become a latch, one with a
       function would lose it) */
    node_t* output = actuals.back();
    if (output->type == NODE_PI || node_function(output) != FUNC_UNDEFINED) {
        read_error("node %s already defined", node_name(output));
        return 0;
    }
    if (mlatch)
        network_change_node_type(network, output, NODE_PI);
    if (!lib_set_gate(output, gate, formals.data(), actuals.data(), (int)actuals.size() - 1)) {
        read_error("error loading gate '%s' (have the correct library?)", lib_gate_name(gate));
        return 0;
    }
    if (mlatch)
        finish_gate_latch(network, output, tail);
    return 1;
}

} // namespace

int read_blif_gate(network_t* network, int mlatch) {
    const char* directive = mlatch ? ".mlatch" : ".gate";
    library_t* library = lib_get_library();
    if (!library) {
        read_error("cannot process %s without a library", directive);
        return 0;
    }
    char* name = gettoken(nullptr, nullptr);
    if (!name) {
        read_error("missing gate name in %s", directive);
        return 0;
    }
    lib_gate_t* gate = lib_get_gate(library, name);
    if (!gate) {
        read_error("cannot find gate '%s' in the library", name);
        return 0;
    }
    char** words;
    int count = read_wordlist(&words);
    int status = read_gate_pairs(network, gate, words, count, mlatch, directive);
    FREE(words);
    return status;
}
