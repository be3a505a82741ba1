// Commands of the node package: node operations on named nodes, for testing
// and small edits.
#include <cstdio>
#include <cstring>

#include "array/array.h"
#include "command/command.h"
#include "node/node_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The nodes named by the words from util_optind on.
array_t* nodes_after_options(network_t* network, int argc, char** argv) {
    // com_get_nodes expects a command name in the first slot, as the callers that pass a whole
    // argv show, so the slice starts one word early. For "wd -c a b", argc is 4 and util_optind 2:
    // three words go on, with "-c" standing where the name would be.
    return com_get_nodes(network, argc - util_optind + 1, argv + util_optind - 1);
}

int wd_usage() {
    fprintf(quorerr, "usage: wd [-c] n1 n2 -- re-express n1 using n2\n");
    fprintf(quorerr, "    -c\t\talso use the complement of n2\n");
    return 1;
}

// Options are read first because nodes_after_options depends on where util_getopt left
// util_optind. The order of operands matters: the first node is rewritten, the second is only the
// divisor.
int com_wd(network_t** network, int argc, char** argv) {
    /* option -c: the complement as well */
    int use_complement = 0;
    // The scanning position is global and outlives a command, so each scan has to start afresh.
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "c")) != -1;) {
        if (option != 'c')
            return wd_usage();
        use_complement = 1;
    }

    array_t* nodes = nodes_after_options(*network, argc, argv);
    // Counts the nodes found rather than the words typed; the array is released on this path too.
    if (array_length(nodes) != 2) {
        array_free(nodes);
        return wd_usage();
    }
    node_substitute(array_item(node_t*, nodes, 0), array_item(node_t*, nodes, 1), use_complement);
    array_free(nodes);
    return 0;
}

// Applies an operation to every node named; the usage when no word names a
// node.
int on_each_node(network_t* network, int argc, char** argv, const char* usage,
                 void (*operation)(node_t*)) {
    // With no operand the lookup is skipped and the usage follows. com_sim, by contrast, lets an
    // empty list of names stand for every node.
    array_t* nodes = argc > 1 ? com_get_nodes(network, argc, argv) : nullptr;
    if (!nodes || array_length(nodes) == 0) {
        if (nodes)
            array_free(nodes);
        fputs(usage, quorerr);
        return 1;
    }
    for (int i = 0; i < array_length(nodes); i++)
        operation(array_item(node_t*, nodes, i));
    array_free(nodes);
    return 0;
}

int com_invert(network_t** network, int argc, char** argv) {
    return on_each_node(*network, argc, argv, "usage: invert n1 n2 ...\n",
                        [](node_t* node) { node_invert(node); });
}

int com_scc(network_t** network, int argc, char** argv) {
    return on_each_node(*network, argc, argv, "usage: scc n1 n2 ...\n", node_scc);
}

int sim_usage() {
    fprintf(quorerr, "_sim [node-list] -- test simplification\n");
    fprintf(quorerr, "    -m simpcomp\t\tselect fast heuristic\n");
    fprintf(quorerr, "    -m espresso\t\tminimize using espresso\n");
    fprintf(quorerr, "    -m exact\t\tminimize using exact (cubes)\n");
    fprintf(quorerr, "    -m exact-lits\tminimize using exact (lits)\n");
    return 1;
}

// The method of a name of the -m option, or -1.
int sim_method(const char* name) {
    // The -1 for an unknown name works only while every SIM_ value is non-negative, since com_sim
    // tests for a negative result. Names must match in full, so "exact" does not select
    // "exact-lits".
    struct named_method_t {
        const char* name;
        int method;
    };
    static const named_method_t methods[] = {
        {"simpcomp", SIM_SIMPCOMP},
        {"espresso", SIM_ESPRESSO},
        {"exact", SIM_EXACT},
        {"exact-lits", SIM_EXACT_LITS},
    };
    for (const named_method_t& entry : methods)
        if (strcmp(name, entry.name) == 0)
            return entry.method;
    return -1;
}

int com_sim(network_t** network, int argc, char** argv) {
    /* option -m method */
    int method = SIM_ESPRESSO;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "m:")) != -1;) {
        // The test order matters: util_optarg is read only once the option is known to be m. A
        // repeated -m overrides the earlier one, and a bad name ends the command before any node
        // changes.
        if (option != 'm' || (method = sim_method(util_optarg)) < 0)
            return sim_usage();
    }

    /* every internal node named, or every node */
    array_t* nodes = nodes_after_options(*network, argc, argv);
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        // Terminal nodes have no function to minimize, and a list of every node includes them.
        if (!node_is_terminal(node))
            node_simplify_replace(node, nullptr, method);
    }
    array_free(nodes);
    return 0;
}

// The two nodes of a node list, or 0 after the usage.
int two_nodes(network_t* network, int argc, char** argv, const char* usage, node_t** n1,
              node_t** n2) {
    // Returns 1 for success, the reverse of a command's status, and sets n1 and n2 only then. The
    // pointers stay good after the array is freed because the nodes belong to the network.
    array_t* nodes = com_get_nodes(network, argc, argv);
    int found = array_length(nodes) == 2;
    if (found) {
        *n1 = array_item(node_t*, nodes, 0);
        *n2 = array_item(node_t*, nodes, 1);
    } else {
        fputs(usage, quorerr);
    }
    array_free(nodes);
    return found;
}

int com_div(network_t** network, int argc, char** argv) {
    node_t *f, *g;
    if (!two_nodes(*network, argc, argv, "usage: _div n1 n2 -- test division\n", &f, &g))
        return 1;
    node_t* remainder;
    // Quotient and remainder are new nodes outside the network, so they are freed here once
    // printed; f and g are not.
    node_t* quotient = node_div(f, g, &remainder);
    fputs("q = ", quorout);
    node_print_rhs(quorout, quotient);
    fputs("\nr = ", quorout);
    node_print_rhs(quorout, remainder);
    fputc('\n', quorout);
    node_free(quotient);
    node_free(remainder);
    return 0;
}

int com_cof(network_t** network, int argc, char** argv) {
    node_t *f, *c;
    if (!two_nodes(*network, argc, argv, "usage: _cof n1 n2 -- test cofactor\n", &f, &c))
        return 1;
    // The second node must be a single cube: constant 0 or a sum of cubes ends in fail, while
    // constant 1 gives a copy of f. For f = a b + a' d and c = a, the cube a' d drops out and a is
    // freed in the other, leaving b.
    node_t* cofactor = node_cofactor(f, c);
    fputs("cof = ", quorout);
    node_print_rhs(quorout, cofactor);
    fputc('\n', quorout);
    node_free(cofactor);
    return 0;
}

} // namespace

// The handlers sit in an unnamed namespace, so these registrations are the only way to reach them
// from outside.
void node_register_commands() {
    com_add_command("wd", com_wd, 1);
    com_add_command("invert", com_invert, 1);
    com_add_command("_scc", com_scc, 1);
    com_add_command("_sim", com_sim, 0);
    com_add_command("_div", com_div, 0);
    com_add_command("_cof", com_cof, 0);
}
