// Public interface of the clock package: the named clocks of a network, the
// values of their edges in two settings, dependency classes of edges, and
// the tracing of a node back to the clock that drives it.
#pragma once

#include "delay/delay.h"

struct network_t;
struct node_t;
struct lsList_t;
struct lsHandle_t;
struct lsGen_t;
struct clock_rec_t;

// Edges and settings. A value of -1.0 means unspecified.
enum { CLOCK_RISE = 0, CLOCK_FALL = 1 };
enum { CLOCK_SPECIFICATION = 0, CLOCK_WORKING = 1 };
// Parameter codes of clock_set_parameter and clock_get_parameter.
enum clock_param_t : int {
    CLOCK_NOMINAL = 0,
    CLOCK_NOMINAL_TIME = 1, // nominal x cycle time x 0.01, read only
    CLOCK_LOWER_RANGE = 2,
    CLOCK_UPPER_RANGE = 3,
};

// One edge of a clock: the clock and the edge (0 rising, 1 falling).
struct clock_edge_t {
    clock_rec_t* clock;
    int transition;
};

// The clocks of a network, held in its `clock` field.
struct network_clock_t {
    int current_setting;  // 0 specification, 1 working
    double cycle_time[2]; // per setting
    lsList_t* clocks;     // clock_rec_t*, owned, in order of addition
};

struct clock_rec_t {
    char* name;              // owned, unique within a network
    lsHandle_t* handle;      // position in the network's list
    network_t* network;      // null until added to a network
    lsList_t* dependency[4]; // clock_edge_t*, per edge and setting (edge * 2 + setting)
    clock_edge_t edges[2];   // this clock's own edge references
    double value[2][2][3];   // per edge, per setting: nominal, minimum, maximum
};

void init_clock();
void end_clock();

// Attaches a fresh clock record to a network, releases it, and copies the
// clocks of `from` into `to`.
void network_clock_alloc(network_t* network);
void network_clock_free(network_t* network);
void network_clock_dup(network_t* from, network_t* to);

// Clock records.
clock_rec_t* clock_create(const char* name);
void clock_free(clock_rec_t* clock);
int clock_add_to_network(network_t* network, clock_rec_t* clock);
int clock_delete_from_network(network_t* network, clock_rec_t* clock);
// The clock of that name in a network, or null; the name of a clock.
clock_rec_t* clock_get_by_name(network_t* network, const char* name);
char* clock_name(clock_rec_t* clock);
int network_num_clock(network_t* network);
// A generator over a network's clocks, in list order (lsNext, lsFinish).
lsGen_t* clock_gen_clocks(network_t* network);

// The current setting and the cycle time of the current setting.
void clock_set_current_setting(network_t* network, int setting);
int clock_get_current_setting(network_t* network);
int clock_get_current_setting_index(network_t* network);
void clock_set_cycletime(network_t* network, double time);
double clock_get_cycletime(network_t* network);

// Edge values of the current setting.
int clock_set_parameter(clock_rec_t* clock, int edge, int code, double value);
double clock_get_parameter(clock_rec_t* clock, int edge, int code);

// Dependencies of the current setting.
int clock_add_dependency(clock_rec_t* clock1, int edge1, clock_rec_t* clock2, int edge2);
void clock_remove_dependency(clock_rec_t* clock1, int edge1, clock_rec_t* clock2, int edge2);
// A generator over an edge's dependent edges (clock_edge_t*, lsNext, lsFinish).
lsGen_t* clock_gen_dependency(clock_rec_t* clock, int edge);
int clock_num_dependent_edges(clock_rec_t* clock, int edge);

// The clock that drives `node` through its fanins, or null, with the delay
// accumulated from the clock input and the phase (0 same polarity, 1
// inverted, 2 both).
clock_rec_t* clock_get_transitive_clock(network_t* network, node_t* node, delay_model_t model,
                                        delay_time_t* delay_out, int* phase_out);
