// Helpers of the delay tests: the delay commands and daemons started once
// per process, small networks built in code, and times written as text.
#pragma once

#include <cstdio>
#include <string>

#include "../network/network_test_support.h"
#include "command/command.h"
#include "delay/delay.h"
#include "network/network.h"
#include "quor.h"

namespace delay_test {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;

// Registers the delay commands (in the command table, made first) and the
// delay daemons, once per process; quorout and quorerr default to the
// standard streams.
inline void start_delay() {
    if (!quorout)
        quorout = stdout;
    if (!quorerr)
        quorerr = stderr;
    static bool started = (init_command(0), init_delay(), true);
    (void)started;
}

// Infinity as "INF", minus infinity as "-INF", other values as "%.10g"
// (rounding errors below 1e-9 shown as 0).
inline std::string value_text(double value) {
    if (value == DELAY_INFINITY)
        return "INF";
    if (value == -DELAY_INFINITY)
        return "-INF";
    if (value > -1e-9 && value < 1e-9)
        value = 0.0;
    char text[32];
    snprintf(text, sizeof text, "%.10g", value);
    return text;
}

inline std::string time_text(delay_time_t time) {
    return "(" + value_text(time.rise) + " " + value_text(time.fall) + ")";
}

// "block=(r f) drive=(r f) phase=p load=l max=m" of a pin record.
inline std::string pin_text(const delay_pin_t* pin) {
    return "block=" + time_text(pin->block) + " drive=" + time_text(pin->drive) +
           " phase=" + std::to_string(pin->phase) + " load=" + value_text(pin->load) +
           " max=" + value_text(pin->max_load);
}

// One line per node in node-list order: "name a=(r f) q=(r f) s=(r f) l=x",
// with arrival, required and slack times and the load.
inline std::string times_of(network_t* network) {
    std::string text;
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        text += std::string(node->name) + " a=" + time_text(delay_arrival_time(node)) +
                " q=" + time_text(delay_required_time(node)) +
                " s=" + time_text(delay_slack_time(node)) + " l=" + value_text(delay_load(node)) +
                "\n";
    }
    return text;
}

// Input a through three inverters x1, x2, x3 to the output out.
inline network_t* inverter_chain() {
    network_t* network = network_alloc();
    node_t* previous = add_input(network, "a");
    for (const char* name : {"x1", "x2", "x3"})
        previous = add_internal(network, name, {previous}, {"0"});
    add_output(network, previous, "out");
    return network;
}

} // namespace delay_test
