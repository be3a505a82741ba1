// The commands of the structural analyses: astg_persist, astg_lockgraph,
// _astg_cycle, _astg_irred and astg_contract.
#include <cstdio>
#include <cstdlib>

#include "astg/astg_internal.h"
#include "util/util.h"

namespace {

// Runs the structural analyses of the current graph as shell commands. Every handler but the cycle
// one goes through graph_with_flag, which scans one optional letter, fetches the graph and prints
// the usage on failure, so a null result only needs a return of 1. The flag then picks between
// showing a result and changing the graph. A handler that changes the graph ends by handing it to
// astg_set_current; the cycle command only counts cycles or updates a selection.
const char* const persist_usage[] = {
    "usage: %s [-p]", "    -p    just print nonpersistent transitions (don't modify STG)",
    "    Otherwise, add persistency constraints to the STG.", nullptr};
const char* const lockgraph_usage[] = {"usage: %s [-l]", "    print lock graph for an STG",
                                       "    -l\ttry to form one lock class first", nullptr};
const char* const cycle_usage[] = {"usage: %s [-la] [-t <trans_name>] [<cycle index>]",
                                   "    select simple cycles in the STG (default = all)",
                                   "    -l  select longest delay",
                                   "    -a  append to existing set",
                                   "    -t  optionally only through specified trans",
                                   "    -c  count total number of simple cycles",
                                   nullptr};
const char* const irred_usage[] = {"usage: %s [-p]",
                                   "    -p  print redundant edges instead of deleting them.",
                                   nullptr};
const char* const contract_usage[] = {"usage: %s [-f] <output_signal>",
                                      "    -f  keep contracted nets Free Choice",
                                      "    generate the contracted net for the specified noninput signal",
                                      nullptr};

// Parses the single-letter flag of a command that takes one (or none):
// the current graph, or null after printing the usage.
astg_graph_t* graph_with_flag(network_t** network, int argc, char** argv, const char* options,
                              const char* const* usage, int* flag) {
    // The scanner keeps its position in globals shared by all commands, so each scan starts with a
    // reset. On return util_optind stands at the first operand, which com_astg_contract relies on.
    util_getopt_reset();
    *flag = 0;
    for (int c; (c = util_getopt(argc, argv, options)) != -1;) {
        // Options holds exactly one letter, so any other scan result is an option the command does
        // not take.
        if (c != options[0]) {
            astg_usage(usage, argv[0]);
            return nullptr;
        }
        *flag = 1;
    }
    astg_graph_t* graph = astg_current(*network);
    if (!graph)
        astg_usage(usage, argv[0]);
    return graph;
}

int print_lock_class(array_t* component, int number, void*) {
    printf("  %d)", number);
    for (int i = 0; i < array_length(component); i++)
        printf(" %s", array_item(astg_signal_t*, component, i)->name);
    printf("\n");
    return 0;
}

} // namespace

int com_astg_persist(network_t** network, int argc, char** argv) {
    int print_only;
    astg_graph_t* graph = graph_with_flag(network, argc, argv, "p", persist_usage, &print_only);
    if (!graph)
        return 1;
    // The second argument says whether to modify: with -p it is 0, and the selection is shown
    // instead of the graph being installed.
    make_persistent(graph, !print_only);
    if (print_only)
        astg_sel_show(graph);
    else
        astg_set_current(network, graph, 1);
    return 0;
}

int com_astg_lockgraph(network_t** network, int argc, char** argv) {
    int lock;
    astg_graph_t* graph = graph_with_flag(network, argc, argv, "l", lockgraph_usage, &lock);
    if (!graph)
        return 1;
    // The coding runs before the lock graph is counted, and a result of 0 ends the command.
    if (astg_state_coding(graph, lock) == 0)
        return 1;
    // Without a callback the call just counts the components. It is repeated with print_lock_class
    // when the count is not 1, so the classes are listed under the warning.
    int count = astg_lock_graph_components(graph, nullptr, nullptr);
    if (astg_debug_flag > 0)
        printf("lock graph has %d componen%s\n", count, count == 1 ? "t" : "ts");
    if (count != 1) {
        printf("\nwarning: STG may have complementary sets:\n");
        astg_lock_graph_components(graph, print_lock_class, nullptr);
        printf("This could cause duplicate state codings.\n");
    }
    if (astg_debug_flag > 0)
        printf("\n");
    if (lock)
        astg_set_current(network, graph, 1);
    return 0;
}

int com_astg_cycle(network_t** network, int argc, char** argv) {
    int append = 0, count = 0, longest = 0;
    const char* trans_name = nullptr;
    util_getopt_reset();
    // Only -t takes an argument, as the colon says; the last -t given wins.
    for (int c; (c = util_getopt(argc, argv, "t:lac")) != -1;) {
        switch (c) {
        case 'a': append = 1; break;
        case 'c': count = 1; break;
        case 'l': longest = 1; break;
        case 't': trans_name = util_optarg; break;
        default: astg_usage(cycle_usage, argv[0]); return 1;
        }
    }
    astg_graph_t* graph = astg_current(*network);
    if (!graph) {
        astg_usage(cycle_usage, argv[0]);
        return 1;
    }
    // Counting returns before -t is looked up or a selection is made, so -c together with -t still
    // counts the cycles of the whole graph.
    if (count) {
        printf("Total number of simple cycles: %d\n",
               astg_simple_cycles(graph, nullptr, astg_count_cycles, nullptr, 0));
        return 0;
    }

    /* the transition the cycles must pass, by its name in the .g text */
    astg_vertex_t* trans = nullptr;
    if (trans_name) {
        io_t stream;
        // The name is opened as a text stream and its first token read before the lookup. The
        // stream is closed before the result is tested, so both outcomes release it.
        io_open(&stream, nullptr, trans_name);
        io_token(&stream);
        trans = find_trans_by_name(&stream, graph, 0);
        io_close(&stream);
        if (!trans) {
            astg_usage(cycle_usage, argv[0]);
            return 1;
        }
    }
    // A missing operand gives index 0, the default of all cycles in the usage text.
    int index = util_optind < argc ? (int)strtol(argv[util_optind], nullptr, 10) : 0;
    astg_select_cycle(graph, trans, index, longest, append);
    return 0;
}

int com_astg_irred(network_t** network, int argc, char** argv) {
    int print_only;
    astg_graph_t* graph = graph_with_flag(network, argc, argv, "p", irred_usage, &print_only);
    if (!graph)
        return 1;
    astg_irred(graph, !print_only);
    if (!print_only)
        astg_set_current(network, graph, 1);
    return 0;
}

int com_astg_contract(network_t** network, int argc, char** argv) {
    int free_choice;
    astg_graph_t* graph =
        graph_with_flag(network, argc, argv, "f", contract_usage, &free_choice);
    if (!graph)
        return 1;
    // Exactly one operand must follow the flag: for "astg_contract -f x" argc is 3 and util_optind
    // 2, which leaves 1.
    if (argc - util_optind != 1) {
        astg_usage(contract_usage, argv[0]);
        return 1;
    }
    if (astg_state_coding(graph, 1) == 0)
        return 1;

    const char* name = argv[util_optind];
    astg_signal_t* target = astg_find_named_signal(graph, name);
    // An unknown name or an input signal is reported and ends the command with 0, before anything
    // is contracted.
    if (!target) {
        printf("STG %s does not have signal '%s'.\n", graph->name, name);
        return 0;
    }
    if (astg_is_input(target)) {
        printf("'%s' is an input signal.\n", name);
        return 0;
    }
    // The contraction is handled as a graph of its own. Its redundant edges are deleted, as
    // _astg_irred does without -p, before it becomes the current graph.
    astg_graph_t* contracted = astg_contract(graph, target, free_choice);
    astg_irred(contracted, 1);
    astg_set_current(network, contracted, 1);
    return 0;
}
