// Functions the BDD workloads build: the n-queens solution set and the
// outputs of adders and multipliers with interleaved operand bits. Every
// edge returned carries one reference; an out-of-memory result ends the
// program.
#pragma once

#include <vector>

#include "bdd/bdd.h"

// r := r AND g, releasing the old r and g.
void conjoin_into(dd_manager_t* m, dd_edge_t* r, dd_edge_t g);

// The placements of n queens on an n x n board, none attacking another;
// variable row * n + column is the square (needs n * n variables).
dd_edge_t queens_board(dd_manager_t* m, int n);

// The operand bits a0 b0 a1 b1 ... as variables 0 .. 2 * bits - 1.
struct Operands {
    std::vector<dd_edge_t> a, b;
};
Operands interleaved_operands(dd_manager_t* m, int bits);

// sum := x + y (ripple carry), all vectors of equal width; the carry out in
// *carry_out, or released when carry_out is NULL.
std::vector<dd_edge_t> add(dd_manager_t* m, const std::vector<dd_edge_t>& x,
                           const std::vector<dd_edge_t>& y, dd_edge_t* carry_out);

// The 2 * bits outputs of a * b, by shift and add of the partial products.
std::vector<dd_edge_t> multiply(dd_manager_t* m, const Operands& o);

// Releases the outputs and the operand variables, then the manager.
void free_arithmetic(dd_manager_t* m, const std::vector<dd_edge_t>& outputs, const Operands& o);
