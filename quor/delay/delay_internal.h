// Helpers shared inside the delay package: records made on demand, the
// constant pin records, the completion of settings, pin arrays, the delay
// error exit of the analyses, and the delay rules the analysis and the
// queries share.
#pragma once

#include <algorithm>
#include <string>

#include "delay/delay.h"
#include "list/list.h"
#include "network/network.h"
#include "node/node.h"

// Source path of the package's internal stops.
constexpr char delay_file[] = "delay/delay";

/* records */
// The node's record, the node's settings and the network's record, each
// made fresh when missing.
inline delay_node_t* delay_node_record(node_t* node) {
    if (!node->delay_slot)
        delay_alloc(node);
    return (delay_node_t*)node->delay_slot;
}
delay_pin_t* delay_settings(node_t* node);
delay_network_t* delay_network_record(network_t* network);
// Every value not given, phase 0.
void delay_pin_clear(delay_pin_t* pin);
delay_pin_t* delay_pin_dup(const delay_pin_t* pin);
// Resizes the pin array: kept positions keep their records, new ones get
// fresh records, dropped ones are freed.
void delay_size_pins(delay_node_t* record, int count);

inline bool delay_given(double value) { return value != DELAY_NOT_SET; }
inline bool delay_pair_given(delay_time_t time) {
    return delay_given(time.rise) && delay_given(time.fall);
}

extern const delay_pin_t delay_unit_pin;
extern const delay_pin_t delay_unit_fanout_pin;
extern const delay_pin_t delay_unspecified_terminal;
// The gate-input record of the unit or unit-fanout model for an input of
// the given phase.
delay_pin_t delay_unit_model_pin(delay_model_t model, int phase);

// A node's settings (or the unspecified terminal record) completed from its
// network's defaults (or the unspecified terminal record).
delay_pin_t delay_complete_settings(node_t* node);

/* the error exit */
// Thrown by delay_error to the innermost running analysis.
struct delay_error_exit {};
// Appends the message (when there is one) to the error buffer and ends the
// innermost running analysis; with none running, reports it and stops.
[[noreturn]] void delay_error(const std::string& message);
[[noreturn]] void delay_error();
// Marks an analysis as running while it lives.
class delay_analysis_scope {
  public:
    delay_analysis_scope();
    ~delay_analysis_scope();
    delay_analysis_scope(const delay_analysis_scope&) = delete;
    delay_analysis_scope& operator=(const delay_analysis_scope&) = delete;
};

// Called, when set, with each node before the analysis computes its
// arrival; lets tests run one analysis inside another.
extern void (*delay_arrival_hook)(node_t* node, delay_model_t model);

/* the commands */
// Registers print_delay, set_delay and constraints.
void delay_register_commands();
int com_print_delay(network_t** network, int argc, char** argv);
int com_set_delay(network_t** network, int argc, char** argv);
int com_constraints(network_t** network, int argc, char** argv);

/* the tdc model */
// Its parameters: constant term, combining factor, width factor; all 0.0
// until delay_set_tdc_params first runs.
struct tdc_params_t {
    double x, y, z;
};
extern tdc_params_t tdc_params;

/* steps filled by the gate mapper and the tdc model */
struct library_t;
// The mapper the mapped model maps a node with (map_network; tests put
// their own).
extern network_t* (*delay_mapper)(network_t* network, library_t* library, double mode,
                                  int inverter_opt, int internal_fanout);
// Derives the mapped-model pin records of a node bound to no gate.
void delay_derive_mapped_pins(node_t* node);
// Fills the pin array of a node with tdc-model records.
void compute_tdc_params(node_t* node, int mode);

/* delay rules */
// The pin record of a node's input under a model, the model checked.
delay_pin_t* delay_model_pin(node_t* node, int pin, delay_model_t model);
// Load x drive plus the block, per edge; the output time from an input time
// through a pin of this phase (DELAY_PHASE_NOT_GIVEN gives minus infinity);
// backwards, the input time from a required output time (plus infinity for
// phase 0); the later and the earlier of two times, per edge. Inline, as the
// analysis applies them to every pin of every node.
inline delay_time_t delay_at_load(const delay_pin_t* pin, double load, bool add_block) {
    delay_time_t delay = {load * pin->drive.rise, load * pin->drive.fall};
    if (add_block) {
        delay.rise += pin->block.rise;
        delay.fall += pin->block.fall;
    }
    return delay;
}

inline delay_time_t delay_forward(delay_time_t input, delay_time_t delay, int phase) {
    switch (phase) {
    case DELAY_PHASE_NONINVERTING:
        return {input.rise + delay.rise, input.fall + delay.fall};
    case DELAY_PHASE_INVERTING:
        return {input.fall + delay.rise, input.rise + delay.fall};
    case DELAY_PHASE_NEITHER: {
        double latest = std::max(input.rise, input.fall);
        return {latest + delay.rise, latest + delay.fall};
    }
    default:
        return {-DELAY_INFINITY, -DELAY_INFINITY};
    }
}

inline delay_time_t delay_backward(delay_time_t required, delay_time_t delay, int phase) {
    switch (phase) {
    case DELAY_PHASE_NONINVERTING:
        return {required.rise - delay.rise, required.fall - delay.fall};
    case DELAY_PHASE_INVERTING:
        return {required.fall - delay.fall, required.rise - delay.rise};
    case DELAY_PHASE_NEITHER: {
        double earliest = std::min(required.rise - delay.rise, required.fall - delay.fall);
        return {earliest, earliest};
    }
    default:
        return {DELAY_INFINITY, DELAY_INFINITY};
    }
}

inline delay_time_t delay_time_max(delay_time_t a, delay_time_t b) {
    return {std::max(a.rise, b.rise), std::max(a.fall, b.fall)};
}

inline delay_time_t delay_time_min(delay_time_t a, delay_time_t b) {
    return {std::min(a.rise, b.rise), std::min(a.fall, b.fall)};
}

// The load a node drives: wire load plus its fanouts' pin loads.
double delay_fanout_load(node_t* node, delay_model_t model);
// The load a primary output presents: its own, else its network's default,
// else DELAY_NOT_SET.
double delay_output_load(node_t* output);
// Stores the load a node drives as the analyses see it: none under the tdc
// model.
void delay_store_load(node_t* node, delay_model_t model);
// The arrival of a node from its fanins' arrivals, stored.
void delay_set_arrival(node_t* node, delay_model_t model);

// Walks a node's fanouts with their pins in list order, under the node
// package's guard against changes of the list.
class delay_fanout_walk {
  public:
    explicit delay_fanout_walk(node_t* node);
    bool next(node_t** fanout, int* pin);

  private:
    node_t* node;
    lsHandle_t* item; // the next fanout record's item
};
