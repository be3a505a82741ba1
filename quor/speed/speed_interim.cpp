// Stand-ins used by the buffering until the option parser and the
// critical-path utilities land: the library's smallest buffer and inverter
// and the buffering options' defaults.
#include "io/io.h"
#include "map/map.h"
#include "network/network.h"
#include "speed/speed_internal.h"

namespace {

// The smallest-area gate of the class of the one-equation network `text`.
lib_gate_t* smallest_gate_of(library_t* library, const char* text) {
    if (lsLength(library->gates) == 0)
        return lib_get_gate(library, "");
    network_t* network = read_eqn_string(text);
    lib_class_t* class_p = network ? lib_get_class(network, library) : nullptr;
    if (network)
        network_free(network);
    if (!class_p)
        return nullptr;
    lib_gate_t* best = nullptr;
    lsGen_t* gen = lib_gen_gates(class_p);
    for (lsGeneric data; lsNext(gen, &data, nullptr) == LS_OK;) {
        lib_gate_t* gate = (lib_gate_t*)data;
        if (!best || lib_gate_area(gate) < lib_gate_area(best))
            best = gate;
    }
    lsFinish(gen);
    return best;
}

} // namespace

lib_gate_t* sp_lib_get_buffer(library_t* library) { return smallest_gate_of(library, "f = a;"); }

lib_gate_t* sp_lib_get_inv(library_t* library) { return smallest_gate_of(library, "f = a';"); }

int buffer_fill_options(buf_options_t* options, int, char**) {
    options->trace = options->one_node = options->decompose = 0;
    options->debug = options->max_load_only = options->warn_defaults = 0;
    options->epsilon = 2e-6;
    options->fanout_limit = 2;
    options->transformations = 7;
    return 0;
}
