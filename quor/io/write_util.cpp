// What the netlist writers share beyond the line breaking: the counts of a
// node's output fanouts (that of real outputs also serves the written
// names), whether a node needs a line of its own, and the node writer of the
// BLIF `.names` tables.
#include <cstdio>

#include "io/io.h"
#include "io/io_internal.h"
#include "latch/latch.h"
#include "map/map.h"
#include "network/network.h"
#include "util/util.h"

namespace {

// Counts the node's fanouts that pass the test, in fanout order; the first
// of them goes to *first (when given and the count is not 0).
template <class Test> int count_fanouts(node_t* node, node_t** first, Test counts) {
    int count = 0;
    for (lsHandle_t* item = node->fanout->first; item; item = item->next) {
        node_t* fanout = ((fanout_t*)item->data)->fanout;
        if (counts(fanout) && count++ == 0 && first)
            *first = fanout;
    }
    return count;
}

// A gate-bound node as a `.gate` line, or as an `.mlatch` line (without the
// gate's feedback pin, the latch output on the output pin) when it drives a
// latch input. The caller ends the line.
void write_gate_line(FILE* file, node_t* node, int short_names) {
    lib_gate_t* gate = lib_gate_of(node);
    latch_t* latch = io_gate_latch_of(node);
    int mlatch = latch != nullptr;
    io_fputs_break(file, mlatch ? ".mlatch " : ".gate ");
    io_fputs_break(file, lib_gate_name(gate));
    for (int i = 0; i < node->nin && node->fanin[i]; i++) {
        if (i == gate->latch_pin)
            continue;
        io_fprintf_break(file, " %s=%s", lib_gate_pin_name(gate, i, 1),
                         io_name(node->fanin[i], short_names));
    }
    node_t* output = mlatch ? latch->latch_output : node;
    io_fprintf_break(file, " %s=%s", lib_gate_pin_name(gate, 0, 0), io_name(output, short_names));
}

// The cube rows of a node's cover, one character per fanin, each row
// followed by the piece " 1\n".
void write_cover_rows(FILE* file, node_t* node) {
    static const char row_character[4] = {'?', '0', '1', '-'};
    int nin = node->nin;
    char* row = ALLOC(char, nin + 1);
    for (int i = 0; i < node->F->count; i++) {
        set_t cube = sf_set(node->F, i);
        for (int j = 0; j < nin; j++)
            row[j] = row_character[(cube[(2 * j) / 32 + 1] >> ((2 * j) % 32)) & 3u];
        io_fputs_unbroken(file, row, (size_t)nin);
        io_fputs_break(file, " 1\n");
    }
    FREE(row);
}

// The names line of a node's `.names` table: each fanin (up to the first
// null one) by name_of(position), then the node by name_of(-1).
template <class NameOf> void write_names_line(FILE* file, const node_t* node, NameOf name_of) {
    io_fputs_break(file, ".names");
    for (int i = 0; i < node->nin && node->fanin[i]; i++) {
        io_fputc_break(file, ' ');
        io_write_name_text(file, name_of(i));
    }
    io_fputc_break(file, ' ');
    io_write_name_text(file, name_of(-1));
    io_fputc_break(file, '\n');
}

// A node of the network as a `.names` table: the names line, then a buffer
// row for an output or the rows of the node's cover.
void write_names(FILE* file, network_t* network, node_t* node, int short_names) {
    write_names_line(file, node, [&](int i) {
        return io_name_in(network, i < 0 ? node : node->fanin[i], short_names);
    });
    if (node->type == NODE_PO)
        io_fputs_break(file, "1 1\n");
    else
        write_cover_rows(file, node);
}

} // namespace

int io_rpo_fanout_count(node_t* node, node_t** first) {
    return count_fanouts(node, first, [node](node_t* fanout) {
        return fanout->type == NODE_PO && network_is_real_po(node->network, fanout);
    });
}

int io_po_fanout_count(node_t* node, node_t** first) {
    return count_fanouts(node, first, [](node_t* fanout) { return fanout->type == NODE_PO; });
}

int io_lpo_fanout_count(node_t* node, node_t** first) {
    return count_fanouts(node, first, [](node_t* fanout) {
        return fanout->type == NODE_PO && network_latch_end(fanout) != nullptr;
    });
}

latch_t* io_gate_latch_of(node_t* node) {
    node_t* latch_input = nullptr;
    if (io_lpo_fanout_count(node, &latch_input) == 0)
        return nullptr;
    latch_t* latch = latch_from_node(latch_input);
    return latch && latch->gate ? latch : nullptr;
}

int io_node_should_be_printed(node_t* node) {
    network_t* network = node->network;
    switch (node->type) {
    case NODE_PI:
        return 0;
    case NODE_PO:
        break;
    default:
        return 1;
    }
    if (!network_is_real_po(network, node))
        return 0;

    /* a real output: a driver that drives only it is written under its name */
    node_t* driver = node->fanin[0];
    int outputs = io_rpo_fanout_count(driver, nullptr);
    if (driver->type != NODE_PI)
        return outputs != 1;
    if (outputs > 1)
        return 1;
    return network_is_real_pi(network, driver);
}

namespace {

// io_write_func for a node of the network (which is not read from the
// node).
void write_func_in(FILE* file, network_t* network, node_t* node, int short_names, int gate_form) {
    if (node->type == NODE_PI)
        return;
    if (node->type == NODE_PO && !io_node_should_be_printed(node))
        return;
    if (gate_form && lib_gate_of(node))
        write_gate_line(file, node, short_names);
    else
        write_names(file, network, node, short_names);
}

} // namespace

void io_write_func(FILE* file, node_t* node, int short_names, int gate_form) {
    write_func_in(file, node->network, node, short_names, gate_form);
}

void io_write_node_in(FILE* file, network_t* network, node_t* node, int short_names) {
    write_func_in(file, network, node, short_names, 0);
}

void io_write_names_named(FILE* file, node_t* node, char* const* fanin_names, const char* name) {
    write_names_line(file, node, [&](int i) { return i < 0 ? name : fanin_names[i]; });
    write_cover_rows(file, node);
}

void io_write_node(FILE* file, node_t* node, int short_names) {
    io_write_func(file, node, short_names, 0);
}

void io_write_gate(FILE* file, node_t* node, int short_names) {
    io_write_func(file, node, short_names, 1);
}

bool io_write_cubes_reversed(FILE* file, node_t* node, const char* complement,
                             const io_fanin_text_t& fanin_text) {
    std::string text;
    for (int c = node->F->count - 1; c >= 0; c--) {
        if (c != node->F->count - 1)
            fprintf(file, " + ");
        set_t cube = node_get_cube(node, c);
        int first = 1;
        for (int i = 0; i < node->nin; i++) {
            int literal = node_get_literal(cube, i);
            if (literal == 2)
                continue;
            if (!fanin_text(i, text))
                return false;
            fprintf(file, "%s%s%s", first ? "" : " * ", literal == 0 ? complement : "",
                    text.c_str());
            first = 0;
        }
    }
    return true;
}
