// The commands gkx and gcx: extraction of common kernels and common cubes
// over the whole network.
#include <cstdio>
#include <cstdlib>

#include "command/command.h"
#include "extract/extract_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Goes to quorerr and returns 1, which the command hands back as its own result; a completed run
// returns 0.
int gkx_usage() {
    fprintf(quorerr, "usage: gkx [-1abcdfo] [-t thresh]\n");
    fprintf(quorerr, "    -1\t\tone pass over network\n");
    fprintf(quorerr, "    -a\t\tuse all kernels (rather than level 0)\n");
    fprintf(quorerr, "    -b\t\tuse best subkernel (rather than pingpong)\n");
    fprintf(quorerr, "    -c\t\tuse complement during division\n");
    fprintf(quorerr, "    -d\t\tenables debug\n");
    fprintf(quorerr, "    -f\t\tuse factored literals for value\n");
    fprintf(quorerr, "    -o\t\tallow overlapping factors\n");
    fprintf(quorerr, "    -t n\tset threshold value for extraction\n");
    return 1;
}

int gcx_usage() {
    fprintf(quorerr, "usage: gcx [-bcdf] [-t thresh]\n");
    fprintf(quorerr, "    -b\t\tuses best subcube (rather than pingpong)\n");
    fprintf(quorerr, "    -c\t\tuses complement during division\n");
    fprintf(quorerr, "    -d\t\tenables debug\n");
    fprintf(quorerr, "    -f\t\tuses factored literals for value\n");
    fprintf(quorerr, "    -t thres\tset threshold value for extraction\n");
    return 1;
}

// The nodes whose cubes take part in extraction.
bool is_sum_of_products(node_t* node) {
    // Nodes with any other function are skipped by both commands, so they add no rows to a matrix.
    node_function_t function = node_function(node);
    return function == FUNC_AND || function == FUNC_OR || function == FUNC_COMPLEX;
}

// Parsing stops at the first character that is not a digit: "12x" gives 12, and text with no
// leading number gives 0 with no error.
int decimal(const char* text) { return (int)strtol(text, nullptr, 10); }

// One pass of kernel extraction over the network; the value extracted.
int kernel_extract_pass(network_t* network, int threshold, int choice, int all, int overlap) {
    /* the kernels of every node in one kernel-cube matrix */
    ex_setup_globals(network, overlap);
    // Opens the shared kernel store that the loop below fills node by node; it has to stay open
    // until the extraction has run.
    kernel_extract_init();
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (!is_sum_of_products(node))
            continue;
        // A fresh matrix per node keeps kernel_extract to the cubes of one node; the index passed
        // with it ties the kernels back to that node. The value cells hang off the elements of M,
        // so they are released before the matrix itself.
        sm_matrix_t* M = sm_allocate();
        ex_node_to_sm(node, M);
        kernel_extract(M, nodeindex_indexof(global_node_index, node), all);
        free_value_cells(M);
        sm_free_space(M);
    }

    /* common sub-kernels out of it */
    int value = overlap ? overlapping_kernel_extract(threshold, choice)
                        : sparse_kernel_extract(threshold, choice);
    kernel_extract_free();
    // Takes the same overlap flag as ex_setup_globals, so that set-up and release match.
    ex_free_globals(overlap);
    return value;
}

// Options are parsed in full before the network is touched, so a usage error leaves it unchanged.
// -b and -f write the same variable and the later one wins: "-b -f" ends with CHOOSE_BEST_FACTOR.
int com_gkx(network_t** network, int argc, char** argv) {
    /* options */
    use_complement = 0;
    // This and use_complement are globals that outlive the command; without the reset, a -c or -d
    // from an earlier run would still hold.
    kernel_extract_debug = 0;
    int one_pass = 0, all = 0, choice = CHOOSE_PING_PONG, overlap = 0, threshold = 0;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "1abcdfot:v:")) != -1;) {
        switch (option) {
        case '1':
            one_pass = 1;
            break;
        case 'a':
            all = 1;
            break;
        case 'b':
            choice = CHOOSE_BEST_SOP;
            break;
        case 'c':
            use_complement = 1;
            break;
        case 'd':
            kernel_extract_debug = 1;
            break;
        case 'f':
            choice = CHOOSE_BEST_FACTOR;
            break;
        case 'o':
            overlap = 1;
            break;
        case 't':
            threshold = decimal(util_optarg);
            break;
        case 'v':
            kernel_extract_debug = decimal(util_optarg);
            break;
        default:
            return gkx_usage();
        }
    }
    if (util_optind != argc)
        return gkx_usage();

    /* passes while one extracts something, or just one */
    int value;
    // Each pass rebuilds its matrices from the network as the previous pass left it, so new nodes
    // can be divided in turn. The loop ends at the first pass whose value is zero or less, or
    // after one pass with -1.
    do {
        value = kernel_extract_pass(*network, threshold, choice, all, overlap);
    } while (value > 0 && !one_pass);
    return 0;
}

// Unlike gkx, puts the cubes of all nodes into one matrix, so a cube shared by several nodes
// appears as columns common to their rows.
int com_gcx(network_t** network, int argc, char** argv) {
    /* options */
    use_complement = 0;
    cube_extract_debug = 0;
    int choice = CHOOSE_PING_PONG, threshold = 0;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "bcdft:v:")) != -1;) {
        switch (option) {
        case 'b':
            choice = CHOOSE_BEST_SOP;
            break;
        case 'c':
            use_complement = 1;
            break;
        case 'd':
            cube_extract_debug = 1;
            break;
        case 'f':
            choice = CHOOSE_BEST_FACTOR;
            break;
        case 't':
            threshold = decimal(util_optarg);
            break;
        case 'v':
            cube_extract_debug = decimal(util_optarg);
            break;
        default:
            return gcx_usage();
        }
    }
    if (util_optind != argc)
        return gcx_usage();

    /* one matrix of every node's cubes, one pass */
    ex_setup_globals(*network, 0);
    sm_matrix_t* M = sm_allocate();
    lsGen_t* gen;
    node_t* node;
    foreach_node(*network, gen, node) {
        if (is_sum_of_products(node))
            ex_node_to_sm(node, M);
    }
    sparse_cube_extract(M, threshold, choice);
    // The cells must go while M still leads to them, and M before the globals it was built under.
    free_value_cells(M);
    sm_free_space(M);
    ex_free_globals(0);
    return 0;
}

} // namespace

// The handlers have internal linkage, so code elsewhere reaches them through the pointers
// registered here.
void extract_register_network_commands() {
    com_add_command("gkx", com_gkx, 1);
    com_add_command("gcx", com_gcx, 1);
}
