// Public interface of the clock package.
#pragma once

struct network_t;
struct network_clock_t;

void init_clock();
void end_clock();

// Attaches a fresh clock record to a network, releases it, and copies the
// clocks of `from` into `to`.
void network_clock_alloc(network_t* network);
void network_clock_free(network_t* network);
void network_clock_dup(network_t* from, network_t* to);
