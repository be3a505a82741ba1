// Arithmetic networks built gate by gate for the benchmarks: ripple-carry
// and carry-lookahead adders, array and carry-save multipliers, over the
// operand inputs a0 .. a(n-1), b0 .. b(n-1).
#pragma once

#include <string>
#include <vector>

#include "network/network.h"
#include "node/node.h"
#include "util/util.h"

namespace arith_networks {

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
        /* the two ANDs built one after the other, c half first: the order
           of the OR's fanins, and so the mappers' visit order, follows it */
        node_t* carried = and2(c, half);
        node_t* generated = and2(a, b);
        *carry = or2(generated, carried);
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

// Carries by lookahead inside blocks of four bits, rippling from block to
// block: c(i+1) = g(i) + p(i) g(i-1) + ... + p(i) .. p(k) c(k).
inline network_t* lookahead_adder(int n) {
    builder_t b;
    std::vector<node_t*> x, y;
    operands(b, n, x, y);
    std::vector<node_t*> g, p;
    for (int i = 0; i < n; i++) {
        g.push_back(b.and2(x[i], y[i]));
        p.push_back(b.xor2(x[i], y[i]));
    }
    node_t* block_carry = b.zero();
    std::vector<node_t*> carry(n + 1);
    for (int k = 0; k < n; k += 4) {
        carry[k] = block_carry;
        for (int i = k; i < n && i < k + 4; i++) {
            /* c(i+1) as a sum of products over the block so far */
            node_t* term = block_carry;
            for (int j = k; j <= i; j++)
                term = b.and2(term, p[j]);
            node_t* sum = term;
            for (int j = k; j <= i; j++) {
                node_t* product = g[j];
                for (int m = j + 1; m <= i; m++)
                    product = b.and2(product, p[m]);
                sum = b.or2(sum, product);
            }
            carry[i + 1] = sum;
        }
        block_carry = carry[n < k + 4 ? n : k + 4];
    }
    for (int i = 0; i < n; i++)
        b.output(b.xor2(p[i], carry[i]), "s" + std::to_string(i));
    b.output(carry[n], "cout");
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

// Partial products compressed column by column with full adders until two
// rows are left, then one ripple adder.
inline network_t* carry_save_multiplier(int n) {
    builder_t b;
    std::vector<node_t*> x, y;
    operands(b, n, x, y);
    std::vector<std::vector<node_t*>> columns(2 * n + 1);
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++)
            columns[i + j].push_back(b.and2(x[i], y[j]));
    for (int k = 0; k < 2 * n; k++)
        while (columns[k].size() > 2) {
            node_t* c3 = columns[k].back();
            columns[k].pop_back();
            node_t* c2 = columns[k].back();
            columns[k].pop_back();
            node_t* c1 = columns[k].back();
            columns[k].pop_back();
            node_t *sum, *carry;
            b.full_adder(c1, c2, c3, &sum, &carry);
            columns[k].insert(columns[k].begin(), sum);
            columns[k + 1].push_back(carry);
        }
    node_t* carry = b.zero();
    for (int k = 0; k < 2 * n; k++) {
        while (columns[k].size() < 2)
            columns[k].push_back(b.zero());
        node_t* sum;
        b.full_adder(columns[k][0], columns[k][1], carry, &sum, &carry);
        b.output(sum, "m" + std::to_string(k));
    }
    return b.network;
}

} // namespace arith_networks
