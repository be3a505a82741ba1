// The commands print_kernel, _gdiv and _qdiv: kernels, sub-kernels and
// divisors of named nodes.
#include <cstdio>
#include <cstring>

#include "command/command.h"
#include "extract/extract_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Prints the kernels, sub-kernels or a single divisor of the nodes named on the command line. Each
// command turns its arguments into a node array, skips primary inputs and outputs, and passes the
// remaining nodes one by one to the extraction package. Kernels arrive through a callback that
// prints each pair as it is found, while a divisor is a plain return value, null when the node has
// none. Results go to quorout and usage text to quorerr.
bool is_terminal(node_t* node) { return node->type == NODE_PI || node->type == NODE_PO; }

int print_kernel_usage() {
    fprintf(quorerr, "usage: print_kernel [-as] n1 n2 ...\n");
    fprintf(quorerr, "    -a\t\tgenerate kernels of all levels\n");
    fprintf(quorerr, "    -s\t\tgenerate subkernels rather than kernels\n");
    return 1;
}

// "(co-kernel) * (kernel)"; every level is listed.
int print_one_kernel(node_t* kernel, node_t* co_kernel, void*) {
    fputc('(', quorout);
    node_print_rhs(quorout, co_kernel);
    fputs(") * (", quorout);
    node_print_rhs(quorout, kernel);
    fputs(")\n", quorout);
    // The callback owns both nodes, so they are freed here; the nonzero return then lets the
    // enumeration continue inside this kernel.
    node_free(kernel);
    node_free(co_kernel);
    return 1;
}

int com_print_kernel(network_t** network, int argc, char** argv) {
    /* options -a and -s */
    int all = 0, subkernels = 0;
    util_getopt_reset();
    // After the loop util_optind is the position of the first node name. The lookup below starts
    // one slot earlier, and that slot takes the place of the command name: print_kernel -a n1
    // passes two arguments, -a and n1.
    for (int option; (option = util_getopt(argc, argv, "as")) != -1;) {
        if (option == 'a')
            all = 1;
        else if (option == 's')
            subkernels = 1;
        else
            return print_kernel_usage();
    }

    /* the kernels or sub-kernels of each node named */
    array_t* nodes = com_get_nodes(*network, argc - util_optind + 1, argv + util_optind - 1);
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        if (is_terminal(node))
            continue;
        if (subkernels) {
            fprintf(quorout, "Subkernels of %s\n", node_name(node));
            ex_subkernel_gen(node, print_one_kernel, all, nullptr);
        } else {
            fprintf(quorout, "Kernels of %s\n", node_name(node));
            ex_kernel_gen(node, print_one_kernel, nullptr);
        }
    }
    array_free(nodes);
    return 0;
}

// _gdiv: the best level-0 sub-kernel by literal savings; _qdiv: the quick
// divisor.
int com_divisor(network_t** network, int argc, char** argv) {
    array_t* nodes = com_get_nodes(*network, argc, argv);
    if (array_length(nodes) == 0) {
        array_free(nodes);
        fprintf(quorerr, "usage: %s n1 n2 ...\n", argv[0]);
        return 1;
    }

    // Both divisor commands share this handler, so argv[0] selects the search. The name registered
    // below must match this string, since any other name takes the quick path.
    bool good = strcmp(argv[0], "_gdiv") == 0;
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        if (is_terminal(node))
            continue;
        fprintf(quorout,
                good ? "good divisor of %s is: " : "quick divisor of %s is: ", node_name(node));
        node_t* divisor =
            good ? ex_find_divisor(node, 0, CHOOSE_BEST_SOP) : ex_find_divisor_quick(node);
        if (divisor) {
            node_print_rhs(quorout, divisor);
            fputc('\n', quorout);
            node_free(divisor);
        } else {
            fputs(" (no multiple-cube divisors)\n", quorout);
        }
    }
    array_free(nodes);
    return 0;
}

} // namespace

void extract_register_kernel_commands() {
    com_add_command("print_kernel", com_print_kernel, 1);
    com_add_command("_gdiv", com_divisor, 0);
    com_add_command("_qdiv", com_divisor, 0);
}
