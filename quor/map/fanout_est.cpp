// Fanout estimates of delay-oriented covering: the fanout buckets of a
// multi-fanout node and their release; the pin fanouts of a match, the
// arrival at one fanout and the gate bucket of a match are steps that the
// covering fills.
#include "map/map_delay_internal.h"
#include "util/util.h"

namespace {

constexpr char fanout_est_file[] = "map/fanout_est";

} // namespace

fanout_bucket_t* fanout_est_fanout_bucket_alloc(fanout_estimate_t* estimate) {
    fanout_bucket_t* bucket = ALLOC(fanout_bucket_t, 1);
    *bucket = {0.0, nullptr, nullptr, estimate->buckets};
    estimate->buckets = bucket;
    return bucket;
}

void fanout_est_free_fanout_info(node_t* node) {
    bin_data_t* data = bin_data_of(node);
    if (!data || !data->estimate)
        return;
    fanout_estimate_t* estimate = data->estimate;
    while (estimate->buckets) {
        fanout_bucket_t* bucket = estimate->buckets;
        estimate->buckets = bucket->next;
        pwl_free(bucket->rise);
        pwl_free(bucket->fall);
        FREE(bucket);
    }
    FREE(estimate->entries[0]);
    FREE(estimate->entries[1]);
    if (estimate->index_table)
        st_free_table(estimate->index_table);
    FREE(estimate);
    data->estimate = nullptr;
}

void fanout_est_get_prim_pin_fanout(prim_t*, int, bin_input_t*) {
    fail(fanout_est_file, __LINE__, "fanout_est_get_prim_pin_fanout: not available yet");
}

delay_time_t fanout_est_get_pin_arrival_time(bin_input_t*, double) {
    fail(fanout_est_file, __LINE__, "fanout_est_get_pin_arrival_time: not available yet");
}

delay_bucket_t* bin_delay_compute_gate_bucket(lib_gate_t*, int, bin_input_t*) {
    fail(fanout_est_file, __LINE__, "bin_delay_compute_gate_bucket: not available yet");
}
