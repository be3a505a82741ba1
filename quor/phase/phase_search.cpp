// The three searches of phase assignment: quick (greedy descent), good
// (descent with escapes from local optima) and random greedy (descents
// from random starts). Each records its result on the network, unless a
// consistency check failed on the way.
#include <cstdio>

#include "phase/phase_internal.h"
#include "quor.h"

void phase_quick_descent(phase_t* phase) {
    for (sm_row_t* best; !phase_check_failed && (best = phase_get_best(phase)) &&
                         phase_value(best) > 0;)
        phase_invert(phase, best);
}

namespace {

// Inverts and marks the best unmarked rows, whatever their value, until
// the cost falls below the local optimum's; 0 when the rows run out first.
int escape(phase_t* phase, double local_optimum) {
    while (!phase_check_failed) {
        sm_row_t* best = phase_get_best(phase);
        if (!best)
            return 0;
        phase_invert(phase, best);
        phase_mark(best);
        if (phase->cost < local_optimum)
            return 1;
    }
    return 0;
}

// Records the state unless a check failed, then releases it.
void finish(network_t* network, phase_t* phase) {
    if (!phase_check_failed)
        phase_record(network, phase);
    phase_free(phase);
}

} // namespace

void phase_quick(network_t* network) {
    phase_t* phase = phase_setup(network);
    phase_quick_descent(phase);
    finish(network, phase);
}

void phase_good_search(phase_t* phase) {
    while (!phase_check_failed) {
        /* a: descent; b: the local optimum kept */
        phase_quick_descent(phase);
        phase_t* optimum = phase_dup(phase);

        /* c: an escape; back to the optimum when it finds nothing better */
        if (!escape(phase, optimum->cost)) {
            phase_replace(phase, optimum);
            phase_unmark_all(phase);
            break;
        }
        phase_free(optimum);
        phase_unmark_all(phase);
    }
}

void phase_good(network_t* network) {
    phase_t* phase = phase_setup(network);
    phase_good_search(phase);
    finish(network, phase);
}

phase_t* phase_random_greedy_search(phase_t* phase, int n) {
    int trace = phase_trace;
    phase_trace = 0;
    phase_t* best = phase_dup(phase);
    for (int i = 1; i <= n && !phase_check_failed; i++) {
        phase_random_assign(phase);
        double random_cost = phase->cost;
        phase_quick_descent(phase);
        if (trace) {
            fprintf(quorout, "%3d random assignment: ", i);
            fprintf(quorout, "%6f -> ", random_cost);
            fprintf(quorout, "%6f\n", phase->cost);
        }
        if (best->cost > phase->cost) {
            phase_free(best);
            best = phase_dup(phase);
        }
    }
    phase_trace = trace;
    return best;
}

void phase_random_greedy(network_t* network, int n) {
    phase_t* phase = phase_setup(network);
    phase_t* best = phase_random_greedy_search(phase, n);
    phase_free(phase);
    finish(network, best);
}
