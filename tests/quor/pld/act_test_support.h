// Helpers of the ACT tests: multiplexer DAGs built by hand over shared
// terminals, their vertices counted, and their functions evaluated.
#pragma once

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "pld/act_internal.h"
#include "pld/ite_internal.h"
#include "pld_test_support.h"

namespace act_test {

// Builds DAGs vertex by vertex; the DAG is released by whoever takes the
// root (my_free_act or a cost record).
struct ActBuilder {
    act_vertex_t* zero_ = nullptr;
    act_vertex_t* one_ = nullptr;

    // The shared terminals, made when first used.
    act_vertex_t* zero() { return zero_ ? zero_ : (zero_ = vertex(ACT_ZERO)); }
    act_vertex_t* one() { return one_ ? one_ : (one_ = vertex(ACT_ONE)); }

    static act_vertex_t* vertex(int value) {
        act_vertex_t* v = act_allocate_act_vertex(0);
        v->value = value;
        return v;
    }
    // name ? high : low
    act_vertex_t* mux(const char* name, act_vertex_t* low, act_vertex_t* high) {
        act_vertex_t* v = vertex(ACT_DECISION);
        v->name = (char*)name;
        v->low = low;
        v->high = high;
        return v;
    }
    act_vertex_t* literal(const char* name) { return mux(name, zero(), one()); }
};

// The number of distinct vertices reachable from the root.
inline int vertex_count(act_vertex_t* root) {
    st_table_t* seen = st_init_table(st_ptrcmp, st_ptrhash);
    delete_act(root, seen);
    int count = seen->num_entries;
    st_free_table(seen);
    return count;
}

// The value of a URP ACT when fanin i (the vertex index) has bit i of m.
inline int evaluate(act_vertex_t* v, int m) {
    while (v->value == ACT_DECISION)
        v = (m >> v->index) & 1 ? v->high : v->low;
    return v->value;
}

// The truth table of an ACT over n variables by index, minterm 0 first.
inline std::string act_table(act_vertex_t* root, int n) {
    std::string table;
    for (int m = 0; m < (1 << n); m++)
        table += evaluate(root, m) ? '1' : '0';
    return table;
}

// The value of a node's cover (constant, literal or cubes) when fanin
// `inputs[i]` has bit i of m.
inline int cover_value(node_t* node, const std::vector<node_t*>& inputs, int m) {
    for (int c = 0; c < node_num_cube(node); c++) {
        set_t cube = node_get_cube(node, c);
        bool holds = true;
        for (int j = 0; j < node_num_fanin(node) && holds; j++) {
            int literal = node_get_literal(cube, j);
            if (literal == 2)
                continue;
            int position = 0;
            while (inputs[position] != node_get_fanin(node, j))
                position++;
            holds = ((m >> position) & 1) == literal;
        }
        if (holds)
            return 1;
    }
    return 0;
}

// The value of an ITE DAG under the same assignment.
inline int ite_value(ite_vertex_t* v, const std::vector<node_t*>& inputs, int m) {
    switch (v->value) {
    case ITE_ZERO:
    case ITE_ONE:
        return v->value;
    case ITE_LITERAL: {
        int position = 0;
        while (inputs[position] != v->fanin)
            position++;
        return ((m >> position) & 1) == v->phase;
    }
    default:
        return ite_value(v->if_child, inputs, m) ? ite_value(v->then_child, inputs, m)
                                                 : ite_value(v->else_child, inputs, m);
    }
}

// A random network of wide nodes over earlier nodes and inputs.
inline std::string random_blif(unsigned seed, int nodes) {
    std::mt19937 random(seed);
    std::string text = ".model r\n.inputs";
    for (int i = 0; i < 8; i++)
        text += " x" + std::to_string(i);
    text += "\n.outputs";
    for (int k = 0; k < nodes; k++)
        text += " n" + std::to_string(k);
    text += "\n";
    for (int k = 0; k < nodes; k++) {
        int fanins = 2 + random() % 6;
        std::vector<std::string> names;
        while ((int)names.size() < fanins) {
            int pick = random() % (8 + k);
            std::string name = pick < 8 ? "x" + std::to_string(pick) : "n" + std::to_string(pick - 8);
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
        text += ".names";
        for (const std::string& name : names)
            text += " " + name;
        text += " n" + std::to_string(k) + "\n";
        for (int cubes = 1 + random() % 4; cubes > 0; cubes--) {
            for (int i = 0; i < fanins; i++)
                text += "01--"[random() % 4];
            text += " 1\n";
        }
    }
    return text + ".end\n";
}

} // namespace act_test
