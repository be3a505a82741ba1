// The tree-building fanout algorithms that are not available yet: each
// keeps its properties' settings and installs an optimisation that cannot
// serve any problem (it returns 0 and is never chosen).
#include "map/fanout_internal.h"

int fanout_alg_settings::lt_trees_max_gaps = 5;
int fanout_alg_settings::mixed_lt_trees_max_gaps = 3;
int fanout_alg_settings::mixed_lt_trees_max_x = 10;
int fanout_alg_settings::mixed_lt_trees_max_y = 10;
int fanout_alg_settings::top_down_mode = 6;
int fanout_alg_settings::top_down_debug = 0;

namespace {

int cannot_serve(fanout_info_t*, array_t*, fanout_cost_t*) { return 0; }

} // namespace

void lt_trees_init(network_t*, fanout_alg_t* alg) { alg->optimize = cannot_serve; }
void two_level_init(network_t*, fanout_alg_t* alg) { alg->optimize = cannot_serve; }
void mixed_lt_trees_init(network_t*, fanout_alg_t* alg) { alg->optimize = cannot_serve; }
void bottom_up_init(network_t*, fanout_alg_t* alg) { alg->optimize = cannot_serve; }
void balanced_init(network_t*, fanout_alg_t* alg) { alg->optimize = cannot_serve; }

void lt_trees_set_max_gaps(fanout_alg_t*, fanout_prop_t* prop) {
    fanout_alg_settings::lt_trees_max_gaps = prop->value;
}
void mixed_lt_trees_set_max_gaps(fanout_alg_t*, fanout_prop_t* prop) {
    fanout_alg_settings::mixed_lt_trees_max_gaps = prop->value;
}
void mixed_lt_trees_set_max_x(fanout_alg_t*, fanout_prop_t* prop) {
    fanout_alg_settings::mixed_lt_trees_max_x = prop->value;
}
void mixed_lt_trees_set_max_y(fanout_alg_t*, fanout_prop_t* prop) {
    fanout_alg_settings::mixed_lt_trees_max_y = prop->value;
}
