// Cubes of a node as nodes of their own, and the removal of the cubes that
// read late signals.
#include <algorithm>

#include "speed/speed_internal.h"

namespace {

// f AND g as a new node; both operands are freed.
node_t* and_consuming(node_t* f, node_t* g) {
    node_t* result = node_and(f, g);
    node_free(f);
    node_free(g);
    return result;
}

node_t* or_consuming(node_t* f, node_t* g) {
    node_t* result = node_or(f, g);
    node_free(f);
    node_free(g);
    return result;
}

} // namespace

node_t* speed_dec_node_cube(node_t* node, int i) {
    node_t* result = node_constant(1);
    set_t cube = node_get_cube(node, i);
    for (int j = 0; j < node_num_fanin(node); j++) {
        switch (node_get_literal(cube, j)) {
        case 0:
            result = and_consuming(result, node_literal(node_get_fanin(node, j), 0));
            break;
        case 1:
            result = and_consuming(result, node_literal(node_get_fanin(node, j), 1));
            break;
        default:
            break;
        }
    }
    return result;
}

void speed_del_critical_cubes(node_t* node, speed_options_t* options, double limit) {
    node_t* result = node_constant(0);
    for (int i = 0; i < node_num_cube(node); i++) {
        node_t* cube = speed_dec_node_cube(node, i);
        bool late = false;
        for (int j = 0; j < node_num_fanin(cube) && !late; j++) {
            delay_time_t arrival;
            speed_delay_arrival_time(node_get_fanin(cube, j), options, &arrival);
            late = std::max(arrival.rise, arrival.fall) > limit;
        }
        if (late)
            node_free(cube);
        else
            result = or_consuming(result, cube);
    }
    node_replace(node, result);
}
