// Services every netlist reader shares: the message state with read_error,
// finding or creating nodes by name, the temporary names of fake outputs,
// networks named after their files and the "prompt2" prompt.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "command/command.h"
#include "error/error.h"
#include "io/io_internal.h"
#include "network/network.h"
#include "util/util.h"

char* read_filename = nullptr;
int read_lineno = 0;

void read_error(const char* format, ...) {
    /* the prefix while a file is registered */
    std::string text;
    if (read_filename) {
        text = "\"";
        text += read_filename;
        text += "\", line " + std::to_string(read_lineno) + ": ";
    }

    /* the whole message, however long */
    std::string message;
    va_list arguments;
    va_start(arguments, format);
    io_vformat(message, format, arguments);
    va_end(arguments);

    text += message + "\n";
    error_append(text.c_str());
}

void read_register_filename(const char* name) {
    /* the copy first: the name may be the registered one */
    char* copy = name ? util_strsav(name) : nullptr;
    FREE(read_filename);
    read_filename = copy;
    read_lineno = 1;
}

node_t* read_node_for_name(network_t* network, const char* name, node_t* found) {
    if (!found) {
        found = node_alloc();
        found->name = node_name_save(name);
        network_add_node(network, found);
    } else if (found->type == NODE_PO) {
        found = found->fanin[0];
    }
    return found;
}

node_t* read_find_or_create_node(network_t* network, const char* name) {
    return read_node_for_name(network, name, network_find_node(network, name));
}

int read_declare_inputs(network_t* network, char* (*next_name)(), const char* before,
                        const char* after) {
    for (char* name; (name = next_name()) != nullptr;) {
        node_t* node = read_find_or_create_node(network, name);
        if (node_function(node) != FUNC_UNDEFINED) {
            /* the rest of the line is dropped; reading goes on */
            read_error("%s%s%s", before, name, after);
            return 0;
        }
        network_change_node_type(network, node, NODE_PI);
    }
    return 1;
}

void read_change_madeup_name(network_t* network, node_t* node) {
    int number;
    if (node_is_madeup_name(node->name, &number))
        network_change_node_name(network, node,
                                 util_strsav((" " + std::to_string(number)).c_str()));
}

void read_filename_to_netname(network_t* network, const char* file) {
    const char* slash = strrchr(file, '/');
    network_set_name(network, slash ? slash + 1 : file);
}

void io_do_prompt2(FILE* file) {
    if (file != stdin)
        return;
    const char* prompt = com_get_flag("prompt2");
    if (prompt) {
        fputs(prompt, stdout);
        fflush(stdout);
    }
}
