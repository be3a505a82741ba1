// Nodes built from cubes written as text, for the benchmarks that generate
// their own nodes.
#pragma once

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "node/node.h"
#include "util/util.h"

// A new node over the fanins whose cover holds the cubes given as text, one
// character per fanin: '1' positive, '0' complemented, '-' absent.
template <typename Cubes> node_t* cube_node(const std::vector<node_t*>& fanins, const Cubes& cubes) {
    int nin = (int)fanins.size();
    set_family_t* F = sf_new((int)cubes.size(), 2 * nin);
    for (const std::string& text : cubes) {
        set_t cube = set_fill(sf_set(F, F->count++), 2 * nin);
        for (int i = 0; i < nin; i++)
            if (text[i] != '-')
                set_remove(cube, text[i] == '1' ? 2 * i : 2 * i + 1);
    }
    node_t** fanin = ALLOC(node_t*, nin);
    std::copy(fanins.begin(), fanins.end(), fanin);
    return node_create(F, fanin, nin);
}

// A node of `cubes` distinct random cubes over the fanins, each of
// nin / 2 + 1 literals in random phases: cubes of one size never contain one
// another, so the cover is minimal as it stands (kept in the minimiser's
// cube order).
inline node_t* random_node(std::mt19937& random, const std::vector<node_t*>& fanins, int cubes) {
    int nin = (int)fanins.size(), size = nin / 2 + 1;
    std::set<std::string> drawn;
    while ((int)drawn.size() < cubes) {
        std::string cube(nin, '-');
        std::vector<int> order(nin);
        for (int i = 0; i < nin; i++)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), random);
        for (int k = 0; k < size; k++)
            cube[order[k]] = random() % 2 ? '1' : '0';
        drawn.insert(cube);
    }
    node_t* node = cube_node(fanins, drawn);
    node_scc(node);
    return node;
}
