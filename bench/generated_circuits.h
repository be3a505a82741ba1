// Circuits generated gate by gate for the benchmarks: a builder whose
// gates are nodes over their operands, ripple-carry adders and array
// multipliers over operand bits a0 .. a(n-1), b0 .. b(n-1).
#pragma once

#include <string>
#include <vector>

#include "network/network.h"
#include "node/node.h"
#include "util/util.h"

namespace generated_circuits {

// Networks built gate by gate; every gate is a node over its operands.
struct builder_t {
    network_t* network = network_alloc();

    node_t* input(const std::string& name) {
        node_t* node = node_alloc();
        node->name = util_strsav(name.c_str());
        network_add_primary_input(network, node);
        return node;
    }
    node_t* add(node_t* node) {
        network_add_node(network, node);
        return node;
    }
    node_t* gate(node_t* (*op)(node_t*, node_t*), node_t* x, node_t* y) {
        node_t* lx = node_literal(x, 1);
        node_t* ly = node_literal(y, 1);
        node_t* r = op(lx, ly);
        node_free(lx);
        node_free(ly);
        return add(r);
    }
    node_t* and2(node_t* x, node_t* y) { return gate(node_and, x, y); }
    node_t* or2(node_t* x, node_t* y) { return gate(node_or, x, y); }
    node_t* xor2(node_t* x, node_t* y) { return gate(node_xor, x, y); }
    node_t* zero() { return add(node_constant(0)); }
    // Sum and carry of a full adder.
    void full_adder(node_t* a, node_t* b, node_t* c, node_t** sum, node_t** carry) {
        node_t* half = xor2(a, b);
        *sum = xor2(half, c);
        *carry = or2(and2(a, b), and2(c, half));
    }
    void output(node_t* driver, const std::string& name) {
        node_t* po = network_add_primary_output(network, driver);
        network_change_node_name(network, po, util_strsav(name.c_str()));
    }
};

// Operand bits a0 .. a(n-1), then b0 .. b(n-1).
inline void operands(builder_t& b, int n, std::vector<node_t*>& x, std::vector<node_t*>& y) {
    for (int i = 0; i < n; i++)
        x.push_back(b.input("a" + std::to_string(i)));
    for (int i = 0; i < n; i++)
        y.push_back(b.input("b" + std::to_string(i)));
}

inline network_t* ripple_adder(int n) {
    builder_t b;
    std::vector<node_t*> x, y;
    operands(b, n, x, y);
    node_t* carry = b.zero();
    for (int i = 0; i < n; i++) {
        node_t* sum;
        b.full_adder(x[i], y[i], carry, &sum, &carry);
        b.output(sum, "s" + std::to_string(i));
    }
    b.output(carry, "cout");
    return b.network;
}

// Rows of partial products added one after another by ripple adders.
inline network_t* array_multiplier(int n) {
    builder_t b;
    std::vector<node_t*> x, y;
    operands(b, n, x, y);
    std::vector<node_t*> acc(2 * n, nullptr);
    for (int i = 0; i < 2 * n; i++)
        acc[i] = b.zero();
    for (int j = 0; j < n; j++) {
        node_t* carry = b.zero();
        for (int i = 0; i < n; i++) {
            node_t* sum;
            b.full_adder(acc[i + j], b.and2(x[i], y[j]), carry, &sum, &carry);
            acc[i + j] = sum;
        }
        for (int k = j + n; k < 2 * n; k++) {
            node_t* sum = b.xor2(acc[k], carry);
            carry = b.and2(acc[k], carry);
            acc[k] = sum;
        }
    }
    for (int k = 0; k < 2 * n; k++)
        b.output(acc[k], "m" + std::to_string(k));
    return b.network;
}

} // namespace generated_circuits
