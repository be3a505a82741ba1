// The BDD commands that read the BDDs stored at nodes: _bdd_print,
// _bdd_size, _bdd_implies, _bdd_cofactor, _bdd_compose, _bdd_smooth and
// _bdd_stats.
#include <cstdlib>
#include <cstring>

#include "command/command.h"
#include "ntbdd/ntbdd_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The nodes named after the options; the caller frees the array.
array_t* operand_nodes(network_t* network, int argc, char** argv) {
    // The window starts one word before the first operand, where com_get_nodes is otherwise handed
    // the command name. For {cmd, -b, n1, n2}, util_optind is 2, so it receives 3 words: {-b, n1,
    // n2}.
    return com_get_nodes(network, argc - util_optind + 1, argv + util_optind - 1);
}

// The names of the primary inputs by the variables of their BDDs; NULL
// (after the message) when an input holds none.
array_t* input_names_by_variable(network_t* network, bdd_manager_t* manager, const char* command) {
    array_t* names = array_make(char*, 0);
    // Every variable gets an entry, so one that belongs to no primary input reads as null, which
    // input_of accepts as "no name".
    for (int i = 0; i < bdd_num_vars(manager); i++)
        array_store(char*, names, i, (char*)nullptr);
    lsGen_t* gen;
    node_t* pi;
    foreach_primary_input(network, gen, pi) {
        bdd_t* bdd = ntbdd_at_node(pi);
        if (!bdd) {
            // The loop is left early, so its generator has to be closed by hand.
            lsFinish(gen);
            array_free(names);
            ntbdd_no_bdd(command);
            return nullptr;
        }
        // The BDD of an input is taken to be its own variable, so the top variable is the index to
        // file the name under. The array borrows the name strings from the nodes.
        array_store(char*, names, bdd_top_var_id(bdd), pi->name);
    }
    return names;
}

// Prints r as a BDD or as a network named `name`; frees r. 1 when an input
// has no BDD.
int print_result(network_t* network, bdd_t* r, int as_bdd, const char* name, const char* command) {
    int status = 0;
    if (as_bdd) {
        bdd_print(r);
    } else if (array_t* names = input_names_by_variable(network, bdd_get_manager(r), command)) {
        ntbdd_print_as_network(r, name, names);
        array_free(names);
    } else {
        status = 1;
    }
    // r is freed on the failing path too, so callers may hand over a fresh result and forget it.
    bdd_free(r);
    return status;
}

// The -b option of _bdd_cofactor and _bdd_smooth; -1 after the usage.
int as_bdd_option(int argc, char** argv, const char* usage) {
    int as_bdd = 0;
    // The option scanner keeps its position between commands, hence the reset. After the loop
    // util_optind stands at the first operand, and operand_nodes relies on that, so this has to
    // run before it.
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "b")) != -1;) {
        if (option != 'b') {
            fputs(usage, quorerr);
            return -1;
        }
        as_bdd = 1;
    }
    return as_bdd;
}

// _bdd_print and _bdd_size: each named node that holds a BDD and is no
// primary output.
int print_nodes(network_t* network, int argc, char** argv, const char* usage, bool size) {
    // These commands take no options, so the words are passed on unshifted, with the command name
    // in front.
    array_t* nodes = com_get_nodes(network, argc, argv);
    if (array_length(nodes) == 0) {
        array_free(nodes);
        fputs(usage, quorerr);
        return 1;
    }
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        bdd_t* bdd = ntbdd_at_node(node);
        if (!bdd || node->type == NODE_PO)
            continue;
        if (size) {
            fprintf(quorout, "node: %s, size %d\n", node_name(node), bdd_size(bdd));
        } else {
            fprintf(quorout, "node: %s\n", node_name(node));
            // quorout and stdout are buffered separately; flushing one before bdd_print and the
            // other after it keeps the heading and the BDD in order.
            fflush(quorout);
            bdd_print(bdd);
            fflush(stdout);
        }
    }
    array_free(nodes);
    return 0;
}

} // namespace

void ntbdd_print_as_network(bdd_t* f, const char* name, array_t* input_names) {
    network_t* network = ntbdd_bdd_single_to_network(f, name, input_names);
    // The command runs on the address of the local pointer, so it prints the temporary network and
    // the current one is not involved. f stays with the caller.
    com_execute(&network, "print");
    network_free(network);
}

int ntbdd_no_bdd(const char* command) {
    fprintf(quorerr, "%s: node does not have a BDD\n", command);
    // The failing status is returned so that a command can end with this call.
    return 1;
}

int com_bdd_print(network_t** network, int argc, char** argv) {
    return print_nodes(*network, argc, argv, "usage: bdd_print n1 n2 ...\n", false);
}

int com_bdd_size(network_t** network, int argc, char** argv) {
    return print_nodes(*network, argc, argv, "usage: bdd_size n1 n2 ...\n", true);
}

int com_bdd_implies(network_t** network, int argc, char** argv) {
    /* the phases, both 1 unless given */
    long phase1 = 1, phase2 = 1;
    bool usage = argc != 3 && argc != 5;
    if (argc == 5) {
        phase1 = strtol(argv[3], nullptr, 10);
        phase2 = strtol(argv[4], nullptr, 10);
        usage = (phase1 != 0 && phase1 != 1) || (phase2 != 0 && phase2 != 1);
    }
    // The count is fixed at 3 so that the phases in argv[3] and argv[4] are not taken for node
    // names. On a usage error nodes stays null, and the test below checks usage first, before it
    // asks for the length.
    array_t* nodes = usage ? nullptr : com_get_nodes(*network, 3, argv);
    if (usage || array_length(nodes) != 2) {
        if (nodes)
            array_free(nodes);
        fprintf(quorerr, "usage: bdd_implies n1 n2 [phase1 phase2]\n");
        fprintf(quorerr, "\tIf phase1 & phase2 are left out they are assumed both 1\n");
        return 1;
    }
    node_t* n1 = array_item(node_t*, nodes, 0);
    node_t* n2 = array_item(node_t*, nodes, 1);
    array_free(nodes);
    bdd_t* f1 = ntbdd_at_node(n1);
    bdd_t* f2 = ntbdd_at_node(n2);
    if (!f1 || !f2)
        return ntbdd_no_bdd(argv[0]);
    // The question is whether n1 at phase1 implies n2 at phase2. With n1 = ab, n2 = a' and phases
    // 1 and 0, ab = 1 makes a = 1 and so n2 = 0: the answer is "forces".
    int forces = bdd_leq(f1, f2, (int)phase1, (int)phase2);
    fprintf(quorout, "%s set to %d %s ", node_name(n1), (int)phase1,
            forces ? "forces" : "does not force");
    fprintf(quorout, "%s to %d\n", node_name(n2), (int)phase2);
    return 0;
}

int com_bdd_cofactor(network_t** network, int argc, char** argv) {
    int as_bdd = as_bdd_option(argc, argv,
                               "_bdd_cofactor [-b] node_fn node_factor\n"
                               "               -b: print as BDD\n");
    if (as_bdd < 0)
        return 1;
    if (argc - util_optind != 2)
        return 1;
    array_t* nodes = operand_nodes(*network, argc, argv);
    if (array_length(nodes) != 2) {
        array_free(nodes);
        return 1;
    }
    bdd_t* fn = ntbdd_at_node(array_item(node_t*, nodes, 0));
    bdd_t* factor = ntbdd_at_node(array_item(node_t*, nodes, 1));
    array_free(nodes);
    if (!fn || !factor)
        return as_bdd ? 0 : ntbdd_no_bdd(argv[0]);
    // The cofactor is a new handle that print_result frees; fn and factor are borrowed from their
    // nodes and must not be freed here.
    return print_result(*network, bdd_cofactor(fn, factor), as_bdd, "cofactor", argv[0]);
}

int com_bdd_smooth(network_t** network, int argc, char** argv) {
    const char* usage = "_bdd_smooth [-b] node_fn node_var1 node_var2 ...\n"
                        "               -b: print as BDD\n";
    int as_bdd = as_bdd_option(argc, argv, usage);
    if (as_bdd < 0)
        return 1;
    array_t* nodes = operand_nodes(*network, argc, argv);
    // At least the function and one variable to smooth out are needed.
    if (array_length(nodes) < 2) {
        array_free(nodes);
        fputs(usage, quorerr);
        return 1;
    }
    node_t* fn_node = array_item(node_t*, nodes, 0);
    if (!fn_node) {
        array_free(nodes);
        fprintf(quorerr, "%s: nil node\n", argv[0]);
        return 1;
    }
    array_t* vars = array_make(bdd_t*, 0);
    // Entry 0 is the function: it is checked for a BDD like the others but kept out of vars. The
    // first node without one ends the command before anything is computed.
    for (int i = 0; i < array_length(nodes); i++) {
        bdd_t* bdd = ntbdd_at_node(array_item(node_t*, nodes, i));
        if (!bdd) {
            array_free(vars);
            array_free(nodes);
            return ntbdd_no_bdd(argv[0]);
        }
        if (i > 0)
            array_store_last(bdd_t*, vars, bdd);
    }
    bdd_t* fn = ntbdd_at_node(fn_node);
    array_free(nodes);
    bdd_t* r = bdd_smooth(fn, vars);
    // This drops the array alone; the handles in it still belong to the nodes.
    array_free(vars);
    return print_result(*network, r, as_bdd, "smooth", argv[0]);
}

int com_bdd_compose(network_t** network, int argc, char** argv) {
    // The command name and exactly three nodes.
    if (argc != 4)
        return 1;
    array_t* nodes = com_get_nodes(*network, argc, argv);
    if (array_length(nodes) != 3) {
        array_free(nodes);
        return 1;
    }
    bdd_t* f[3];
    for (int i = 0; i < 3; i++)
        f[i] = ntbdd_at_node(array_item(node_t*, nodes, i));
    array_free(nodes);
    if (!f[0] || !f[1] || !f[2])
        return ntbdd_no_bdd(argv[0]);
    // f[1] is the variable being replaced and f[2] the function put in its place. The result is a
    // new handle, freed below, while the three operands stay at their nodes.
    bdd_t* r = bdd_compose(f[0], f[1], f[2]);
    fflush(quorout);
    bdd_print(r);
    fflush(stdout);
    bdd_free(r);
    return 0;
}

int com_bdd_stats(network_t** network, int, char**) {
    fprintf(quorout, "bdd's for network %s\n", network_name(*network));
    // Used as a set of the managers already listed, so a manager shared by many nodes is printed
    // once.
    st_table_t* managers = st_init_table(st_ptrcmp, st_ptrhash);
    lsGen_t* gen;
    node_t* node;
    foreach_node(*network, gen, node) {
        bdd_t* bdd = ntbdd_at_node(node);
        if (!bdd || st_lookup(managers, (const char*)bdd_get_manager(bdd), nullptr))
            continue;
        // The number is read before the insertion, so the first manager found is #0 and the next
        // #1.
        fprintf(quorout, "bdd manager #%d ----------\n", managers->num_entries);
        st_insert(managers, (const char*)bdd_get_manager(bdd), nullptr);
    }
    if (managers->num_entries == 0)
        fprintf(quorout, "no bdd manager associated with the network\n");
    st_free_table(managers);
    return 0;
}
