// The fanout transformations "repower" and "fanout" on a fanout region, the
// buffering parameters they share with area recovery, and the downsizing of
// gates off the critical path.
#include <cstring>

#include "map/map.h"
#include "network/network.h"
#include "speed/speed_internal.h"

namespace {

// The shared parameters, and a pointer to them while they are set up.
buf_options_t buf_param;
buf_options_t* nsp_buffer_param = nullptr;

} // namespace

buf_options_t* nsp_init_buf_param(network_t* network, delay_model_t model) {
    if (nsp_buffer_param)
        return nsp_buffer_param;
    buffer_fill_options(&buf_param, 0, nullptr);
    buf_param.fanout_limit = 2;
    buf_param.trace = 0;
    buf_param.epsilon = 0.5;
    buf_param.one_node = 1;
    buf_param.decompose = 0;
    int use_library = model == DELAY_MODEL_LIBRARY || model == DELAY_MODEL_MAPPED;
    buf_set_buffers(network, use_library, &buf_param);
    nsp_buffer_param = &buf_param;
    return nsp_buffer_param;
}

void nsp_free_buf_param() {
    if (!nsp_buffer_param)
        return;
    buf_free_buffers(nsp_buffer_param);
    nsp_buffer_param = nullptr;
}

int nsp_downsize_non_crit_gates(network_t* network, delay_model_t model) {
    buf_options_t* parameters = nsp_init_buf_param(network, model);
    int result = speed_buffer_recover_area(network, parameters);
    nsp_free_buf_param();
    return result;
}

network_t* sp_fanout_opt(network_t* region, local_trans_t* row, speed_options_t* options) {
    if (!region)
        return nullptr;
    network_t* copy = speed_network_dup(region);
    if (lib_network_is_mapped(copy)) {
        buf_options_t* parameters = nsp_init_buf_param(region, options->model);
        parameters->transformations = strcmp(row->name, "repower") == 0 ? 1 : 7;
        speed_buffer_network(copy, parameters);
    }
    delay_trace(copy, options->model);
    return copy;
}
