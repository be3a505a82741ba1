// The equation statements of SLIF: one equation read by the equation reader
// defines the named node of the current model over the nodes its names
// stand for.
#include <string>

#include "error/error.h"
#include "espresso/espresso.h"
#include "io/io_internal.h"
#include "network/network.h"
#include "node/node.h"
#include "util/util.h"

namespace {

// The characters of a name in the equation reader.
bool is_name_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::string("$%,-./:<>[]_~").find(c) != std::string::npos);
}

// The statement with every name that ends in a quote, "b'", written as the
// quoted name "\"b'\"", so that the equation reader takes it as a name of
// its own; a quote after anything else still complements.
std::string quote_complement_names(const char* statement) {
    std::string text;
    for (const char* at = statement; *at;) {
        /* a quoted name stays as it is */
        if (*at == '"') {
            const char* end = at + 1;
            while (*end && *end != '"')
                end++;
            if (*end)
                end++;
            text.append(at, end);
            at = end;
            continue;
        }
        if (!is_name_character(*at)) {
            text += *at++;
            continue;
        }

        /* a name, with the quote that ends it */
        const char* end = at;
        while (is_name_character(*end))
            end++;
        if (*end == '\'') {
            text += '"';
            text.append(at, end + 1);
            text += '"';
            at = end + 1;
        } else {
            text.append(at, end);
            at = end;
        }
    }
    return text;
}

// Parses the equation alone: the equation reader's messages carry no file
// and line, and join the messages of the read so far.
network_t* parse_equation(const std::string& text) {
    std::string earlier = error_string() ? error_string() : "";
    char* filename = read_filename;
    int lineno = read_lineno;
    read_filename = nullptr;
    network_t* parsed = read_eqn_string(text.c_str());
    read_filename = filename;
    read_lineno = lineno;
    std::string messages = earlier + (error_string() ? error_string() : "");
    error_init();
    error_append(messages.c_str());
    return parsed;
}

// The function of the parsed node over the nodes of the network that its
// fanins' names stand for.
node_t* function_over(network_t* network, node_t* parsed) {
    node_t** fanin = parsed->nin > 0 ? ALLOC(node_t*, parsed->nin) : nullptr;
    for (int i = 0; i < parsed->nin; i++)
        fanin[i] = read_slif_find_or_create_node(network, parsed->fanin[i]->name, 0);
    node_t* value = node_create(sf_save(parsed->F), fanin, parsed->nin);
    node_scc(value);
    return value;
}

} // namespace

int read_slif_equation(network_t* network, const char* statement) {
    /* the equation, parsed into a network of its own */
    network_t* parsed = parse_equation(quote_complement_names(statement));
    node_t* output = parsed && network_num_po(parsed) > 0 ? network_get_po(parsed, 0) : nullptr;
    node_t* driver = output ? output->fanin[0] : nullptr;
    if (!driver || driver->type != NODE_INTERNAL) {
        network_free(parsed);
        read_error("%s", statement);
        return 0;
    }

    /* the node it names takes its function, once */
    node_t* target = read_slif_find_or_create_node(network, output->name, 1);
    int status = 1;
    if (node_function(target) != FUNC_UNDEFINED) {
        read_error("node %s multiply defined", node_name(target));
        status = 0;
    } else {
        node_replace(target, function_over(network, driver));
    }
    network_free(parsed);
    return status;
}
