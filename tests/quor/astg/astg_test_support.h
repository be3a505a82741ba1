// Helpers of the signal transition graph tests: graphs built from arc
// lists, vertices named in the file's way, and standard output caught.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "astg/astg.h"
#include "quor.h"

namespace astg_test {

// The transition named like "a+", "b-/2", "c~" or a dummy "t1" (signal
// name before any "/"), created when missing; null when the signal does
// not fit.
inline astg_vertex_t* trans(astg_graph_t* g, const std::string& name) {
    std::string base = name, copy_text;
    size_t slash = name.find('/');
    if (slash != std::string::npos) {
        base = name.substr(0, slash);
        copy_text = name.substr(slash + 1);
    }
    int copy = copy_text.empty() ? 0 : std::stoi(copy_text);
    int type = ASTG_DUMMY_X;
    static const std::string suffixes = "+-~*";
    if (!base.empty() && suffixes.find(base.back()) != std::string::npos) {
        type = 1 + (int)suffixes.find(base.back());
        base.pop_back();
    }
    return astg_find_trans(g, base.c_str(), type, copy, 1);
}

// A vertex named in the file's way: a signal transition when the text ends
// in a sign, has a copy number or names a signal, else a place.
inline astg_vertex_t* vertex(astg_graph_t* g, const std::string& name) {
    std::string base = name.substr(0, name.find('/'));
    bool is_trans = name.find('/') != std::string::npos ||
                    std::string("+-~*").find(name.back()) != std::string::npos ||
                    astg_find_named_signal(g, base.c_str());
    return is_trans ? trans(g, name) : astg_find_place(g, name.c_str(), 1);
}

// A graph with the signals (name, type) in order and an arc for every
// (tail, head) pair; two transitions are joined through a new unnamed place.
inline astg_graph_t* graph_of(const char* name,
                              const std::vector<std::pair<std::string, int>>& signals,
                              const std::vector<std::pair<std::string, std::string>>& arcs) {
    astg_graph_t* g = astg_new(name);
    for (const auto& [signal, type] : signals)
        astg_find_signal(g, signal.c_str(), type, 1);
    for (const auto& [tail_name, head_name] : arcs) {
        astg_vertex_t* tail = vertex(g, tail_name);
        astg_vertex_t* head = vertex(g, head_name);
        if (tail->kind == ASTG_TRANS && head->kind == ASTG_TRANS) {
            astg_vertex_t* place = astg_new_place(g, nullptr, 0);
            astg_new_edge(tail, place);
            astg_new_edge(place, head);
        } else {
            astg_new_edge(tail, head);
        }
    }
    return g;
}

// The handshake r+ a+ r- a- of input r and output a, implied places only.
inline astg_graph_t* handshake() {
    return graph_of("hs", {{"r", ASTG_INPUT_SIG}, {"a", ASTG_OUTPUT_SIG}},
                    {{"r+", "a+"}, {"a+", "r-"}, {"r-", "a-"}, {"a-", "r+"}});
}

// The graph read from a .g text (null after an error), named "t.g".
inline astg_graph_t* graph_from_text(const std::string& text) {
    FILE* file = fmemopen((void*)text.data(), text.size(), "r");
    astg_graph_t* graph = astg_read(file, "t.g");
    fclose(file);
    return graph;
}

// What `run` prints on standard output.
inline std::string stdout_of(const std::function<void()>& run) {
    fflush(stdout);
    testing::internal::CaptureStdout();
    run();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// What the run writes on quorerr.
inline std::string quorerr_of(const std::function<void()>& run) {
    FILE* saved = quorerr;
    quorerr = stderr;
    fflush(stderr);
    testing::internal::CaptureStderr();
    run();
    fflush(stderr);
    quorerr = saved;
    return testing::internal::GetCapturedStderr();
}

// The names of the vertices in list order, blank-separated.
inline std::string vertex_names(astg_graph_t* g) {
    std::string names;
    for (astg_vertex_t* v = g->first_vertex; v; v = v->next)
        names += std::string(names.empty() ? "" : " ") + astg_v_name(v);
    return names;
}

// The heads of a vertex's outgoing arcs in list order.
inline std::string out_names(astg_vertex_t* v) {
    std::string names;
    for (astg_edge_t* e = v->out_arcs; e; e = e->next_out)
        names += std::string(names.empty() ? "" : " ") + astg_v_name(e->head);
    return names;
}

} // namespace astg_test
