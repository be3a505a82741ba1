// The records of a delay-oriented covering run: delay buckets on their
// global list, the nodes' arrival-curve records and their fanout estimates.
#include <cstdint>

#include "map/map_delay_internal.h"
#include "node/node.h"
#include "util/util.h"

// Keeps the working records of a covering run in two places. Buckets are chained on one global
// list as they are allocated and are released together, while each node's record hangs from its
// fanout_est_slot and is created and freed node by node. A bucket owns its arrays and curves, so
// pointers to them end with the list.
delay_bucket_t* global_head_bucket = nullptr;
map_options_t bin_delay::global = DEFAULT_OPTIONS;

delay_bucket_t* delay_bucket_alloc(int type, lib_gate_t* gate, int ninputs) {
    delay_bucket_t* bucket = ALLOC(delay_bucket_t, 1);
    *bucket = delay_bucket_t{};
    bucket->type = type;
    bucket->gate = gate;
    bucket->ninputs = ninputs;
    // With no inputs, both arrays stay null from the clearing above.
    if (ninputs > 0) {
        bucket->fanins = ALLOC(node_t*, ninputs);
        bucket->inputs = ALLOC(bin_input_t, ninputs);
        for (int i = 0; i < ninputs; i++) {
            bucket->fanins[i] = nullptr;
            // Each input starts with infinite times and index -1, so an unfilled entry can be told
            // from a bound one.
            bucket->inputs[i] = {{PWL_INFINITY, PWL_INFINITY}, nullptr, nullptr, -1, -1};
        }
    }
    bucket->next = global_head_bucket;
    global_head_bucket = bucket;
    return bucket;
}

void delay_bucket_free_all() {
    while (global_head_bucket) {
        delay_bucket_t* bucket = global_head_bucket;
        // The head moves on before the bucket is freed, since next lies inside it. The curves go
        // with their bucket, so two buckets must not share one.
        global_head_bucket = bucket->next;
        FREE(bucket->fanins);
        FREE(bucket->inputs);
        pwl_free(bucket->rise);
        pwl_free(bucket->fall);
        FREE(bucket);
    }
}

void delay_bucket_print(FILE* file, void* data) {
    delay_bucket_t* bucket = (delay_bucket_t*)data;
    if (!bucket) {
        fprintf(file, "--");
        return;
    }
    if (bucket->type == BUCKET_PRIMARY_INPUT)
        return;
    fprintf(file, "gate=%s [", lib_gate_name(bucket->gate));
    for (int i = 0; i < bucket->ninputs; i++)
        fprintf(file, "%s ", bucket->fanins[i] ? node_name(bucket->fanins[i]) : "--");
    /* the references, cut to the width the format prints */
    fprintf(file, "] 0x%x 0x%x", (unsigned)(uintptr_t)bucket->rise,
            (unsigned)(uintptr_t)bucket->fall);
}

// Overwrites the slot without looking at it, so a node that still has a record must pass through
// bin_free first.
void bin_alloc(node_t* node) {
    bin_data_t* data = ALLOC(bin_data_t, 1);
    data->arrival_pwl = pwl_create_empty();
    data->estimate = nullptr;
    data->needed = 0;
    node->fanout_est_slot = data;
}

void bin_free(node_t* node) {
    bin_data_t* data = bin_data_of(node);
    if (!data)
        return;
    // The fanout information is released while the slot still holds the record; clearing the slot
    // afterwards makes a second call return early.
    fanout_est_free_fanout_info(node);
    pwl_free(data->arrival_pwl);
    FREE(data);
    node->fanout_est_slot = nullptr;
}
