// Guards of place-to-transition arcs: the guard text compiled into a node
// "guard_<place>_<transition>" of the graph's guards network, over signals
// only.
#include <cstdio>
#include <string>

#include "astg/astg_internal.h"
#include "io/io.h"
#include "network/network.h"
#include "util/util.h"

int astg_set_guard(astg_edge_t* edge, const char* guard, io_t* stream) {
    FREE(edge->guard_text);
    edge->guard_node = nullptr;
    if (!guard)
        return 1;
    astg_graph_t* graph = edge->tail->graph;
    edge->guard_text = util_strsav(guard);
    edge->guard_number = ++graph->guard_counter;

    /* the equation "name = guard;", double quotes read as blanks */
    std::string name = astg_guard_name(edge);
    std::string text = guard;
    for (char& c : text)
        if (c == '"')
            c = ' ';
    std::string equation = name + " = " + text + ";";
    if (astg_debug_flag > 1)
        printf("guard = \"%s\"\n", equation.c_str());
    network_t* parsed = read_eqn_string(equation.c_str());
    if (!parsed)
        return 0;

    /* every input must be a signal */
    int valid = 1;
    lsGen_t* gen;
    node_t* input;
    foreach_primary_input(parsed, gen, input) {
        if (!astg_find_named_signal(graph, node_long_name(input))) {
            io_error(stream, "invalid signals used in guard");
            printf("     Signal \"%s\"\n", node_long_name(input));
            valid = 0;
        }
    }
    if (valid) {
        network_append(graph->guards, parsed);
        edge->guard_node = network_find_node(graph->guards, name.c_str());
    }
    network_free(parsed);
    return valid;
}
