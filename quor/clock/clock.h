// Public interface of the clock package.
#pragma once

struct network_t;
struct network_clock_t;
struct clock_rec_t;

// One edge of a clock: the clock and the edge (0 rising, 1 falling).
struct clock_edge_t {
    clock_rec_t* clock;
    int transition;
};

void init_clock();
void end_clock();

// Attaches a fresh clock record to a network, releases it, and copies the
// clocks of `from` into `to`.
void network_clock_alloc(network_t* network);
void network_clock_free(network_t* network);
void network_clock_dup(network_t* from, network_t* to);

// The clock of that name in a network, or null; the name of a clock.
clock_rec_t* clock_get_by_name(network_t* network, const char* name);
char* clock_name(clock_rec_t* clock);
