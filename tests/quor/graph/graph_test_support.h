// Helpers of the graph tests: graphs built from edge tables with the vertex
// numbers as user data, numbers read back from lists, and capture of what
// a call writes on standard output and standard error.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "../exact_text.h"
#include "graph/graph.h"

namespace graph_test {

typedef std::vector<std::pair<int, int>> edge_table_t;

inline gGeneric word(int number) {
    return reinterpret_cast<gGeneric>(static_cast<intptr_t>(number));
}
inline int number(gGeneric word) { return static_cast<int>(reinterpret_cast<intptr_t>(word)); }

// A graph of `count` vertices numbered 0 .. count-1 in list order (their
// user data) and the edges of the table in its order, edge k holding
// 100 + k; `vertices` receives the vertices by number when given.
inline graph_t* graph_of(int count, const edge_table_t& edges,
                         std::vector<vertex_t*>* vertices = nullptr) {
    graph_t* graph = g_alloc();
    std::vector<vertex_t*> by_number;
    for (int i = 0; i < count; i++) {
        by_number.push_back(g_add_vertex(graph));
        by_number.back()->user_data = word(i);
    }
    for (std::size_t k = 0; k < edges.size(); k++) {
        edge_t* edge = g_add_edge(by_number[edges[k].first], by_number[edges[k].second]);
        edge->user_data = word(100 + static_cast<int>(k));
    }
    if (vertices)
        *vertices = by_number;
    return graph;
}

// The numbers of a list of vertices.
inline std::vector<int> vertex_numbers(lsList_t* vertices) {
    std::vector<int> numbers;
    for (lsHandle_t* item = vertices->first; item; item = item->next)
        numbers.push_back(number(static_cast<vertex_t*>(item->data)->user_data));
    return numbers;
}

// The source and destination numbers of a list of edges.
inline edge_table_t edge_ends(lsList_t* edges) {
    edge_table_t ends;
    for (lsHandle_t* item = edges->first; item; item = item->next) {
        edge_t* edge = static_cast<edge_t*>(item->data);
        ends.push_back({number(edge->source->user_data), number(edge->dest->user_data)});
    }
    return ends;
}

// The numbers of an array of vertices.
inline std::vector<int> array_numbers(array_t* vertices) {
    std::vector<int> numbers;
    for (int i = 0; i < array_length(vertices); i++)
        numbers.push_back(number(array_item(vertex_t*, vertices, i)->user_data));
    return numbers;
}

struct output_t {
    std::string out;
    std::string err;
};

// Runs `call` with standard output and standard error sent to files and
// returns what it wrote on each.
template <typename Call> output_t capture(Call call) {
    std::string out_path = quor_test::new_output_file();
    std::string err_path = quor_test::new_output_file();
    fflush(stdout);
    fflush(stderr);
    int saved_out = dup(1);
    int saved_err = dup(2);
    FILE* out = fopen(out_path.c_str(), "w");
    FILE* err = fopen(err_path.c_str(), "w");
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    call();
    fflush(stdout);
    fflush(stderr);
    dup2(saved_out, 1);
    dup2(saved_err, 2);
    close(saved_out);
    close(saved_err);
    fclose(out);
    fclose(err);
    output_t output{quor_test::file_text(out_path), quor_test::file_text(err_path)};
    remove(out_path.c_str());
    remove(err_path.c_str());
    return output;
}

} // namespace graph_test
