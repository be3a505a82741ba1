// Depth-first orders of a retiming graph over its counting edges, with the
// stop on a cycle that carries no register. The walk keeps its own stack,
// so that the depth of a pipeline is bounded by memory alone.
#include <unordered_map>
#include <vector>

#include "retime/retime_internal.h"
#include "util/util.h"

namespace {

constexpr const char* DFS_FILE = "retime/re_util";
// Vertices deeper than this are recorded without being expanded.
constexpr long long DFS_DEPTH_LIMIT = 1LL << 30;
// The number of a vertex whose edges are all done.
constexpr long long DFS_FINISHED = -1;

struct dfs_frame {
    re_node_t* vertex;
    int next_edge;
    long long weight; // registers on the path from the start vertex
};

struct dfs_direction {
    bool towards_inputs; // follow fanin edges to their sources
    int fatal_line;
    const char* fatal_message;
};

// The vertices reached from the start vertices, each appended once all of
// its edges in the walking direction are done.
array_t* dfs_order(array_t* starts, int vertex_count, const dfs_direction& direction) {
    array_t* order = array_make(re_node_t*, vertex_count);
    std::unordered_map<re_node_t*, long long> numbers;
    std::vector<dfs_frame> stack;

    for (int s = 0; s < array_length(starts); s++) {
        re_node_t* start = array_item(re_node_t*, starts, s);
        if (numbers.count(start))
            continue;
        numbers[start] = 0;
        stack.push_back({start, 0, 0});
        while (!stack.empty()) {
            dfs_frame& frame = stack.back();
            array_t* edges = direction.towards_inputs ? frame.vertex->fanins : frame.vertex->fanouts;

            /* all edges done (or too deep): the vertex is finished */
            if (frame.next_edge >= array_length(edges) ||
                (long long)stack.size() > DFS_DEPTH_LIMIT) {
                numbers[frame.vertex] = DFS_FINISHED;
                array_store_last(re_node_t*, order, frame.vertex);
                stack.pop_back();
                continue;
            }

            /* the next counting edge */
            re_edge_t* edge = array_item(re_edge_t*, edges, frame.next_edge++);
            if (re_ignore_edge(edge))
                continue;
            re_node_t* next = direction.towards_inputs ? edge->from : edge->to;
            long long weight = frame.weight + edge->weight;
            auto found = numbers.find(next);
            if (found != numbers.end()) {
                if (found->second == weight)
                    fail(DFS_FILE, direction.fatal_line, direction.fatal_message);
                continue;
            }
            numbers[next] = weight;
            stack.push_back({next, 0, weight});
        }
    }
    return order;
}

} // namespace

array_t* re_graph_dfs(re_graph_t* graph) {
    dfs_direction direction{true, 262, "re_graph_dfs_recur: graph contains a zero weight cycle\n"};
    return dfs_order(graph->primary_outputs, array_length(graph->nodes), direction);
}

array_t* re_graph_dfs_from_input(re_graph_t* graph) {
    dfs_direction direction{false, 284, "re_graph_dfs_recur: graph contains a 0 weight cycle\n"};
    return dfs_order(graph->primary_inputs, array_length(graph->nodes), direction);
}
