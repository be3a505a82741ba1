// The command _run_maxflow: reads a graph file (a "Source:s Sink:t" line, a
// line of free text, then one "from to capacity" line per edge), computes
// its maximum flow and prints the cut edges. Every line is checked before it
// reaches the graph library, whose misuse would stop the process.
#include <cstdio>
#include <cstring>

#include "error/error.h"
#include "maxflow/maxflow_internal.h"
#include "quor.h"

namespace {

// Lines are read in pieces of this many bytes; names cannot be longer.
constexpr int line_size = 200;

// The error text for the edge line's problem, or null when the edge may be
// added.
const char* edge_problem(const char* from, const char* to, int capacity) {
    if (capacity < 0)
        return "Negative capacity assigned\n";
    if (strcmp(from, to) == 0)
        return "Self-Loop is not allowed\n";
    return nullptr;
}

void add_node_if_new(mf_graph_t* graph, const char* name) {
    if (!mf_get_node(graph, name))
        mf_read_node(graph, name, MF_ORDINARY);
}

// Reads the graph of the file into `graph`; 0 with the problem in the error
// buffer when a line is improper.
int read_graph(FILE* file, mf_graph_t* graph) {
    char line[line_size];
    char from[line_size], to[line_size];
    int capacity;
    int line_number = 0;
    while (fgets(line, line_size, file)) {
        if (line[0] == '\n' || line[0] == '\0')
            continue;
        line_number++;
        if (line_number == 1) {
            /* the terminals */
            if (sscanf(line, "Source:%199s Sink:%199s", from, to) != 2) {
                error_append("Improper Input format\n");
                return 0;
            }
            if (strcmp(from, to) == 0) {
                error_append("Node defined twice\n");
                return 0;
            }
            mf_read_node(graph, from, MF_SOURCE);
            mf_read_node(graph, to, MF_SINK);
        } else if (line_number > 2) {
            /* an edge */
            if (sscanf(line, "%199s %199s %d", from, to, &capacity) != 3) {
                error_append("Improper input format\n");
                return 0;
            }
            const char* problem = edge_problem(from, to, capacity);
            if (problem) {
                error_append(problem);
                return 0;
            }
            add_node_if_new(graph, from);
            add_node_if_new(graph, to);
            mf_read_edge(graph, from, to, capacity);
        }
    }
    if (line_number == 0) {
        /* no terminals at all */
        error_append("Improper Input format\n");
        return 0;
    }
    return 1;
}

} // namespace

namespace maxflow_internal {

int com__run_maxflow(network_t** network, int argc, char** argv) {
    if (argc < 2) {
        fprintf(quorout, "Usage: _run_maxflow input_file \n");
        return 1;
    }
    FILE* file = fopen(argv[1], "r");
    if (!file)
        return 1;

    /* the graph, or the reason there is none */
    error_init();
    mf_graph_t* graph = mf_alloc_graph();
    if (!read_graph(file, graph)) {
        fprintf(quorout, "%s\n", error_string());
        fclose(file);
        mf_free_graph(graph);
        return 1;
    }

    /* its cut */
    maxflow(graph, 0);
    fprintf(quorout, "Following maxflow/mincut found:\n");
    print_cutset_table(graph);

    fclose(file);
    mf_free_graph(graph);
    return 0;
}

} // namespace maxflow_internal
