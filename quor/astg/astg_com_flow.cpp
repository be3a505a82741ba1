// The command _astg_flow: the token flow of the current graph, its state
// graph written as BLIF into a file (or a private temporary file) and read
// back as the current network, which keeps the graph.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "astg/astg_internal.h"
#include "command/command.h"
#include "error/error.h"
#include "io/io.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The file the circuit goes to; a temporary file is removed with it.
struct flow_output {
    FILE* file = nullptr;
    char* temporary = nullptr; // the name of a file of our own, or null
    ~flow_output() {
        if (file && file != stdout)
            fclose(file);
        if (temporary) {
            unlink(temporary);
            FREE(temporary);
        }
    }
};

const char* const flow_usage[] = {"usage: %s [-x] [-l <latch-type>] [-o <outfile>] [-q]",
                                  "    -x   bypass one-token SM check before flow",
                                  "    -l   use specified latch type, default=as",
                                  "    -o   save BLIF description in <outfile>, use '-' for stdout",
                                  "    -q   turn off verbose option of flow",
                                  nullptr};

// The one-token check, or for a graph that is not free choice its own
// marking; 0 when the flow cannot run.
int ready_to_flow(astg_graph_t* graph, int check_one_token) {
    if (!astg_is_free_choice_net(graph)) {
        printf("Note: %s is not a free-choice net.\n", graph->name);
        if (graph->has_marking)
            return 1;
        printf("  You must specify an initial marking first.\n");
        return 0;
    }
    return !check_one_token || astg_one_sm_token(graph);
}

// Reads the circuit back as the current network and moves the graph onto
// it; 1 after a read error.
int read_back(network_t** network, astg_graph_t* graph, FILE* file) {
    rewind(file);
    (*network)->astg = nullptr;
    network_free(*network);
    *network = nullptr;
    error_init();
    read_register_filename("astg_flow");
    int result = 0;
    if (read_blif(file, network) == 0) {
        fprintf(quorerr, "%s", error_string());
        result = 1;
    }
    if (*network) {
        astg_set_current(network, graph, 0);
    } else {
        *network = network_alloc();
        (*network)->astg = graph;
    }
    return result;
}

} // namespace

int com_astg_flow(network_t** network, int argc, char** argv) {
    const char* latch_type = "as";
    const char* output_name = nullptr;
    int verbose = 1, check_one_token = 1;
    util_getopt_reset();
    for (int c; (c = util_getopt(argc, argv, "xo:l:q")) != -1;) {
        if (c == 'x')
            check_one_token = 0;
        else if (c == 'l')
            latch_type = util_optarg;
        else if (c == 'o')
            output_name = util_optarg;
        else if (c == 'q')
            verbose = 0;
        else {
            astg_usage(flow_usage, argv[0]);
            return 1;
        }
    }
    astg_graph_t* graph = astg_current(*network);
    if (!graph || util_optind != argc) {
        astg_usage(flow_usage, argv[0]);
        return 1;
    }

    /* the output file: the one named, or a private temporary one */
    flow_output output;
    if (!output_name) {
        output.temporary = util_tempnam(nullptr, "astg");
        output.file = fopen(output.temporary, "w+");
        if (!output.file) {
            perror(output.temporary);
            return 1;
        }
    } else if (std::string(output_name) == "-") {
        output.file = stdout;
    } else if (!(output.file = com_open_file(output_name, "w+", nullptr, 0))) {
        return 1;
    }

    /* the flow; its problems are reported and end the command quietly */
    if (!ready_to_flow(graph, check_one_token))
        return 1;
    if (astg_token_flow(graph, verbose) != 0)
        return 0;
    astg_to_blif(output.file, graph, latch_type);
    if (output_name)
        return 0;
    return read_back(network, graph, output.file);
}
