// The equation writer: a network as its input and output orders and one
// equation per node, and one node's equation line for the other writers.
#include <cstdio>
#include <cstring>
#include <string>

#include "io/io.h"
#include "io/io_internal.h"
#include "network/network.h"
#include "node/node.h"
#include "util/util.h"

namespace {

// The written name as the equation reader reads it back: in double quotes
// when it is no plain name (a name holding a double quote cannot be quoted
// and is written as it is).
std::string equation_name(node_t* node, int short_names) {
    const char* name = io_name(node, short_names);
    if (io_is_plain_eqn_name(name) || strchr(name, '"'))
        return name;
    return std::string("\"") + name + "\"";
}

// The written name, quoted where needed in the equation form.
std::string written_name(node_t* node, int short_names, int sop_form) {
    return sop_form == 0 ? equation_name(node, short_names) : io_name(node, short_names);
}

// A piece and the end of the statement: ";" and a newline.
void end_statement(FILE* file) {
    io_fputs_break(file, ";");
    io_fputc_break(file, '\n');
}

// The keyword, then a blank and the written name of every node of the
// list, each as one piece.
void write_order(FILE* file, const char* keyword, lsList_t* nodes, int short_names) {
    io_fputs_break(file, keyword);
    for (lsHandle_t* item = nodes->first; item; item = item->next)
        io_fputs_break(file, (" " + equation_name((node_t*)item->data, short_names)).c_str());
    end_statement(file);
}

// The cubes of the cover from the last to the first, joined by " + ": each
// the literals of its present inputs in fanin order.
void write_cubes(FILE* file, node_t* node, int short_names, int sop_form) {
    const char* separator = sop_form == 0 ? "*" : " ";
    for (int c = node->F->count - 1; c >= 0; c--) {
        if (c != node->F->count - 1)
            io_fputs_break(file, " + ");
        set_t cube = sf_set(node->F, c);
        int written = 0;
        for (int j = 0; j < node->nin; j++) {
            unsigned int bits = (cube[(2 * j) / 32 + 1] >> ((2 * j) % 32)) & 3u;
            if (bits != 1 && bits != 2)
                continue;
            if (written++ > 0)
                io_fputs_break(file, separator);
            std::string name = written_name(node->fanin[j], short_names, sop_form);
            if (bits == 1)
                name = sop_form == 0 ? "!" + name : name + "'";
            io_fputs_break(file, name.c_str());
        }
    }
}

} // namespace

int io_is_plain_eqn_name(const char* name) {
    static const char* const keywords[] = {"0", "1", "NAME", "INORDER", "OUTORDER", "END"};
    if (!*name)
        return 0;
    for (const char* c = name; *c; c++) {
        int letter_or_digit =
            (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (!letter_or_digit && !strchr("$%,-./:<>[]_~", *c))
            return 0;
    }
    for (const char* keyword : keywords)
        if (strcmp(name, keyword) == 0)
            return 0;
    return 1;
}

int write_sop(FILE* file, node_t* node, int short_names, int sop_form) {
    if (!io_node_should_be_printed(node))
        return 0;

    /* the node's name, then its function by kind */
    io_fputs_break(file, written_name(node, short_names, sop_form).c_str());
    io_fputs_break(file, " = ");
    switch (node_function(node)) {
    case FUNC_ZERO:
        io_fputs_break(file, "0");
        break;
    case FUNC_ONE:
        io_fputs_break(file, "1");
        break;
    case FUNC_PO:
        io_fputs_break(file, written_name(node->fanin[0], short_names, sop_form).c_str());
        break;
    default:
        write_cubes(file, node, short_names, sop_form);
        break;
    }
    end_statement(file);
    return 1;
}

void write_eqn(FILE* file, network_t* network, int short_names) {
    /* lines break before column 78 with a plain newline */
    io_fput_params("\n", 78);

    /* the orders of the inputs and the outputs */
    io_index_real_outputs(network);
    write_order(file, "INORDER =", network->pi, short_names);
    write_order(file, "OUTORDER =", network->po, short_names);

    /* one line for every node that needs one, in node order */
    for (lsHandle_t* item = network->nodes->first; item; item = item->next)
        write_sop(file, (node_t*)item->data, short_names, 0);
    io_drop_real_output_index();
}
