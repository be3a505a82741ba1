// The gate library model: the current library, the gate types registered
// for model names, the texts of the type codes, and the accessors of
// libraries, classes, gates and the gates bound to nodes.
#include <cstring>

#include "latch/latch.h"
#include "map/map_internal.h"
#include "network/network.h"

// Keeps the current library and the type table as shared globals, and answers queries about
// libraries, classes, gates and mapped nodes. Node queries first fetch the gate from the node's
// map record, then hand it to the matching gate accessor, so an unbound node gets that accessor's
// null answer. Gate types are looked up by model name, so a model must pass through
// lib_register_type before network_gate_type can report its type.
library_t* lib_current_library = nullptr;
st_table_t* network_type_table = nullptr;
lib_gate_t* default_inverter = nullptr;
st_table_t* lib_prim_table = nullptr;

namespace {

// The texts of the codes 0 to 6.
const char* const short_texts[] = {"ah", "al", "re", "fe", "comb", "as", "unknown"};
const char* const dump_texts[] = {
    " [type=ACTIVE_HIGH]\n",  " [type=ACTIVE_LOW]\n",    " [type=RISING_EDGE]\n",
    " [type=FALLING_EDGE]\n", " [type=COMBINATIONAL]\n", " [type=ASYNCH]\n",
    " [type=UNKNOWN]\n",
};

// Guards the indexing of both text arrays: a code outside this range, such as -1, is shown with
// the UNKNOWN text.
bool is_known_type(int type) { return type >= ACTIVE_HIGH && type <= ASYNCH; }

} // namespace

const char* lib_gate_type_short_text(int type) {
    return short_texts[is_known_type(type) ? type : UNKNOWN];
}

const char* lib_gate_type_dump_text(int type) {
    return dump_texts[is_known_type(type) ? type : UNKNOWN];
}

int network_gate_type(network_t* network) {
    char* type;
    // The table stores a pointer to an allocated int, not the code itself, hence the dereference.
    if (network_type_table && st_lookup(network_type_table, network_name(network), &type))
        return *(int*)type;
    return UNKNOWN;
}

/* libraries and classes */

library_t* lib_get_library() { return lib_current_library; }

lsGen_t* lib_gen_classes(library_t* library) { return lsStart(library->classes); }

lsGen_t* lib_gen_gates(lib_class_t* class_p) { return lsStart(class_p->gates); }

// Linear search that returns the first gate with exactly this name; the loader uses it to let a
// further model of the same name reuse the gate.
lib_gate_t* lib_get_gate(library_t* library, const char* name) {
    for (lsHandle_t* item = library->gates->first; item; item = item->next) {
        lib_gate_t* gate = (lib_gate_t*)item->data;
        if (strcmp(gate->name, name) == 0)
            return gate;
    }
    return nullptr;
}

// A class has no name of its own and borrows that of its first gate, so the string belongs to that
// gate and must not be freed.
char* lib_class_name(lib_class_t* class_p) {
    if (!class_p || !class_p->gates->first)
        return nullptr;
    return ((lib_gate_t*)class_p->gates->first->data)->name;
}

lib_class_t* lib_class_dual(lib_class_t* class_p) { return class_p->dual; }

network_t* lib_class_network(lib_class_t* class_p) { return class_p->network; }

/* gates */

char* lib_gate_name(lib_gate_t* gate) { return gate ? gate->name : nullptr; }

double lib_gate_area(lib_gate_t* gate) { return gate ? gate->area : 0.0; }

lib_class_t* lib_gate_class(lib_gate_t* gate) { return gate ? gate->class_p : nullptr; }

// A null gate gives -1, which keeps it distinct from a constant gate with 0 inputs.
int lib_gate_num_in(lib_gate_t* gate) { return gate ? network_num_pi(gate->network) : -1; }

int lib_gate_num_out(lib_gate_t* gate) { return gate ? network_num_po(gate->network) : -1; }

// Kind 0 picks output i, 1 picks input i, and 2 the clock pin, where i is ignored and the result
// is null if the gate took over no clock.
char* lib_gate_pin_name(lib_gate_t* gate, int i, int kind) {
    if (!gate)
        return nullptr;
    node_t* pin = nullptr;
    switch (kind) {
    case 0:
        pin = network_get_po(gate->network, i);
        break;
    case 1:
        pin = network_get_pi(gate->network, i);
        break;
    case 2:
        return gate->control_name;
    default:
        return nullptr;
    }
    return pin ? node_long_name(pin) : nullptr;
}

/* gates bound to nodes */

lib_gate_t* lib_gate_of(node_t* node) {
    map_t* record = map_record_of(node);
    return record ? record->gate : nullptr;
}

char* lib_get_gate_name(node_t* node) { return lib_gate_name(lib_gate_of(node)); }

char* lib_get_pin_name(node_t* node, int i) { return lib_gate_pin_name(lib_gate_of(node), i, 1); }

char* lib_get_out_pin_name(node_t* node, int i) {
    return lib_gate_pin_name(lib_gate_of(node), i, 0);
}

double lib_get_gate_area(node_t* node) { return lib_gate_area(lib_gate_of(node)); }

// Index i follows the input order of the gate's network and must be below its input count; only a
// missing gate is checked here.
delay_pin_t* lib_get_pin_delay(node_t* node, int i) {
    lib_gate_t* gate = lib_gate_of(node);
    return gate ? gate->delay_info[i] : nullptr;
}

int lib_network_is_mapped(network_t* network) { return map_get_network_type(network) == 2; }
