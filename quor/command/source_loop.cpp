// The measure of a looping `source`: after each run, the network is kept
// when it has fewer factored-form literals (-l) or an earlier latest output
// arrival (-t) than the best so far; otherwise the best comes back. The best
// state lasts from one `source` to the next until a loop ends.
#include <cmath>
#include <cstdio>

#include "command/command_internal.h"
#include "factor/factor.h"
#include "error/error.h"
#include "network/network.h"
#include "quor.h"

namespace {

// Arrivals closer than this are a tie, decided by the literal count.
constexpr double arrival_tie = 0.001;

int prev_count = -1;               // the best literal count, -1 for none
network_t* prev_network = nullptr; // a copy of the best network, owned
double prev_delay = -1.0;          // the best latest arrival
bool prev_delay_set = false;       // whether prev_delay holds one

void keep_as_best(network_t* network, int count) {
    network_free(prev_network);
    prev_network = network_dup(network);
    prev_count = count;
}

// The best copy replaces the current network; no best is left.
void restore_best(network_t** network) {
    network_free(*network);
    *network = prev_network;
    prev_network = nullptr;
    prev_count = -1;
    prev_delay = -1.0;
    prev_delay_set = false;
}

} // namespace

source_loop_step source_measure_run(network_t** network, const source_options_t& options) {
    int count = network_factored_literals(*network);

    /* by the literal count */
    if (options.by_literals) {
        if (prev_count == -1 || count < prev_count) {
            keep_as_best(*network, count);
            return source_loop_step::run_again;
        }
        restore_best(network);
        return source_loop_step::done;
    }

    /* by the latest output arrival; a near tie goes to fewer literals */
    if (!delay_trace(*network, options.model)) {
        fprintf(quorerr, "%s", error_string());
        return source_loop_step::failed;
    }
    double latest;
    delay_latest_output(*network, &latest);
    if (!prev_delay_set || prev_delay > latest ||
        (std::fabs(prev_delay - latest) < arrival_tie && prev_count > count)) {
        keep_as_best(*network, count);
        prev_delay = latest;
        prev_delay_set = true;
        return source_loop_step::run_again;
    }
    restore_best(network);
    return source_loop_step::done;
}

void source_loop_free() {
    network_free(prev_network);
    prev_network = nullptr;
    prev_count = -1;
    prev_delay = -1.0;
    prev_delay_set = false;
}
