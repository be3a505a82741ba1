// Handles from and to truth tables, arrays of handles, and captured
// output, for the tests of the BDD interface.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "../bdd/bdd_oracles.h"
#include "../stream_text.h"
#include "cuPort/cuPort.h"

inline bdd_node_t* node_of(dd_edge_t e) { return (bdd_node_t*)(uintptr_t)e; }
inline dd_edge_t edge_of(const bdd_t* f) { return (dd_edge_t)(uintptr_t)f->node; }
inline dd_edge_t edge_of(bdd_node_t* node) { return (dd_edge_t)(uintptr_t)node; }

// A handle on the function of a truth table.
inline bdd_t* handle_of(bdd_manager_t* mgr, const TruthTable& t) {
    return bdd_construct_bdd_t(mgr, node_of(bdd_of(mgr, t)));
}
inline TruthTable table_of(const bdd_t* f, int n) { return tt_of(f->mgr, edge_of(f), n); }
inline TruthTable table_of(bdd_manager_t* mgr, bdd_node_t* node, int n) {
    return tt_of(mgr, edge_of(node), n);
}

// A manager of n variables made one by one, some placed below others.
inline bdd_manager_t* shuffled_manager(std::mt19937& rng, int n) {
    bdd_manager_t* mgr = bdd_start(0);
    for (int i = 0; i < n; i++) {
        bdd_t* var = i > 0 && rng() % 2 ? bdd_create_variable_after(mgr, (int)(rng() % i))
                                        : bdd_create_variable(mgr);
        bdd_free(var);
    }
    return mgr;
}

// An array of the handles given (not copied).
inline array_t* array_of(std::initializer_list<bdd_t*> handles) {
    array_t* a = array_make(bdd_t*, 0);
    for (bdd_t* f : handles)
        array_store_last(bdd_t*, a, f);
    return a;
}
// An array of new handles on the variables of the indices.
inline array_t* variables(bdd_manager_t* mgr, const std::vector<int>& indices) {
    array_t* a = array_make(bdd_t*, 0);
    for (int i : indices)
        array_store_last(bdd_t*, a, bdd_get_variable(mgr, (unsigned)i));
    return a;
}
// Frees the handles of an array and the array.
inline void free_handles(array_t* a) {
    for (int i = 0; i < array_length(a); i++)
        bdd_free(array_item(bdd_t*, a, i));
    array_free(a);
}
// The text that `write` puts on standard output.
template <typename Write> std::string stdout_of(Write write) {
    testing::internal::CaptureStdout();
    write();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}
template <typename Write> std::string stderr_of(Write write) {
    testing::internal::CaptureStderr();
    write();
    return testing::internal::GetCapturedStderr();
}
