// The commands read_astg and write_astg: a graph read from a .g file (or
// standard input) and installed, and the current graph written.
#include <cstdio>

#include "astg/astg_internal.h"
#include "command/command.h"
#include "util/util.h"

// Moves graphs between .g text and the current network. Reading opens the named file or takes
// standard input, parses it and installs the graph only if parsing gave one. Writing sends the
// current graph to a file or to standard output, in compact form unless -p is given.
int com_astg_read(network_t** network, int argc, char** argv) {
    static const char* const usage[] = {
        "usage: %s [<stg_file>]", "    Reads from stdin if no file name is specified.", nullptr};
    util_getopt_reset();
    if (util_getopt(argc, argv, "") != -1 || argc - util_optind > 1) {
        astg_usage(usage, argv[0]);
        return 1;
    }

    /* the file, or standard input */
    const char* name = "<stdin>";
    FILE* file = stdin;
    if (util_optind < argc) {
        name = argv[util_optind];
        file = com_open_file(name, "r", nullptr, 0);
        if (!file) {
            printf("Failed to open input file '%s'\n", name);
            return 1;
        }
    }

    astg_graph_t* graph = astg_read(file, name);
    // The file is closed before the graph is tested, so a failed parse releases it too. Standard
    // input stays open for whatever reads it next.
    if (file != stdin)
        fclose(file);
    if (!graph)
        return 1;
    astg_set_current(network, graph, 1);
    return 0;
}

int com_astg_write(network_t** network, int argc, char** argv) {
    static const char* const usage[] = {"usage: %s [-p] [<outfile>]",
                                        "    -p  print all places even with 1 in edge and out edge",
                                        nullptr};
    int compact = 1;
    util_getopt_reset();
    for (int c; (c = util_getopt(argc, argv, "p")) != -1;) {
        if (c != 'p') {
            astg_usage(usage, argv[0]);
            return 1;
        }
        // Clearing compact asks for every place to be written, even one with a single edge in and
        // out.
        compact = 0;
    }
    astg_graph_t* graph = astg_current(*network);
    if (!graph || argc - util_optind > 1) {
        astg_usage(usage, argv[0]);
        return 1;
    }

    if (util_optind == argc) {
        astg_write(graph, compact, stdout);
        return 0;
    }
    FILE* file = com_open_file(argv[util_optind], "w", nullptr, 1);
    if (!file)
        return 1;
    astg_write(graph, compact, file);
    // The open call may hand back stdout, which must stay open for later output.
    if (file != stdout)
        fclose(file);
    return 0;
}
