// Public interface of the gcd package: algebraic prime factors of a node and
// the algebraic greatest common divisor of nodes. Every result is a new node
// of no network; the nodes given are not changed.
#pragma once

#include "array/array.h"
#include "node/node.h"

void init_gcd();
void end_gcd();

// A new array of new nodes whose product is f: its largest common cube
// (the constant 1 when there is none), then prime factors of the rest. A
// primary input or output, or a node of at most one cube, gives [copy of f].
array_t* gcd_prime_factorize(node_t* f);
// One factor of the cube-free f; the cofactor through rest (f = factor rest).
node_t* find_prime_factor(node_t* f, node_t** rest);
// The algebraic gcd of two nodes.
node_t* internal_gcd(node_t* f, node_t* g);
// The algebraic gcd of every node of the array; constant-0 nodes are left
// out (the constant 0 when nothing else is left).
node_t* gcd_nodevec(array_t* nodes);
// f divided by its largest common cube, handed out through cube.
node_t* make_cube_free(node_t* f, node_t** cube);
