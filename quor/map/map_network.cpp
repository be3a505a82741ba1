// Technology mapping of a whole network onto a gate library, as other
// packages call it for their delay models and transformations.
#include "error/error.h"
#include "map/map.h"

// The mapping driver is a later step; until it exists every call fails with
// its reason in the error buffer.
network_t* map_network(network_t* network, library_t* library, double mode, int inverter_opt,
                       int internal_fanout) {
    error_append("map_network: technology mapping is not available yet\n");
    return nullptr;
}
