// Start-up and end of the map package.
#include "map/map.h"

void init_map() {}

void end_map() {}
