// The flip-flop statements of SLIF: a rising-edge D flip-flop from a next
// state to a present state, clocked by a clock of the network, with an
// optional enable.
#include <cstring>
#include <string>
#include <vector>

#include "clock/clock.h"
#include "io/io_internal.h"
#include "latch/latch.h"
#include "network/network.h"
#include "node/node.h"
#include "util/util.h"

namespace {

// The names of the parenthesised list that starts with the "(" at `open`,
// which must close with ")" at the end of the statement; false when it does
// not.
bool read_list(const char* open, std::vector<std::string>& names) {
    std::vector<std::string> words = slif_words(open + 1);
    std::size_t at = 0;
    for (; at < words.size() && words[at] != ")"; at++)
        if (words[at] != ",")
            names.push_back(words[at]);
    return at + 2 == words.size() && words[at + 1] == ";";
}

// (enable AND d) OR (NOT enable AND q): d while enabled, else the present
// state.
node_t* enabled_next_state(node_t* d, node_t* enable, node_t* q) {
    node_t* on = node_literal(enable, 1);
    node_t* data = node_literal(d, 1);
    node_t* off = node_literal(enable, 0);
    node_t* present = node_literal(q, 1);
    node_t* load = node_and(on, data);
    node_t* hold = node_and(off, present);
    node_t* next = node_or(load, hold);
    for (node_t* node : {on, data, off, present, load, hold})
        node_free(node);
    return next;
}

// The control output on the clock, shared by every latch it clocks; a clock
// input becomes a clock of the network.
node_t* control_of(network_t* network, node_t* clock) {
    if (clock->type == NODE_PI && !clock_get_by_name(network, clock->name))
        clock_add_to_network(network, clock_create(clock->name));
    node_t* control = network_get_control(network, clock);
    if (!control) {
        control = network_add_fake_primary_output(network, clock);
        read_change_madeup_name(network, control);
    }
    return control;
}

} // namespace

int read_slif_latch(network_t* network, const char* statement) {
    /* the kind of flip-flop */
    const char* at = strchr(statement, '@');
    if (at[1] == 'T') {
        read_error("T flip flop not supported");
        return 0;
    }
    if (at[1] != 'D') {
        read_error("unknown flip flop: %s", at + 1);
        return 0;
    }

    /* q, "=", then the list after "@": d, the clock and an enable */
    std::vector<std::string> words = slif_words(statement);
    if (words.size() < 2 || words[1][0] != '=') {
        read_error("bad format for latch");
        return 0;
    }
    node_t* q = read_slif_find_or_create_node(network, words[0].c_str(), 1);
    const char* open = strchr(at, '(');
    std::vector<std::string> names;
    if (open && !read_list(open, names)) {
        read_error("bad format for latch");
        return 0;
    }
    if (names.size() != 2 && names.size() != 3) {
        read_error("invalid number of inputs to D flip flop");
        return 0;
    }
    node_t* d = read_slif_find_or_create_node(network, names[0].c_str(), 0);
    node_t* clock =
        names[1] == "NIL" ? nullptr : read_slif_find_or_create_node(network, names[1].c_str(), 0);
    node_t* enable =
        names.size() == 3 ? read_slif_find_or_create_node(network, names[2].c_str(), 0) : nullptr;

    /* q is the present state, a new primary input */
    if (node_function(q) != FUNC_UNDEFINED) {
        read_error("latch output %s is already defined", node_name(q));
        return 0;
    }
    network_change_node_type(network, q, NODE_PI);

    /* the next state, on a fake output */
    node_t* next = d;
    if (enable) {
        next = enabled_next_state(d, enable, q);
        network_add_node(network, next);
        read_change_madeup_name(network, next);
    }
    node_t* input = network_add_fake_primary_output(network, next);
    read_change_madeup_name(network, input);

    /* a rising-edge latch starting at 0 */
    latch_t* latch;
    network_create_latch(network, &latch, input, q);
    latch->initial_value = 0;
    latch->current_value = 0;
    latch->synch_type = RISING_EDGE;
    latch_set_control(latch, clock ? control_of(network, clock) : nullptr);
    return 1;
}
