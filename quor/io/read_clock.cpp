// The clock lines of BLIF: `.cycle`, `.clock` (or `.clocks`) and
// `.clock_event`.
#include <cstdio>
#include <cstring>

#include "clock/clock.h"
#include "io/io_internal.h"
#include "network/network.h"
#include "node/node.h"

int read_blif_cycle(network_t* network, const char* rest) {
    double time;
    if (!rest || sscanf(rest, "%lf", &time) != 1) {
        read_error(".cycle requires single real argument");
        return 0;
    }
    clock_set_cycletime(network, time);
    return 1;
}

int read_blif_clocks(network_t* network) {
    for (char* name; (name = gettoken(nullptr, nullptr)) != nullptr;) {
        node_t* node = read_find_or_create_node(network, name);
        if (node_function(node) != FUNC_UNDEFINED) {
            read_error("clock %s is multiply defined", name);
            return 0;
        }
        network_change_node_type(network, node, NODE_PI);
        clock_rec_t* clock = clock_create(node->name);
        if (!clock_add_to_network(network, clock)) {
            read_error("clock %s is already part of the network", node->name);
            clock_free(clock);
            return 0;
        }
    }
    return 1;
}

namespace {

// One edge operand of a `.clock_event` line, with its bounds.
struct event_edge_t {
    clock_rec_t* clock;
    int transition;
    double min = 0.0, max = 0.0;
};

// Reads the edge operand `token` (and the bounds after it in its
// parenthesised form); 0 after an error.
int read_event_edge(network_t* network, char* token, char* rest, event_edge_t& edge) {
    /* "(edge min max)" with the closing parenthesis on the last number or alone */
    if (token[0] == '(') {
        token++;
        if (!rest || sscanf(rest, "%lf %lf", &edge.min, &edge.max) != 2) {
            read_error("min and max values incorrectly specified for clock edge %s", token);
            return 0;
        }
        gettoken(nullptr, nullptr);
        char* last = gettoken(nullptr, nullptr);
        if (!strchr(last, ')')) {
            char* closing = gettoken(nullptr, nullptr);
            if (!closing || closing[0] != ')') {
                read_error("warning: missing parentheses in event specifcation for clock edge %s",
                           token);
                return 0;
            }
        }
    }

    /* the transition letter, a separator, the clock name */
    if (token[0] != 'r' && token[0] != 'f') {
        read_error("transition must be r or f in .clock_event %s", token);
        return 0;
    }
    edge.transition = token[0] == 'r' ? CLOCK_RISE : CLOCK_FALL;
    const char* name = token[1] ? token + 2 : token + 1;
    edge.clock = clock_get_by_name(network, name);
    if (!edge.clock) {
        read_error("clock %s not found in clock_list", name);
        return 0;
    }
    return 1;
}

} // namespace

int read_blif_clock_event(network_t* network) {
    char* rest;
    char* first = gettoken(nullptr, &rest);
    double time;
    if (!first || sscanf(first, "%lf", &time) != 1) {
        read_error(".clock_event must have event time as first argument");
        return 0;
    }

    /* each edge takes the time and its bounds; later edges join the first */
    event_edge_t head{};
    int count = 0;
    for (char* token; (token = gettoken(nullptr, &rest)) != nullptr; count++) {
        event_edge_t edge{};
        if (!read_event_edge(network, token, rest, edge))
            return 0;
        clock_set_parameter(edge.clock, edge.transition, CLOCK_NOMINAL, time);
        clock_set_parameter(edge.clock, edge.transition, CLOCK_LOWER_RANGE, edge.min);
        clock_set_parameter(edge.clock, edge.transition, CLOCK_UPPER_RANGE, edge.max);
        if (count == 0)
            head = edge;
        else
            clock_add_dependency(head.clock, head.transition, edge.clock, edge.transition);
    }
    return 1;
}
