// The buffering interface of the mapper's top-down fanout optimiser: one
// static options record, the timing setters of its nodes, and the run of
// the recursive buffering on its small network.
#include "map/map.h"
#include "speed/speed_internal.h"

namespace {

buf_options_t map_buf_param{};

} // namespace

void buf_init_top_down(network_t* network, int transformations, int debug) {
    buf_free_buffers(&map_buf_param);
    map_buf_param = buf_options_t{};
    buffer_fill_options(&map_buf_param, 0, nullptr);
    map_buf_param.transformations = transformations;
    map_buf_param.debug = debug;
    map_buf_param.auto_route = compute_wire_load(network, 1);
    map_buf_param.node_table = st_init_table(st_ptrcmp, st_ptrhash);
    speed_lib_buffers(lib_get_library(), &map_buf_param, &map_buf_param.min_buffer_delay);
    map_buf_param.model = DELAY_MODEL_MAPPED;
    sp_buf_array_from_list(&map_buf_param);
}

delay_model_t buf_get_model() { return map_buf_param.model; }

double buf_get_auto_route() { return map_buf_param.auto_route; }

void buf_set_required_time_at_input(node_t* node, delay_time_t required) {
    buffer_of(node)->required = required;
}

void buf_set_prev_drive(node_t* node, delay_time_t drive) { buffer_of(node)->prev_drive = drive; }

void buf_set_prev_phase(node_t* node, int phase) { buffer_of(node)->prev_phase = phase; }

delay_time_t buf_get_required_time_at_input(node_t* node) { return buffer_of(node)->required; }

int buf_map_interface(network_t* network, buf_fanout_data_t* data) {
    int counter = 0;
    return sp_buffer_recur(network, &map_buf_param, data, large_req_time, &counter);
}

// The options record of the mapper's runs, for tests and traces.
buf_options_t* buf_map_options() { return &map_buf_param; }
