// The delay arithmetic of the buffering: required times moved from a gate's
// output to its input, the loads and drives around a node's timed pin, the
// node's most critical input, and the annotation of a node's buffer record.
#include <algorithm>

#include "map/map.h"
#include "speed/speed_internal.h"

delay_pin_t buffer_unit_fanout_delay_model = {
    {1.0, 1.0}, {0.2, 0.2}, DELAY_PHASE_NONINVERTING, 1.0, DELAY_INFINITY, {0.0, 0.0}};
// Together with the drive below, a gate costs 1.0 plus 0.2 for each unit of load, so a load of 3
// costs 1.6 on either edge.
const delay_time_t sp_unit_fanout_block = {1.0, 1.0};
const delay_time_t sp_unit_fanout_drive = {0.2, 0.2};
const delay_time_t large_req_time = {BUF_LARGE_REQ_TIME, BUF_LARGE_REQ_TIME};

namespace {

// A required time less a delay; infinite times stay infinite.
double before(double required, double delay) {
    // Subtracting from an infinite time would leave a value below the limit that no longer reads
    // as unconstrained. The cap below does the same service for negative delays.
    if (required >= DELAY_INFINITY)
        return DELAY_INFINITY;
    return std::min(required - delay, DELAY_INFINITY);
}

} // namespace

// Moves a required time from a gate's output to its input, in place. The delays belong to the
// output edges, so with inversion the input rise is bound by the output fall. For 10:8 with delays
// 1:2, inverting gives 6:9 and non-inverting gives 9:6.
void sp_compute(int phase, delay_time_t* required, double delay_rise, double delay_fall) {
    delay_time_t out = *required;
    delay_time_t inverting = {before(out.fall, delay_fall), before(out.rise, delay_rise)};
    delay_time_t noninverting = {before(out.rise, delay_rise), before(out.fall, delay_fall)};
    switch (phase) {
    case DELAY_PHASE_INVERTING:
        *required = inverting;
        break;
    case DELAY_PHASE_NONINVERTING:
        *required = noninverting;
        break;
    // Any other phase may pass either edge, so the tighter bound holds for each: 6:6 in the same
    // example.
    default:
        required->rise = std::min(inverting.rise, noninverting.rise);
        required->fall = std::min(inverting.fall, noninverting.fall);
        break;
    }
}

void sp_subtract_delay(int phase, delay_time_t block, delay_time_t drive, double load,
                       delay_time_t* required) {
    // The delay is linear in the load: a fixed block part plus the drive times the load.
    sp_compute(phase, required, block.rise + drive.rise * load, block.fall + drive.fall * load);
}

void sp_buf_req_time(node_t* node, buf_options_t* options, int pin, delay_time_t* required,
                     double* load) {
    delay_wire_required_time(node, pin, options->model, required);
    *load = get_pin_delay(node, pin, options->model)->load + options->auto_route;
}

// The load the node puts on whatever feeds its timed pin. A buffer implementation carries its own
// load, and otherwise the pin record is read, with an unset negative pin taken as pin 0.
double sp_get_pin_load(node_t* node, delay_model_t model) {
    if (node->type == NODE_PI)
        return 0.0;
    buffer_t* buffer = buffer_of(node);
    if (buffer->kind == BUF_KIND_IMPL)
        return ((buf_impl_t*)buffer->impl)->load;
    return get_pin_delay(node, std::max(buffer->pin, 0), model)->load;
}

delay_time_t sp_get_input_drive(node_t* node, delay_model_t model, int* phase) {
    if (node->type == NODE_PI) {
        *phase = DELAY_PHASE_NONINVERTING;
        // Nothing feeds a primary input, and a zero drive makes the later correction for input
        // load vanish.
        return {0.0, 0.0};
    }
    // The feeder is the one at the timed pin, so the pin has to be chosen before this is called.
    node_t* feeder = node_get_fanin(node, std::max(buffer_of(node)->pin, 0));
    buffer_t* buffer = buffer_of(feeder);
    if (buffer->kind == BUF_KIND_IMPL) {
        buf_impl_t* impl = (buf_impl_t*)buffer->impl;
        *phase = impl->phase;
        return impl->drive;
    }
    // For a feeder that is not a buffer implementation, the record of its pin 0 stands for its
    // drive and phase.
    delay_pin_t* pin = get_pin_delay(feeder, 0, model);
    *phase = pin->phase;
    return pin->drive;
}

// Picks the input with the smallest slack on either edge. On a tie the lower index stays, and 0 is
// returned when no slack is below the large starting value.
int sp_buf_get_crit_fanin(node_t* node, delay_model_t model) {
    if (node_num_fanin(node) == 1)
        return 0;
    int critical = 0;
    double smallest = BUF_LARGE_REQ_TIME;
    for (int i = 0; i < node_num_fanin(node); i++) {
        delay_time_t required;
        delay_wire_required_time(node, i, model, &required);
        delay_time_t arrival = delay_arrival_time(node_get_fanin(node, i));
        double slack = std::min(required.rise - arrival.rise, required.fall - arrival.fall);
        if (slack < smallest) {
            smallest = slack;
            critical = i;
        }
    }
    return critical;
}

// Fills the buffer record from the current timing, so the network's delays must be up to date. The
// other routines here read this record instead of tracing again.
void sp_buf_annotate_gate(node_t* node, buf_options_t* options) {
    buffer_t* buffer = buffer_of(node);
    if (lib_gate_t* gate = lib_gate_of(node)) {
        buffer->kind = BUF_KIND_GATE;
        buffer->impl = gate;
    } else if (buffer->kind == BUF_KIND_NONE) {
        // A node with neither a gate nor an earlier implementation takes the last entry of the
        // buffer list, which therefore must not be empty. An implementation set earlier is kept.
        buffer->kind = BUF_KIND_IMPL;
        buffer->impl = options->buffers[options->num_buffers - 1];
    }
    buffer->pin = sp_buf_get_crit_fanin(node, options->model);

    /* the node's required time moved through the timed pin */
    delay_time_t delay = delay_node_pin(node, buffer->pin, options->model);
    delay_time_t required = delay_required_time(node);
    sp_compute(get_pin_delay(node, buffer->pin, options->model)->phase, &required, delay.rise,
               delay.fall);
    // From here on the record holds the required time at the timed input, not at the node's
    // output.
    buffer->required = required;
    buffer->load = delay_load(node);
    // Has to follow the choice of the pin above, because the feeder is looked up through
    // buffer->pin.
    buffer->prev_drive = sp_get_input_drive(node, options->model, &buffer->prev_phase);
}

void sp_buf_compute_req_time(node_t* node, delay_model_t model, delay_time_t* required, int count,
                             double load, node_t* fanout) {
    /* the earliest of the given times and the fanout's */
    buffer_t* buffer = buffer_of(node);
    // Starting from the fanout's recorded time means that record must be current before this call.
    delay_time_t earliest = buffer_of(fanout)->required;
    for (int i = 0; i < count; i++)
        earliest = buf_earlier(earliest, required[i]);

    /* through the node's timed pin, driving one more connection */
    delay_pin_t pin;
    if (node->type == NODE_PI)
        pin = *get_pin_delay(node, 0, model);
    else if (buffer->kind == BUF_KIND_IMPL)
        pin = buf_unit_pin((buf_impl_t*)buffer->impl);
    else if (buffer->kind == BUF_KIND_GATE)
        pin = *((lib_gate_t*)buffer->impl)->delay_info[std::max(buffer->pin, 0)];
    else
        pin = *get_pin_delay(node, std::max(buffer->pin, 0), model);
    // The given load grows by the wire of one more connection and by the fanout's own pin: 3 + 0.5
    // + 1 gives 4.5.
    double driven = load + compute_wire_load(node_network(node), 1) + sp_get_pin_load(fanout, model);
    sp_subtract_delay(pin.phase, pin.block, pin.drive, driven, &earliest);
    // Only the required time is renewed. The recorded pin, load and previous drive stay as they
    // were.
    buffer->required = earliest;
}

// Both edges must be later by more than the epsilon, so a gain on one edge alone is refused. A
// result of 0 does not mean that b is the later one.
int buf_later_by_eps(delay_time_t a, delay_time_t b) {
    return a.rise > b.rise + BUF_EPSILON && a.fall > b.fall + BUF_EPSILON;
}

delay_time_t buf_earlier(delay_time_t a, delay_time_t b) {
    // Each edge is taken separately, so the result may equal neither argument: 3:7 and 5:4 give
    // 3:4.
    return {std::min(a.rise, b.rise), std::min(a.fall, b.fall)};
}

// Judges a version by the required time at its input, less the delay its input load causes in the
// previous stage. An output time of 10, block 1, drive 0.2 and load 5 leave 8, and a pin load of
// 1.5 on a previous drive of 0.4 brings that to 7.4.
delay_time_t buf_version_input_required(const delay_pin_t& version, delay_time_t output,
                                        double load, delay_time_t prev_drive) {
    delay_time_t required = output;
    sp_subtract_delay(version.phase, version.block, version.drive, load, &required);
    required.rise -= version.load * prev_drive.rise;
    required.fall -= version.load * prev_drive.fall;
    return required;
}

// The same measure for the node as it stands, which makes it comparable with
// buf_version_input_required. It relies on the required time and previous drive already in the
// buffer record.
delay_time_t buf_driver_input_required(node_t* node, buf_options_t* options) {
    buffer_t* buffer = buffer_of(node);
    double load = sp_get_pin_load(node, options->model);
    return {buffer->required.rise - buffer->prev_drive.rise * load,
            buffer->required.fall - buffer->prev_drive.fall * load};
}
