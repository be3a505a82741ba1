// Gate-level circuits generated for the benchmarks that rewrite whole
// networks: ripple-carry adders, carry-lookahead adders and array
// multipliers, each gate an internal node.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cube_nodes.h"
#include "network/network.h"
#include "node/node.h"
#include "util/util.h"

// A new internal node over the fanins with the cubes given as text
// ('1', '0', '-' per fanin).
inline node_t* gate(network_t* network, const std::vector<node_t*>& fanins,
                    const std::vector<std::string>& cubes) {
    node_t* node = cube_node(fanins, cubes);
    network_add_node(network, node);
    return node;
}

inline node_t* input(network_t* network, const std::string& name) {
    node_t* node = node_alloc();
    node->name = util_strsav(name.c_str());
    network_add_primary_input(network, node);
    return node;
}

inline node_t* exclusive_or(network_t* network, node_t* a, node_t* b) {
    return gate(network, {a, b}, {"10", "01"});
}

inline node_t* and2(network_t* network, node_t* a, node_t* b) {
    return gate(network, {a, b}, {"11"});
}

// A full adder of gates: sum and carry.
inline void full_adder(network_t* network, node_t* a, node_t* b, node_t* c, node_t** sum,
                       node_t** carry) {
    node_t* p = exclusive_or(network, a, b);
    *sum = exclusive_or(network, p, c);
    node_t* g = and2(network, a, b);
    node_t* t = and2(network, p, c);
    *carry = gate(network, {g, t}, {"1-", "-1"});
}

inline network_t* ripple_adder(int bits) {
    network_t* network = network_alloc();
    node_t* carry = input(network, "cin");
    for (int i = 0; i < bits; i++) {
        node_t *a = input(network, "a" + std::to_string(i)),
               *b = input(network, "b" + std::to_string(i));
        node_t* sum;
        full_adder(network, a, b, carry, &sum, &carry);
        network_add_primary_output(network, sum);
    }
    network_add_primary_output(network, carry);
    return network;
}

// A carry-lookahead adder in the making: generate and propagate of every
// bit position, the carry into each, and the group generate and propagate
// of the blocks [lo, hi) made so far (blocks split by fours).
struct lookahead_t {
    network_t* network;
    std::vector<node_t*> g, p, carry;
    std::map<std::pair<int, int>, std::pair<node_t*, node_t*>> blocks;
};

// The carry out of the first `count` groups given their generate and
// propagate and the carry in: G[k] P[k+1] .. P[count-1] over k, and cin
// through every P.
inline node_t* group_carry(lookahead_t& la, const std::vector<node_t*>& G,
                           const std::vector<node_t*>& P, int count, node_t* cin) {
    std::vector<node_t*> fanins(G.begin(), G.begin() + count);
    fanins.insert(fanins.end(), P.begin(), P.begin() + count);
    fanins.push_back(cin);
    std::vector<std::string> cubes;
    for (int k = count - 1; k >= -1; k--) {
        std::string cube(2 * count + 1, '-');
        if (k >= 0)
            cube[k] = '1';
        else
            cube[2 * count] = '1';
        for (int j = k + 1; j < count; j++)
            cube[count + j] = '1';
        cubes.push_back(cube);
    }
    return gate(la.network, fanins, cubes);
}

// Generate and propagate of the block [lo, hi), made bottom-up once.
inline void block_gp(lookahead_t& la, int lo, int hi, node_t** G, node_t** P) {
    if (hi - lo == 1) {
        *G = la.g[lo];
        *P = la.p[lo];
        return;
    }
    auto made = la.blocks.find({lo, hi});
    if (made != la.blocks.end()) {
        *G = made->second.first;
        *P = made->second.second;
        return;
    }
    int step = (hi - lo + 3) / 4;
    std::vector<node_t*> Gs, Ps;
    for (int start = lo; start < hi; start += step) {
        node_t *g, *p;
        block_gp(la, start, std::min(start + step, hi), &g, &p);
        Gs.push_back(g);
        Ps.push_back(p);
    }
    int count = (int)Gs.size();
    std::vector<node_t*> fanins(Gs);
    fanins.insert(fanins.end(), Ps.begin(), Ps.end());
    std::vector<std::string> g_cubes;
    for (int k = count - 1; k >= 0; k--) {
        std::string cube(2 * count, '-');
        cube[k] = '1';
        for (int j = k + 1; j < count; j++)
            cube[count + j] = '1';
        g_cubes.push_back(cube);
    }
    *G = gate(la.network, fanins, g_cubes);
    *P = gate(la.network, Ps, {std::string(count, '1')});
    la.blocks[{lo, hi}] = {*G, *P};
}

// Carries into every position of [lo, hi) from the carry in, top-down
// through the tree of lookahead units.
inline void block_carries(lookahead_t& la, int lo, int hi, node_t* cin) {
    if (hi - lo == 1) {
        la.carry[lo] = cin;
        return;
    }
    int step = (hi - lo + 3) / 4;
    std::vector<node_t*> Gs, Ps;
    node_t* carry = cin;
    for (int start = lo; start < hi; start += step) {
        if (start > lo)
            carry = group_carry(la, Gs, Ps, (int)Gs.size(), cin);
        int end = std::min(start + step, hi);
        block_carries(la, start, end, carry);
        node_t *g, *p;
        block_gp(la, start, end, &g, &p);
        Gs.push_back(g);
        Ps.push_back(p);
    }
}

inline network_t* lookahead_adder(int bits) {
    lookahead_t la = {network_alloc(), {}, {}, std::vector<node_t*>(bits), {}};
    node_t* cin = input(la.network, "cin");
    for (int i = 0; i < bits; i++) {
        node_t *a = input(la.network, "a" + std::to_string(i)),
               *b = input(la.network, "b" + std::to_string(i));
        la.p.push_back(exclusive_or(la.network, a, b));
        la.g.push_back(and2(la.network, a, b));
    }
    block_carries(la, 0, bits, cin);
    for (int i = 0; i < bits; i++)
        network_add_primary_output(la.network, exclusive_or(la.network, la.p[i], la.carry[i]));
    node_t *G, *P;
    block_gp(la, 0, bits, &G, &P);
    network_add_primary_output(la.network, gate(la.network, {G, P, cin}, {"1--", "-11"}));
    return la.network;
}

inline network_t* array_multiplier(int bits) {
    network_t* network = network_alloc();
    std::vector<node_t*> a, b;
    for (int i = 0; i < bits; i++) {
        a.push_back(input(network, "a" + std::to_string(i)));
        b.push_back(input(network, "b" + std::to_string(i)));
    }
    /* rows of partial products added with ripple rows */
    std::vector<node_t*> sum;
    for (int j = 0; j < bits; j++)
        sum.push_back(and2(network, a[j], b[0]));
    network_add_primary_output(network, sum[0]);
    for (int i = 1; i < bits; i++) {
        std::vector<node_t*> next;
        node_t* carry = nullptr;
        for (int j = 0; j < bits; j++) {
            node_t* product = and2(network, a[j], b[i]);
            node_t* above = j + 1 < bits ? sum[j + 1] : nullptr;
            node_t* s;
            if (!above && !carry) {
                s = product;
            } else if (!above || !carry) {
                /* a half adder */
                node_t* other = above ? above : carry;
                s = exclusive_or(network, product, other);
                carry = and2(network, product, other);
            } else {
                full_adder(network, product, above, carry, &s, &carry);
            }
            next.push_back(s);
        }
        if (carry)
            next.push_back(carry);
        network_add_primary_output(network, next[0]);
        sum = next;
    }
    for (std::size_t j = 1; j < sum.size(); j++)
        network_add_primary_output(network, sum[j]);
    return network;
}

// Every minterm of k inputs as an output.
inline network_t* minterm_decoder(int k) {
    network_t* network = network_alloc();
    std::vector<node_t*> inputs;
    for (int i = 0; i < k; i++)
        inputs.push_back(input(network, "a" + std::to_string(i)));
    for (int m = 0; m < (1 << k); m++) {
        std::string cube;
        for (int i = 0; i < k; i++)
            cube += (m >> i) & 1 ? '1' : '0';
        network_add_primary_output(network, gate(network, inputs, {cube}));
    }
    return network;
}
