// Generated circuits of the test-generation benchmark: ripple-carry adders
// with a carry input, array multipliers, parity trees, equality comparators
// (whose faults random patterns hardly reach) and copies of a function with
// a redundant consensus term.
#pragma once

#include <string>
#include <vector>

#include "../arith_networks.h"

namespace atpg_circuits {

using arith_networks::builder_t;

inline network_t* named(network_t* network, const std::string& name) {
    network_set_name(network, name.c_str());
    return network;
}

// An n-bit ripple-carry adder of full adders (XOR, AND and OR gates).
inline network_t* ripple_adder(int n) {
    builder_t b;
    std::vector<node_t*> x, y;
    arith_networks::operands(b, n, x, y);
    node_t* carry = b.input("cin");
    for (int i = 0; i < n; i++) {
        node_t* sum;
        b.full_adder(x[i], y[i], carry, &sum, &carry);
        b.output(sum, "s" + std::to_string(i));
    }
    b.output(carry, "cout");
    return named(b.network, "adder" + std::to_string(n));
}

// An n x n array multiplier: row j of partial products a_i b_j added to
// the running sum with half adders where a position has only two bits and
// full adders elsewhere (no constant inputs).
inline network_t* array_multiplier(int n) {
    builder_t b;
    std::vector<node_t*> x, y;
    arith_networks::operands(b, n, x, y);
    std::vector<node_t*> acc(2 * n, nullptr);
    for (int i = 0; i < n; i++)
        acc[i] = b.and2(x[i], y[0]);
    for (int j = 1; j < n; j++) {
        node_t* carry = nullptr;
        for (int i = 0; i < n; i++) {
            node_t* bits[3] = {acc[i + j], b.and2(x[i], y[j]), carry};
            std::vector<node_t*> present;
            for (node_t* bit : bits)
                if (bit)
                    present.push_back(bit);
            if (present.size() == 3) {
                b.full_adder(present[0], present[1], present[2], &acc[i + j], &carry);
            } else if (present.size() == 2) {
                acc[i + j] = b.xor2(present[0], present[1]);
                carry = b.and2(present[0], present[1]);
            } else {
                acc[i + j] = present[0];
                carry = nullptr;
            }
        }
        acc[n + j] = carry;
    }
    for (int k = 0; k < 2 * n; k++)
        if (acc[k])
            b.output(acc[k], "m" + std::to_string(k));
    return named(b.network, "mult" + std::to_string(n) + "x" + std::to_string(n));
}

// A balanced tree of two-input XORs over n inputs.
inline network_t* parity_tree(int n) {
    builder_t b;
    std::vector<node_t*> level;
    for (int i = 0; i < n; i++)
        level.push_back(b.input("x" + std::to_string(i)));
    while (level.size() > 1) {
        std::vector<node_t*> next;
        for (std::size_t i = 0; i + 1 < level.size(); i += 2)
            next.push_back(b.xor2(level[i], level[i + 1]));
        if (level.size() % 2)
            next.push_back(level.back());
        level = next;
    }
    b.output(level[0], "p");
    return named(b.network, "parity" + std::to_string(n));
}

// eq = 1 exactly when a = b, bit by bit: an AND tree of XNORs.
inline network_t* equality_comparator(int n) {
    builder_t b;
    std::vector<node_t*> x, y;
    arith_networks::operands(b, n, x, y);
    std::vector<node_t*> level;
    for (int i = 0; i < n; i++)
        level.push_back(b.gate(node_xnor, x[i], y[i]));
    while (level.size() > 1) {
        std::vector<node_t*> next;
        for (std::size_t i = 0; i + 1 < level.size(); i += 2)
            next.push_back(b.and2(level[i], level[i + 1]));
        if (level.size() % 2)
            next.push_back(level.back());
        level = next;
    }
    b.output(level[0], "eq");
    return named(b.network, "equal" + std::to_string(n));
}

// k copies side by side of f = a b + a' c + b c (t1, t2, t3 and an OR);
// the consensus term t3 = b c is redundant.
inline network_t* consensus_copies(int k) {
    builder_t b;
    for (int i = 0; i < k; i++) {
        std::string s = std::to_string(i);
        node_t* a = b.input("a" + s);
        node_t* bb = b.input("b" + s);
        node_t* c = b.input("c" + s);
        node_t* t1 = b.and2(a, bb);
        node_t* na = node_literal(a, 0);
        node_t* lc = node_literal(c, 1);
        node_t* t2 = b.add(node_and(na, lc));
        node_free(na);
        node_free(lc);
        node_t* t3 = b.and2(bb, c);
        node_t* f = b.or2(b.or2(t1, t2), t3);
        b.output(f, "f" + s);
    }
    return named(b.network, "cons" + std::to_string(k));
}

struct circuit_t {
    std::string family;
    network_t* (*build)(int);
    int size;
};

// The built-in circuits, smallest first within each family.
inline std::vector<circuit_t> default_circuits() {
    std::vector<circuit_t> circuits;
    for (int n : {8, 16, 32, 64, 128, 256})
        circuits.push_back({"adder", ripple_adder, n});
    for (int n : {4, 6, 8, 10, 12})
        circuits.push_back({"multiplier", array_multiplier, n});
    for (int n : {16, 64, 256, 1024})
        circuits.push_back({"parity", parity_tree, n});
    for (int n : {8, 32, 128})
        circuits.push_back({"comparator", equality_comparator, n});
    for (int n : {1, 10, 100})
        circuits.push_back({"consensus", consensus_copies, n});
    return circuits;
}

} // namespace atpg_circuits
