// The command astg_current: the debug level, and a report of the current
// graph's name, notes, file and structural classes.
#include <cstdio>
#include <cstdlib>

#include "astg/astg_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Sets the debug level on request and then reports on the current graph without changing its
// structure. The level is a global that the lock graph and component commands also read, so it
// lasts beyond this command. The report runs from name and notes to the structural classes, whose
// tests are turned into Y or N.
char yes_no(int value) { return value ? 'Y' : 'N'; }

} // namespace

int com_astg_current(network_t** network, int argc, char** argv) {
    static const char* const usage[] = {"usage: %s [-d #]",
                                        "    -d  set debug output (0=no debug output)",
                                        "    display information about the current stg", nullptr};
    util_getopt_reset();
    for (int c; (c = util_getopt(argc, argv, "d:")) != -1;) {
        if (c != 'd') {
            astg_usage(usage, argv[0]);
            return 1;
        }
        // The level is set during the scan, so it stays changed even if a later argument brings up
        // the usage text.
        astg_debug_flag = (int)strtol(util_optarg, nullptr, 10);
    }
    if (util_optind != argc) {
        astg_usage(usage, argv[0]);
        return 1;
    }
    astg_graph_t* graph = astg_current(*network);
    if (!graph) {
        fprintf(quorout, "No current ASTG.\n");
        return 0;
    }

    /* name, notes and file */
    printf("%s\n", graph->name);
    for (lsHandle_t* item = graph->comments->first; item; item = item->next)
        printf("  %s\n", (char*)item->data);
    printf("\tFile: %s", graph->file_name ? graph->file_name : "");
    // A difference between the two counters marks the graph as modified; the file itself is not
    // compared.
    if (graph->change_count != graph->saved_change_count)
        printf(" (modified)");
    printf("\n");

    /* the structural classes */
    int pure = astg_is_pure(graph);
    printf("\tPure: %c  Place-simple: %c\n", yes_no(pure), yes_no(astg_is_place_simple(graph)));
    int connected = 0;
    // One call yields both counts. Two strong components joined by one arc give strong 2 and
    // connected 1, printed as Connected Y and Strongly Connected N; an empty graph gives 0 and N
    // for both.
    int strong = astg_strong_and_connected(graph, &connected);
    printf("\tConnected: %c  Strongly Connected: %c\n", yes_no(connected == 1),
           yes_no(strong == 1));
    int free_choice = astg_is_free_choice_net(graph);
    int marked_graph = astg_is_marked_graph(graph);
    printf("\tFree Choice: %c  Marked Graph: %c  State Machine: %c\n", yes_no(free_choice),
           yes_no(marked_graph), yes_no(astg_is_state_machine(graph)));
    // A family that is still null has its line left out; no search is started here.
    if (graph->sm_components)
        printf("\tSM components: %d\n", array_length(graph->sm_components));
    if (graph->mg_components)
        printf("\tMG components: %d\n", array_length(graph->mg_components));
    return 0;
}
