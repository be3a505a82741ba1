// Redirecting the mapping records of a copied network. No mapping record
// exists yet, so the nodes of a copy hold none.
#include "map/map.h"

void map_network_dup(network_t* network) {}
