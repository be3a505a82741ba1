// Delay evaluation in the fanout delay model: the intrinsic and
// load-dependent delays of buffers, inverters and sources, forward and
// backward, their piecewise-linear forms, and the load-limit rule.
#include <vector>

#include "map/map_delay_internal.h"
#include "util/util.h"

namespace {

constexpr char fanout_delay_file[] = "map/fanout_delay";

delay_time_t minus(delay_time_t a, delay_time_t b) { return {a.rise - b.rise, a.fall - b.fall}; }

/* buffers and inverters */

delay_time_t delay_load_dependent_buffer(delay_gate_t* g, delay_time_t t, double load) {
    return {t.rise - g->drive.rise * load, t.fall - g->drive.fall * load};
}

delay_time_t delay_forward_load_dependent_buffer(delay_gate_t* g, delay_time_t t, double load) {
    return {t.rise + g->drive.rise * load, t.fall + g->drive.fall * load};
}

delay_time_t delay_intrinsic_noninverting(delay_gate_t* g, delay_time_t t) {
    return {t.rise - g->block.rise, t.fall - g->block.fall};
}

delay_time_t delay_forward_intrinsic_noninverting(delay_gate_t* g, delay_time_t t) {
    return {t.rise + g->block.rise, t.fall + g->block.fall};
}

// The transitions cross over: a rising input makes the output fall, so the input's rise comes from
// the output's fall and the fall block delay. With output times rise 10 and fall 8 and block
// delays 1 and 2, the input needs rise 6 and fall 9.
delay_time_t delay_intrinsic_inverting(delay_gate_t* g, delay_time_t t) {
    return {t.fall - g->block.fall, t.rise - g->block.rise};
}

// Undoes the backward step: input arrivals rise 6 and fall 9 with block delays 1 and 2 give output
// rise 10 and fall 8.
delay_time_t delay_forward_intrinsic_inverting(delay_gate_t* g, delay_time_t t) {
    return {t.fall + g->block.rise, t.rise + g->block.fall};
}

// Delay as a function of load: each curve starts at t for zero load and grows with the drive as
// its slope. The load argument is ignored because one line covers all loads.
delay_pwl_t delay_get_delay_pwl_buffer(delay_gate_t* g, double, delay_time_t t) {
    pwl_point_t rise = {0.0, t.rise, g->drive.rise, nullptr};
    pwl_point_t fall = {0.0, t.fall, g->drive.fall, nullptr};
    return {pwl_create_linear_max(1, &rise), pwl_create_linear_max(1, &fall)};
}

/* sources: backward values are slacks at the source's output */

[[noreturn]] delay_time_t delay_intrinsic_source(delay_gate_t*, delay_time_t) {
    fail(fanout_delay_file, __LINE__, "attempt to compute the intrinsic of a source");
}

// The time passed in is ignored, here and in the other forward source functions, because a source
// brings its own arrival.
delay_time_t delay_forward_pi_source(delay_gate_t* g, delay_time_t, double load) {
    return {g->arrival.rise + g->pi_drive.rise * load, g->arrival.fall + g->pi_drive.fall * load};
}

delay_time_t delay_forward_mapped_source(delay_gate_t* g, delay_time_t, double load) {
    return delay_map_simulate(g->n_inputs, g->input_arrivals, g->pins, load);
}

delay_time_t delay_forward_pwl_source(delay_gate_t* g, delay_time_t, double load) {
    return bin_delay_compute_pwl_delay(g->pwl, load);
}

// The result is a slack, not a required time. With a required rise of 10, an arrival of 3, a drive
// of 2 and a load of 2, the output arrives at 7 and the slack is 3.
delay_time_t delay_backward_pi_source(delay_gate_t* g, delay_time_t t, double load) {
    return minus(t, delay_forward_pi_source(g, t, load));
}

delay_time_t delay_backward_mapped_source(delay_gate_t* g, delay_time_t t, double load) {
    return minus(t, delay_forward_mapped_source(g, t, load));
}

delay_time_t delay_backward_pwl_source(delay_gate_t* g, delay_time_t t, double load) {
    return minus(t, delay_forward_pwl_source(g, t, load));
}

delay_pwl_t delay_get_delay_pwl_pi_source(delay_gate_t* g, double, delay_time_t) {
    return bin_delay_get_pi_delay_pwl(g->node);
}

// The arrivals are gathered by value because the curve routine takes a contiguous array, while the
// entry holds pointers. Each of those pointers is dereferenced, so all must be set before this is
// called.
delay_pwl_t delay_get_delay_pwl_mapped_source(delay_gate_t* g, double, delay_time_t) {
    std::vector<delay_time_t> arrivals;
    for (int i = 0; i < g->n_inputs; i++)
        arrivals.push_back(*g->input_arrivals[i]);
    return bin_delay_compute_gate_pwl(g->gate, g->n_inputs, arrivals.data());
}

delay_pwl_t delay_get_delay_pwl_pwl_source(delay_gate_t* g, double load, delay_time_t) {
    delay_pwl_t active = bin_delay_select_active_pwl_delay(g->pwl, load);
    // The data is cleared on duplicates, so the source's own curve keeps its data for later
    // queries.
    delay_pwl_t copy = {pwl_dup(active.rise), pwl_dup(active.fall)};
    pwl_set_data(copy.rise, nullptr);
    pwl_set_data(copy.fall, nullptr);
    return copy;
}

// The entry, which must be a buffer or a source.
delay_gate_t* checked_entry(int i) {
    delay_gate_t* entry = fanout_delay_entry(i);
    if (entry->type != DELAY_GATE_BUFFER && entry->type != DELAY_GATE_SOURCE)
        fail(fanout_delay_file, __LINE__, "unexpected delay_gate type");
    return entry;
}

// The load-limit rule: a load above the gate's limit is multiplied by the
// penalty factor when limits are enforced.
double limited_load(delay_gate_t* entry, double load) {
    if (fanout_delay::global.enforce_load_limit && load > entry->load_limit)
        return load * fanout_delay::global.load_penalty;
    return load;
}

} // namespace

// The entry's inverting flag must already be final, since it picks the intrinsic functions here
// and is not consulted again at evaluation.
void fanout_delay_set_buffer_functions(delay_gate_t* entry) {
    entry->backward_load_dependent = delay_load_dependent_buffer;
    entry->forward_load_dependent = delay_forward_load_dependent_buffer;
    entry->get_delay_pwl = delay_get_delay_pwl_buffer;
    entry->backward_intrinsic =
        entry->inverting ? delay_intrinsic_inverting : delay_intrinsic_noninverting;
    entry->forward_intrinsic =
        entry->inverting ? delay_forward_intrinsic_inverting : delay_forward_intrinsic_noninverting;
}

// source_type must be set first. Any type other than a primary input or a mapped gate is treated
// as a curve source.
void fanout_delay_set_source_functions(delay_gate_t* entry) {
    entry->backward_intrinsic = delay_intrinsic_source;
    entry->forward_intrinsic = delay_intrinsic_source;
    switch (entry->source_type) {
    case SOURCE_PRIMARY_INPUT:
        entry->backward_load_dependent = delay_backward_pi_source;
        entry->forward_load_dependent = delay_forward_pi_source;
        entry->get_delay_pwl = delay_get_delay_pwl_pi_source;
        break;
    case SOURCE_MAPPED_GATE:
        entry->backward_load_dependent = delay_backward_mapped_source;
        entry->forward_load_dependent = delay_forward_mapped_source;
        entry->get_delay_pwl = delay_get_delay_pwl_mapped_source;
        break;
    default:
        entry->backward_load_dependent = delay_backward_pwl_source;
        entry->forward_load_dependent = delay_forward_pwl_source;
        entry->get_delay_pwl = delay_get_delay_pwl_pwl_source;
        break;
    }
}

// Goes from a gate's output to its input, so it follows the load-dependent step when working
// backward. The index must be a buffer or inverter, as sources fail here.
delay_time_t fanout_delay_backward_intrinsic(delay_time_t t, int i) {
    delay_gate_t* entry = checked_entry(i);
    return entry->backward_intrinsic(entry, t);
}

delay_time_t fanout_delay_forward_intrinsic(delay_time_t t, int i) {
    delay_gate_t* entry = checked_entry(i);
    return entry->forward_intrinsic(entry, t);
}

// For a buffer or inverter this gives the required time before the load's delay; for a source it
// gives the slack. Callers that mix both kinds of index must keep the two meanings apart.
delay_time_t fanout_delay_backward_load_dependent(delay_time_t t, int i, double load) {
    delay_gate_t* entry = checked_entry(i);
    return entry->backward_load_dependent(entry, t, limited_load(entry, load));
}

// Working forward, this step comes after the intrinsic one. The load limit is applied as in the
// backward direction, so both see the same delay for a load.
delay_time_t fanout_delay_forward_load_dependent(delay_time_t t, int i, double load) {
    delay_gate_t* entry = checked_entry(i);
    return entry->forward_load_dependent(entry, t, limited_load(entry, load));
}

// The load is passed on without the limit rule. Among the three kinds of source and the buffers,
// only a curve source uses it, to select the active piece.
delay_pwl_t fanout_delay_get_delay_pwl(int i, double load, delay_time_t t) {
    delay_gate_t* entry = checked_entry(i);
    return entry->get_delay_pwl(entry, load, t);
}
