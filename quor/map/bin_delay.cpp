// Arrival curves of delay-oriented covering: the output arrival functions
// of a gate, the bucket active at a load, the curve of a primary input and
// the merging of a bucket into a node's curve.
#include <vector>

#include "map/map_delay_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

constexpr char bin_delay_file[] = "map/bin_delay";
constexpr int bad_bucket_type_line = 615;

// A line of slope `slope` through (0, value), untagged.
pwl_point_t line(double value, double slope) { return {0.0, value, slope, nullptr}; }

// The rise and fall lines one gate input contributes, by the pin's phase.
void add_pin_lines(delay_pin_t* pin, delay_time_t a, std::vector<pwl_point_t>& rise,
                   std::vector<pwl_point_t>& fall) {
    switch (pin->phase) {
    case DELAY_PHASE_NONINVERTING:
        rise.push_back(line(a.rise + pin->block.rise, pin->drive.rise));
        fall.push_back(line(a.fall + pin->block.fall, pin->drive.fall));
        break;
    case DELAY_PHASE_INVERTING:
        rise.push_back(line(a.fall + pin->block.rise, pin->drive.rise));
        fall.push_back(line(a.rise + pin->block.fall, pin->drive.fall));
        break;
    case DELAY_PHASE_NEITHER:
        rise.push_back(line(a.rise + pin->block.rise, pin->drive.rise));
        rise.push_back(line(a.fall + pin->block.rise, pin->drive.rise));
        fall.push_back(line(a.fall + pin->block.fall, pin->drive.fall));
        fall.push_back(line(a.rise + pin->block.fall, pin->drive.fall));
        break;
    default:
        break;
    }
}

// The bucket whose piece covers L, wire buckets looked through; null when
// the piece carries no bucket.
delay_bucket_t* active_bucket(pwl_t* pwl, double L) {
    delay_bucket_t* bucket = (delay_bucket_t*)pwl_select(pwl, L);
    while (bucket) {
        if (bucket->type > BUCKET_CONSTANT)
            fail(bin_delay_file, bad_bucket_type_line, "unexpected bucket type");
        if (bucket->type != BUCKET_WIRE)
            break;
        bucket = (delay_bucket_t*)pwl_select(bucket->rise, L);
    }
    return bucket;
}

void print_labelled(const char* label, pwl_t* f) {
    fprintf(quorout, "%s", label);
    pwl_print(quorout, f, delay_bucket_print);
}

} // namespace

delay_pwl_t bin_delay_compute_gate_pwl(lib_gate_t* gate, int n, const delay_time_t* arrivals) {
    std::vector<pwl_point_t> rise, fall;
    for (int i = 0; i < n; i++)
        add_pin_lines(gate->delay_info[i], arrivals[i], rise, fall);
    return {pwl_create_linear_max((int)rise.size(), rise.data()),
            pwl_create_linear_max((int)fall.size(), fall.data())};
}

delay_pwl_t bin_delay_select_active_pwl_delay(pwl_t* pwl, double L) {
    delay_bucket_t* bucket = active_bucket(pwl, L);
    /* an untagged curve is its own arrival */
    if (!bucket)
        return {pwl, pwl};
    return {bucket->rise, bucket->fall};
}

delay_time_t bin_delay_compute_pwl_delay(pwl_t* pwl, double L) {
    delay_pwl_t active = bin_delay_select_active_pwl_delay(pwl, L);
    return bin_delay_compute_delay_pwl_delay(active.rise, active.fall, L);
}

delay_time_t bin_delay_compute_delay_pwl_delay(pwl_t* rise, pwl_t* fall, double L) {
    pwl_point_t *r = pwl_lookup(rise, L), *f = pwl_lookup(fall, L);
    return {r ? pwl_point_eval(r, L) : -PWL_INFINITY, f ? pwl_point_eval(f, L) : -PWL_INFINITY};
}

delay_pwl_t bin_delay_get_pi_delay_pwl(node_t* node) {
    delay_time_t arrival = pipo_get_pi_arrival(node);
    delay_time_t drive = pipo_get_pi_drive(node);
    pwl_point_t rise = line(arrival.rise, drive.rise), fall = line(arrival.fall, drive.fall);
    return {pwl_create_linear_max(1, &rise), pwl_create_linear_max(1, &fall)};
}

void bin_delay_update_node_pwl(node_t* node, delay_bucket_t* bucket) {
    bin_data_t* data = bin_data_of(node);

    /* the bucket's combined curve, tagged with it */
    pwl_t* combined;
    if (bucket->type == BUCKET_WIRE)
        combined = pwl_dup(bucket->rise);
    else if (bin_delay::global.cost_function)
        combined = pwl_sum(bucket->rise, bucket->fall);
    else
        combined = pwl_max(bucket->rise, bucket->fall);
    pwl_set_data(combined, bucket);

    /* the lower envelope, the old curve first so that ties keep it */
    pwl_t* merged = pwl_min(data->arrival_pwl, combined);
    if (bin_delay::global.verbose > 2) {
        print_labelled("new rise = ", bucket->rise);
        print_labelled("new fall = ", bucket->fall);
        print_labelled("max rise & fall = ", combined);
        print_labelled("old = ", data->arrival_pwl);
        print_labelled("new = ", merged);
    }
    pwl_free(data->arrival_pwl);
    pwl_free(combined);
    data->arrival_pwl = merged;
}
