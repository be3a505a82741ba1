// The SLIF writer: a network as one model with its inputs and outputs, its
// timing attributes, a flip-flop statement per latch and an equation (or,
// in the net-list form, a cell call) per node.
#include <cstdio>
#include <cstring>
#include <string>

#include "clock/clock.h"
#include "io/io_internal.h"
#include "latch/latch.h"
#include "map/map.h"
#include "network/network.h"
#include "util/util.h"

namespace {

// 1 when the node is written under its own long name, not an output's.
int written_under_own_name(node_t* node) { return io_name(node, 0) == node->name; }

// The text of a name that ends in a quote, without the quote; empty for
// another name.
std::string without_quote(const char* name) {
    size_t length = strlen(name);
    if (length <= 1 || name[length - 1] != '\'')
        return "";
    return std::string(name, length - 1);
}

// Exchanges the long names of an inverter and its fanin.
void exchange_names(network_t* network, node_t* node, node_t* fanin) {
    std::string temporary = "#temp";
    while (network_find_node(network, temporary.c_str()))
        temporary += "#";
    std::string node_name = node->name, fanin_name = fanin->name;
    network_change_node_name(network, node, util_strsav(temporary.c_str()));
    network_change_node_name(network, fanin, util_strsav(node_name.c_str()));
    network_change_node_name(network, node, util_strsav(fanin_name.c_str()));
}

// 1 when a reference to the inverter can be written as its fanin's name
// with a quote, which the reader takes for the complement: the inverter is
// named so, or takes that name from its fanin (the exchange stays in the
// network). Only nodes written under their own names are considered, and
// the clocks of the network keep their names.
int inverter_needs_no_line(network_t* network, node_t* node) {
    node_t* fanin = node->fanin[0];
    if (!written_under_own_name(node) || !written_under_own_name(fanin))
        return 0;
    if (without_quote(node->name) == fanin->name)
        return 1;
    if (without_quote(fanin->name) != node->name || fanin->type == NODE_PO ||
        clock_get_by_name(network, fanin->name))
        return 0;
    exchange_names(network, node, fanin);
    return 1;
}

// The internal nodes that need no line of their own with long names:
// inverters that a quoted reference denotes, and the constants named "0"
// and "1".
st_table_t* nodes_without_line(network_t* network) {
    st_table_t* skipped = st_init_table(st_ptrcmp, st_ptrhash);
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (node->type != NODE_INTERNAL)
            continue;
        int skip = 0;
        switch (node_function(node)) {
        case FUNC_INV:
            skip = inverter_needs_no_line(network, node);
            break;
        case FUNC_ZERO:
            skip = written_under_own_name(node) && strcmp(node->name, "0") == 0;
            break;
        case FUNC_ONE:
            skip = written_under_own_name(node) && strcmp(node->name, "1") == 0;
            break;
        default:
            break;
        }
        if (skip)
            st_insert(skipped, (char*)node, nullptr);
    }
    return skipped;
}

// The directive and the written name of every real input or output of the
// list, each after a blank; a list too long for one statement goes on in
// further statements of the same directive (with room for the blanks that
// line breaks may add).
void write_io_names(FILE* file, network_t* network, const char* directive, lsList_t* nodes,
                    int short_names) {
    io_fputs_break(file, directive);
    size_t length = strlen(directive);
    for (lsHandle_t* item = nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        int real = node->type == NODE_PI ? network_is_real_pi(network, node)
                                         : network_is_real_po(network, node);
        if (!real)
            continue;
        const char* name = io_name(node, short_names);
        if (length > strlen(directive) && length + 1 + strlen(name) >= SLIF_STATEMENT_LIMIT - 16) {
            io_fputs_break(file, ";\n");
            io_fputs_break(file, directive);
            length = strlen(directive);
        }
        io_fputs_break(file, " ");
        io_fputs_break(file, name);
        length += 1 + strlen(name);
    }
    io_fputs_break(file, ";\n");
}

// One node's line: a cell call for a node bound to a gate in the net-list
// form (named after the latch output when it drives that latch), else its
// equation.
void write_slif_node(FILE* file, node_t* node, int netlist, int short_names, node_t* latch_input) {
    if (!io_node_should_be_printed(node))
        return;
    lib_gate_t* gate = netlist ? lib_gate_of(node) : nullptr;
    if (!gate) {
        write_sop(file, node, short_names, 1);
        return;
    }
    io_fprintf_break(file, ".call %s %s (", lib_gate_name(gate), lib_gate_name(gate));
    int written = 0;
    for (int i = 0; i < node->nin && node->fanin[i]; i++) {
        if (i == gate->latch_pin)
            continue;
        if (written++ > 0)
            io_fputs_break(file, ", ");
        io_fputs_break(file, io_name(node->fanin[i], short_names));
    }
    node_t* named = latch_input ? latch_from_node(latch_input)->latch_output : node;
    io_fprintf_break(file, " ; ; %s);\n", io_name(named, short_names));
}

void write_latches(FILE* file, network_t* network, int short_names, int netlist) {
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        if (netlist && latch->gate) {
            write_slif_node(file, latch->latch_input->fanin[0], 1, short_names, latch->latch_input);
            continue;
        }
        io_fputs_break(file, io_name(latch->latch_output, short_names));
        io_fputs_break(file, " = @D(");
        io_fputs_break(file, io_name(latch->latch_input, short_names));
        io_fputs_break(file, ", ");
        io_fputs_break(file, latch->control ? io_name(latch->control, short_names) : "NIL");
        io_fputs_break(file, ");\n");
    }
}

// 1 when the statement reader and the equation reader give the name back
// as itself: a plain equation name without the statement reader's word
// separator "," that does not open a directive.
int is_slif_name(const char* name) {
    return io_is_plain_eqn_name(name) && !strchr(name, ',') && name[0] != '.';
}

} // namespace

const char* slif_unwritable_name(network_t* network, int short_names) {
    st_table_t* skipped =
        short_names ? st_init_table(st_ptrcmp, st_ptrhash) : nodes_without_line(network);
    const char* unwritable = nullptr;
    for (lsHandle_t* item = network->nodes->first; item && !unwritable; item = item->next) {
        node_t* node = (node_t*)item->data;
        const char* name = io_name(node, short_names);
        if (!st_lookup(skipped, (char*)node, nullptr) && !is_slif_name(name))
            unwritable = name;
    }
    st_free_table(skipped);
    return unwritable;
}

std::string slif_overlong_statement(const char* text) {
    /* the statements as the reader stores them: white space as one blank,
       "(", ")" and "," with a blank on each side */
    size_t length = 0;
    bool last_blank = true;
    const char* start = text;
    for (const char* c = text; *c; c++) {
        if (*c == ';') {
            length = 0;
            last_blank = true;
            start = c + 1;
            continue;
        }
        bool white = *c == ' ' || *c == '\t' || *c == '\n';
        bool separate = *c == '(' || *c == ')' || *c == ',';
        if ((white || separate) && !last_blank)
            length++;
        if (!white)
            length += separate ? 2 : 1;
        last_blank = white || separate;
        if (length >= SLIF_STATEMENT_LIMIT) {
            while (*start == ' ' || *start == '\n' || *start == '\t')
                start++;
            return std::string(start, strcspn(start, " \t\n;"));
        }
    }
    return "";
}

int write_slif(FILE* file, network_t* network, int short_names, int netlist, int delay) {
    /* another writer's break string need not be white space in SLIF */
    io_fput_plain_breaks();

    /* the nodes a quoted reference or a constant name stands for, with long
       names (the names they exchange are the ones written from here on) */
    st_table_t* skipped =
        short_names ? st_init_table(st_ptrcmp, st_ptrhash) : nodes_without_line(network);
    io_index_real_outputs(network);

    /* the model, its inputs and outputs, and the timing attributes */
    io_fprintf_break(file, ".model %s;\n", network_name(network));
    write_io_names(file, network, ".inputs", network->pi, short_names);
    write_io_names(file, network, ".outputs", network->po, short_names);
    if (delay)
        write_blif_slif_delay(file, network, 1, short_names);

    /* the latches, then the nodes; gates driving latch inputs were written
       with their latches */
    write_latches(file, network, short_names, netlist);
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (st_lookup(skipped, (char*)node, nullptr))
            continue;
        if (netlist && lib_gate_of(node) && io_gate_latch_of(node))
            continue;
        write_slif_node(file, node, netlist, short_names, nullptr);
    }
    io_fprintf_break(file, ".endmodel %s;\n", network_name(network));
    io_drop_real_output_index();
    st_free_table(skipped);
    return 0;
}
