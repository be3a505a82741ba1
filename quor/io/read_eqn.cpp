// The equation reader: equations from a file or from a text become a
// network, completed with its inputs and outputs like every netlist read.
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "error/error.h"
#include "io/io_internal.h"
#include "network/network.h"
#include "node/node.h"
#include "util/util.h"

eqn_reader_t eqn_reader = {};

namespace {

// The exit of a read ended by an error; the message is already recorded.
struct eqn_read_error {};

// The values that wait on the parser's stack, by kind.
std::unordered_map<void*, eqn_value_kind_t> held_values;

void release_value(void* value, eqn_value_kind_t kind) {
    switch (kind) {
    case EQN_NODE:
        node_free((node_t*)value);
        break;
    case EQN_NAME:
    case EQN_STACK:
        MMfree(value);
        break;
    case EQN_NAME_LIST:
        lsDestroy((lsList_t*)value, (lsFreeFn)MMfree);
        break;
    case EQN_NODE_LIST:
        lsDestroy((lsList_t*)value, (lsFreeFn)node_free);
        break;
    }
}

void release_held_values() {
    for (auto& [value, kind] : held_values)
        release_value(value, kind);
    held_values.clear();
}

// Parses the input selected in eqn_reader into its network; 0 after an
// error, with everything the parse held released.
int parse() {
    eqn_scanner_begin();
    int parsed;
    try {
        parsed = EQN_yyparse() == 0;
    } catch (const eqn_read_error&) {
        parsed = 0;
    }
    eqn_scanner_end();
    release_held_values();
    return parsed;
}

// Reads the selected input: parse, then completion of inputs and outputs.
// The network, or null after an error reported in the error buffer.
network_t* read_selected_input() {
    /* parse */
    if (!parse()) {
        lsDestroy(eqn_reader.outputs, nullptr);
        network_free(eqn_reader.network);
        eqn_reader = {};
        return nullptr;
    }

    /* completion: undefined nodes, the outputs, and no cycle; a node used but
       never defined beside declared inputs is reported as it becomes
       constant 0, since it is most often a misspelt name */
    network_t* network = eqn_reader.network;
    lsList_t* outputs = eqn_reader.outputs;
    eqn_reader = {};
    int complete = read_check_io_list(network, outputs, 1);
    if (complete)
        read_hack_outputs(network, outputs);
    lsDestroy(outputs, nullptr);
    if (!complete || !network_is_acyclic(network)) {
        network_free(network);
        return nullptr;
    }
    return network;
}

} // namespace

void* eqn_hold(void* value, eqn_value_kind_t kind) {
    held_values[value] = kind;
    return value;
}

void* eqn_take(void* value) {
    held_values.erase(value);
    return value;
}

void* eqn_stack_alloc(std::size_t size) { return eqn_hold(ALLOC(char, size), EQN_STACK); }

void eqn_stack_free(void* block) { MMfree(eqn_take(block)); }

void EQN_yyerror(const char* message) {
    read_error("%s", message);
    throw eqn_read_error();
}

int eqn_input(char* buffer, int max_size) {
    /* a file: one character */
    if (eqn_reader.file) {
        int c = getc(eqn_reader.file);
        if (c == EOF || max_size < 1)
            return 0;
        buffer[0] = (char)c;
        if (c == '\n')
            read_lineno++;
        return 1;
    }

    /* a text: up to and including the next newline */
    int count = 0;
    while (count < max_size && eqn_reader.cursor < eqn_reader.end) {
        char c = *eqn_reader.cursor++;
        buffer[count++] = c;
        if (c == '\n') {
            read_lineno++;
            break;
        }
    }
    return count;
}

network_t* read_eqn(FILE* file) {
    error_init();
    eqn_reader = {};
    eqn_reader.network = network_alloc();
    if (read_filename)
        read_filename_to_netname(eqn_reader.network, read_filename);
    eqn_reader.outputs = lsCreate();
    eqn_reader.file = file;
    return read_selected_input();
}

network_t* read_eqn_string(const char* text) {
    error_init();
    read_register_filename(nullptr);
    eqn_reader = {};
    eqn_reader.network = network_alloc();
    eqn_reader.outputs = lsCreate();
    eqn_reader.cursor = text;
    eqn_reader.end = text + strlen(text);
    return read_selected_input();
}
