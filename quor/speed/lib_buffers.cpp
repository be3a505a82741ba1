// The library's smallest buffer and inverter, and the smallest or largest
// gate of a class.
#include "io/io.h"
#include "map/map.h"
#include "network/network.h"
#include "speed/speed_internal.h"
#include "util/util.h"

// Picks a gate from a library by the function it computes. The equation text becomes a temporary
// network, which finds the matching class and is then freed, and sp_get_gate scans that class by
// area. A null library, unreadable equation or unmatched class gives null.
lib_gate_t* speed_smallest_gate(library_t* library, const char* equations) {
    if (!library)
        return nullptr;
    if (lsLength(library->gates) == 0)
        return lib_get_gate(library, "");
    network_t* function = read_eqn_string(equations);
    if (!function)
        return nullptr;
    lib_class_t* class_p = lib_get_class(function, library);
    network_free(function);
    return class_p ? sp_get_gate(class_p, 0) : nullptr;
}

lib_gate_t* sp_lib_get_buffer(library_t* library) { return speed_smallest_gate(library, "f = a;"); }

lib_gate_t* sp_lib_get_inv(library_t* library) { return speed_smallest_gate(library, "f = a';"); }

// Areas are compared strictly, so the first gate met wins a tie: areas 2, 1, 1 yield the second
// gate, or the first when largest is nonzero.
lib_gate_t* sp_get_gate(lib_class_t* class_p, int largest) {
    if (!class_p)
        return nullptr;
    lib_gate_t* best = nullptr;
    lsGen_t* gen = lib_gen_gates(class_p);
    lsGeneric data;
    while (lsNext(gen, &data, nullptr) == LS_OK) {
        lib_gate_t* gate = (lib_gate_t*)data;
        if (!best || (largest ? lib_gate_area(gate) > lib_gate_area(best)
                              : lib_gate_area(gate) < lib_gate_area(best)))
            best = gate;
    }
    lsFinish(gen);
    // A class without gates ends in fail, unlike a null class, which returns null.
    if (!best)
        fail("speed/speed_util", 491, "Error, No inverters in library\n");
    return best;
}
