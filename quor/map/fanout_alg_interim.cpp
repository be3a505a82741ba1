// The tree-building fanout algorithms that are not available yet: each
// keeps its properties' settings and installs an optimisation that cannot
// serve any problem (it returns 0 and is never chosen).
#include "map/fanout_internal.h"

int fanout_alg_settings::top_down_mode = 6;
int fanout_alg_settings::top_down_debug = 0;

namespace {

int cannot_serve(fanout_info_t*, array_t*, fanout_cost_t*) { return 0; }

} // namespace

void bottom_up_init(network_t*, fanout_alg_t* alg) { alg->optimize = cannot_serve; }
void top_down_init(network_t*, fanout_alg_t* alg) { alg->optimize = cannot_serve; }

void top_down_set_mode(fanout_alg_t*, fanout_prop_t* prop) { fanout_alg_settings::top_down_mode = prop->value; }
void top_down_set_debug(fanout_alg_t*, fanout_prop_t* prop) { fanout_alg_settings::top_down_debug = prop->value; }
