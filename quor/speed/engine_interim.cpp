// The restructuring engine's pass while the engine is not in the package:
// nothing is improved.
#include "speed/speed_internal.h"

int new_speed(network_t*, speed_options_t*) { return 0; }
