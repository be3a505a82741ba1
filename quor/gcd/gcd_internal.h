// Helpers shared inside the gcd package.
#pragma once

#include "gcd/gcd.h"
#include "util/util.h"

inline bool gcd_is_one(node_t* f) { return node_function(f) == FUNC_ONE; }
inline bool gcd_is_zero(node_t* f) { return node_function(f) == FUNC_ZERO; }

// The largest cube common to two cubes, as a new node.
node_t* largest_common_cube(node_t* c1, node_t* c2);
// product AND factor as a new node; product is released.
node_t* gcd_and(node_t* product, node_t* factor);

// Registers _gcd and _prime_factor.
void gcd_register_commands();
