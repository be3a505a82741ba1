// The BLIF writer: a network as one model with its inputs, outputs,
// latches, node tables and don't-care section.
#include <cstdio>
#include <string>

#include "clock/clock.h"
#include "io/io_internal.h"
#include "latch/latch.h"
#include "list/list_ahead.h"
#include "map/map.h"
#include "network/network.h"
#include "network/network_ahead.h"
#include "stg/stg.h"
#include "util/util.h"

namespace {

/* ------------------------------------------------------------------------ */
/* Temporary buffers in front of outputs read from latch outputs             */
/* ------------------------------------------------------------------------ */

// With a don't-care network, every real output read directly from a latch
// output reads a new buffer of it instead, so that the latch output keeps
// its own name in the file; the pairs (buffer, output). The table is made
// in any case.
st_table_t* write_add_buffers(network_t* network) {
    st_table_t* buffers = st_init_table(st_ptrcmp, st_ptrhash);
    if (!network->dc_network)
        return buffers;
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        node_t* output = ((latch_t*)item->data)->latch_output;

        /* the real outputs among its readers, before any is patched */
        array_t* readers = array_make(node_t*, 0);
        for (lsHandle_t* fanout = output->fanout->first; fanout; fanout = fanout->next) {
            node_t* reader = ((fanout_t*)fanout->data)->fanout;
            if (reader->type == NODE_PO && network_is_real_po(network, reader))
                array_store_last(node_t*, readers, reader);
        }
        for (int i = 0; i < array_length(readers); i++) {
            node_t* reader = array_item(node_t*, readers, i);
            node_t* buffer = node_literal(output, 1);
            network_add_node(network, buffer);
            node_patch_fanin(reader, output, buffer);
            st_insert(buffers, (char*)buffer, (char*)reader);
        }
        array_free(readers);
    }
    return buffers;
}

// The outputs read the latch outputs again, and the buffers go.
void write_remove_buffers(network_t* network, st_table_t* buffers) {
    st_generator_t* gen = st_init_gen(buffers);
    char *key, *record;
    while (st_gen(gen, &key, &record)) {
        node_t* buffer = (node_t*)key;
        node_patch_fanin((node_t*)record, buffer, buffer->fanin[0]);
        network_delete_node(network, buffer);
    }
    st_free_gen(gen);
    st_free_table(buffers);
}

/* ------------------------------------------------------------------------ */
/* Steps that come with clocks, state graphs and gates                      */
/* ------------------------------------------------------------------------ */

// The written name of a clock's node.
char* clock_node_name(network_t* network, clock_rec_t* clock, int short_names) {
    node_t* node = network_find_node(network, clock_name(clock));
    if (!node)
        fail("io/write_blif", __LINE__, "clock without a node");
    return io_name(node, short_names);
}

// Records in `written` (clock -> 1 rising, 2 falling, 3 both) that an edge
// of the clock has been written.
void record_edge(st_table_t* written, clock_rec_t* clock, int edge) {
    char* entry;
    int bits = edge == CLOCK_RISE ? 1 : 2;
    if (st_lookup(written, (char*)clock, &entry))
        bits = 3;
    st_insert(written, (char*)clock, (char*)(intptr_t)bits);
}

// One `.clock_event` line: the edge and every edge that occurs with it;
// nothing for an edge without a nominal value.
void write_gen_event(FILE* file, clock_rec_t* clock, int edge, st_table_t* written,
                     int short_names) {
    double nominal = clock_get_parameter(clock, edge, CLOCK_NOMINAL);
    if (nominal < 0)
        return;
    network_t* network = clock->network;
    io_fprintf_break(file, ".clock_event ");
    io_fprintf_break(file, "%.2lf (%c'%s %.2lf %.2lf)", nominal, edge == CLOCK_RISE ? 'r' : 'f',
                     clock_node_name(network, clock, short_names),
                     clock_get_parameter(clock, edge, CLOCK_LOWER_RANGE),
                     clock_get_parameter(clock, edge, CLOCK_UPPER_RANGE));
    record_edge(written, clock, edge);

    lsGen_t* gen = clock_gen_dependency(clock, edge);
    lsGeneric data;
    while (lsNext(gen, &data, nullptr) == LS_OK) {
        clock_edge_t* other = (clock_edge_t*)data;
        io_fprintf_break(file, " (%c'%s %.2lf %.2lf)", other->transition == CLOCK_RISE ? 'r' : 'f',
                         clock_node_name(network, other->clock, short_names),
                         clock_get_parameter(other->clock, other->transition, CLOCK_LOWER_RANGE),
                         clock_get_parameter(other->clock, other->transition, CLOCK_UPPER_RANGE));
        record_edge(written, other->clock, other->transition);
    }
    lsFinish(gen);
    io_fputc_break(file, '\n');
}

// The `.clock`, `.cycle` and `.clock_event` lines; nothing without clocks.
void write_blif_clocks(FILE* file, network_t* network, int short_names) {
    if (network_num_clock(network) == 0)
        return;
    lsList_t* clocks = network->clock->clocks;

    /* the clock inputs */
    io_fprintf_break(file, ".clock");
    for (lsHandle_t* item = clocks->first; item; item = item->next) {
        io_fputc_break(file, ' ');
        io_fprintf_break(file, "%s",
                         clock_node_name(network, (clock_rec_t*)item->data, short_names));
    }
    io_fputc_break(file, '\n');

    /* the cycle time */
    double cycle = clock_get_cycletime(network);
    if (cycle > 0)
        io_fprintf_break(file, ".cycle %.2lf\n", cycle);

    /* the events, each edge once */
    st_table_t* written = st_init_table(st_ptrcmp, st_ptrhash);
    for (lsHandle_t* item = clocks->first; item; item = item->next) {
        clock_rec_t* clock = (clock_rec_t*)item->data;
        char* entry = nullptr;
        int bits = st_lookup(written, (char*)clock, &entry) ? (int)(intptr_t)entry : 0;
        if (bits == 0) {
            write_gen_event(file, clock, CLOCK_RISE, written, short_names);
            if (!st_lookup(written, (char*)clock, &entry) || (int)(intptr_t)entry != 3)
                write_gen_event(file, clock, CLOCK_FALL, written, short_names);
        } else if (bits == 1) {
            write_gen_event(file, clock, CLOCK_FALL, written, short_names);
        } else if (bits == 2) {
            write_gen_event(file, clock, CLOCK_RISE, written, short_names);
        }
    }
    st_free_table(written);
}

// The embedded state transition graph: its KISS2 table, the latch outputs
// in latch order, and the code of every encoded state.
void write_state_graph(FILE* file, network_t* network, int short_names) {
    stg_t* stg = network_stg(network);
    io_fputs_break(file, ".start_kiss\n");
    write_kiss(file, stg);
    io_fputs_break(file, ".end_kiss\n.latch_order");
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        io_fputc_break(file, ' ');
        io_write_name(file, ((latch_t*)item->data)->latch_output, short_names);
    }
    io_fputc_break(file, '\n');
    for (lsHandle_t* item = g_get_vertices(stg)->first; item; item = item->next) {
        vertex_t* state = (vertex_t*)item->data;
        const char* code = (const char*)g_get_v_slot_static(state, STG_STATE_ENCODING);
        const char* name = (const char*)g_get_v_slot_static(state, STG_STATE_NAME);
        if (!code)
            continue;
        std::string line = std::string(".code ") + (name ? name : "") + " " + code + "\n";
        io_fputs_unbroken(file, line.c_str(), line.size());
    }
}

// A latch bound to a library gate: the `.mlatch` line of the gate driving
// its input, then its control (or NIL) and its initial value.
void write_gate_latch(FILE* file, latch_t* latch, int short_names) {
    io_write_gate(file, latch->latch_input->fanin[0], short_names);
    io_fputc_break(file, ' ');
    if (latch->control)
        io_write_name(file, latch->control, short_names);
    else
        io_fputs_break(file, "NIL");
    io_fputc_break(file, ' ');
    io_fprintf_break(file, "%d", latch->initial_value);
    io_fputc_break(file, '\n');
}

/* ------------------------------------------------------------------------ */
/* Sections of the model                                                     */
/* ------------------------------------------------------------------------ */

// " name" for every real input or output, then "\n"; an input named after a
// clock of the network is on the `.clock` line only.
void write_io_line(FILE* file, network_t* network, lsList_t* nodes, int short_names) {
    for (lsHandle_t* item = nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        int real = node->type == NODE_PI ? network_is_real_pi(network, node)
                                         : network_is_real_po(network, node);
        if (!real || (node->type == NODE_PI && clock_get_by_name(network, node->name)))
            continue;
        io_fputc_break(file, ' ');
        io_write_name(file, node, short_names);
    }
    io_fputc_break(file, '\n');
}

const char* latch_type_word(int type) {
    switch (type) {
    case ACTIVE_HIGH:
        return "ah";
    case ACTIVE_LOW:
        return "al";
    case RISING_EDGE:
        return "re";
    case FALLING_EDGE:
        return "fe";
    case ASYNCH:
        return "as";
    default:
        return "";
    }
}

// ".latch    input output type control value" for every latch.
void write_latches(FILE* file, network_t* network, int short_names, int netlist) {
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        if (netlist && latch->gate) {
            write_gate_latch(file, latch, short_names);
            continue;
        }
        io_fputs_break(file, ".latch    ");
        io_write_name(file, latch->latch_input, short_names);
        io_fputc_break(file, ' ');
        io_write_name(file, latch->latch_output, short_names);
        io_fputc_break(file, ' ');
        io_fputs_break(file, latch_type_word(latch->synch_type));
        io_fputc_break(file, ' ');
        if (latch->control)
            io_write_name(file, latch->control, short_names);
        else if (latch->synch_type != UNKNOWN)
            io_fputs_break(file, "NIL");
        io_fputc_break(file, ' ');
        io_fprintf_break(file, "%d", latch->initial_value);
        io_fputc_break(file, '\n');
    }
}

// Every node in node order: `.names` tables, and with the net-list form gate
// lines (a gate driving the input of a latch gate is on the latch's line).
// The written names of a gate's fanins and its own are found names_ahead
// nodes before the gate is written, and what finding them reads is asked
// for in steps further ahead, each step with what the step before brought:
// the node's head, then its fanin array and cover, then the fanins' heads,
// their bits in the output index and the cubes, then the index slots (and
// the list items of fanins that are inputs, which give their network),
// then the names themselves once found.
constexpr int heads_ahead = 40, arrays_ahead = 30, fanins_ahead = 20, slots_ahead = 12,
              names_ahead = 6;

// The names found ahead for the gates of at most named_inputs fanins; the
// others are named as they are written.
constexpr int named_inputs = 16;
constexpr int named_ring = 8; // more than names_ahead

struct named_node_t {
    node_t* node; // null when the node is named as it is written
    char* fanin_names[named_inputs];
    char* name;
};

void prefetch_arrays(const node_t* node) {
    if (node->fanin)
        prefetch_bytes(node->fanin, node->nin * sizeof(node_t*));
    if (node->F)
        __builtin_prefetch(node->F);
    io_prefetch_real_output(node);
}

void prefetch_fanins(const node_t* node) {
    for (int i = 0; i < node->nin && node->fanin[i]; i++) {
        prefetch_node_head(node->fanin[i]);
        io_prefetch_real_output(node->fanin[i]);
    }
    if (node->type != NODE_PO && node->F && node->F->data)
        __builtin_prefetch(node->F->data);
}

void prefetch_slots(const node_t* node) {
    for (int i = 0; i < node->nin && node->fanin[i]; i++) {
        const node_t* fanin = node->fanin[i];
        io_prefetch_real_output_slot(fanin);
        if (fanin->type == NODE_PI)
            prefetch_node_item(fanin);
    }
    io_prefetch_real_output_slot(node);
}

// Finds the written names of a gate written as a `.names` table.
void name_ahead(named_node_t& named, network_t* network, node_t* node, int short_names,
                int netlist) {
    named.node = nullptr;
    if (node->type == NODE_PI || node->type == NODE_PO || node->nin > named_inputs ||
        (netlist && lib_gate_of(node)))
        return;
    for (int i = 0; i < node->nin && node->fanin[i]; i++) {
        named.fanin_names[i] = io_name_in(network, node->fanin[i], short_names);
        __builtin_prefetch(named.fanin_names[i]);
    }
    named.name = io_name_in(network, node, short_names);
    __builtin_prefetch(named.name);
    named.node = node;
}

void write_nodes(FILE* file, network_t* network, int short_names, int netlist) {
    lsAhead_t<node_t> heads(network->nodes, heads_ahead), arrays(network->nodes, arrays_ahead),
        fanins(network->nodes, fanins_ahead), slots(network->nodes, slots_ahead),
        names(network->nodes, names_ahead);
    named_node_t ring[named_ring] = {};
    lsAhead_t<node_t> first(network->nodes, 0);
    for (int k = 0; k < names_ahead; k++)
        if (node_t* node = first.step())
            name_ahead(ring[k], network, node, short_names, netlist);
    int index = 0;
    for (lsHandle_t* item = network->nodes->first; item; item = item->next, index++) {
        if (node_t* ahead = heads.step())
            prefetch_node_head(ahead);
        if (node_t* ahead = arrays.step())
            prefetch_arrays(ahead);
        if (node_t* ahead = fanins.step())
            prefetch_fanins(ahead);
        if (node_t* ahead = slots.step())
            prefetch_slots(ahead);
        if (node_t* ahead = names.step())
            name_ahead(ring[(index + names_ahead) % named_ring], network, ahead, short_names,
                       netlist);
        node_t* node = (node_t*)item->data;
        const named_node_t& named = ring[index % named_ring];
        if (named.node == node) {
            io_write_names_named(file, node, named.fanin_names, named.name);
        } else if (!netlist || !lib_gate_of(node)) {
            io_write_node_in(file, network, node, short_names);
        } else if (!io_gate_latch_of(node)) {
            io_write_gate(file, node, short_names);
            io_fputc_break(file, '\n');
        }
    }
}

// The `.exdc` section: a cleaned copy of the don't-care network under the
// names the care network is written with.
void write_dc_section(FILE* file, network_t* network, int short_names, int netlist) {
    network_t* copy = network_dup(network->dc_network);
    io_dc_latch_names(network, copy, netlist, 0);
    network_cleanup(copy);

    io_fputs_break(file, ".exdc \n.inputs");
    write_io_line(file, copy, copy->pi, short_names);
    io_fputs_break(file, ".outputs");
    write_io_line(file, copy, copy->po, short_names);
    write_nodes(file, copy, short_names, netlist);
    network_free(copy);
}

// The model: the steps of write_blif after the break parameters are set.
void write_model(FILE* file, network_t* network, int short_names, int netlist) {
    /* buffers that keep latch output names for the don't-care section */
    st_table_t* buffers = write_add_buffers(network);
    io_index_real_outputs(network);

    /* header, inputs and outputs */
    io_fprintf_break(file, ".model %s\n.inputs", network_name(network));
    write_io_line(file, network, network->pi, short_names);
    io_fputs_break(file, ".outputs");
    write_io_line(file, network, network->po, short_names);

    /* clocks and timing, latches, an embedded state graph, the nodes */
    write_blif_clocks(file, network, short_names);
    write_blif_slif_delay(file, network, 0, short_names);
    write_latches(file, network, short_names, netlist);
    if (network->stg)
        write_state_graph(file, network, short_names);
    write_nodes(file, network, short_names, netlist);

    /* the don't-care section, the end, and the buffers removed */
    if (network->dc_network)
        write_dc_section(file, network, short_names, netlist);
    io_fputs_break(file, ".end\n");
    io_drop_real_output_index();
    write_remove_buffers(network, buffers);
}

} // namespace

void write_blif(FILE* file, network_t* network, int short_names, int netlist) {
    io_fput_params("\\\n", 78);
    write_model(file, network, short_names, netlist);
}

void write_blif_for_bdsyn(FILE* file, network_t* network) {
    io_fput_params("\\\n", 32000);
    write_model(file, network, 0, 0);
}
