// The command resub.
#include "command/command.h"
#include "quor.h"
#include "resub/resub_internal.h"
#include "util/util.h"

namespace {

// Returns 1 so that the option loop can hand the failure status straight back.
int resub_usage() {
    fprintf(quorerr, "usage: resub [-abd] [node-list]\n");
    fprintf(quorerr, "    -a\t\tAlgebraic resubstitution (default).\n");
    fprintf(quorerr, "    -b\t\tBoolean resubstitution.\n");
    fprintf(quorerr, "    -d\t\tDon't use complement (in algebraic resubstitution).\n");
    return 1;
}

// With node names given, com_get_nodes gets a vector starting one slot before the first name: for
// "resub -d x y" util_optind is 2, so it receives 3 entries beginning at "-d".
int com_resub(network_t** network, int argc, char** argv) {
    /* -a or -b (the last wins), -d */
    bool boolean = false;
    int use_complement = 1;
    // The option scanner keeps its position in globals such as util_optind, so the state of an
    // earlier command's scan has to be cleared first.
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "abd")) != -1;) {
        if (option == 'a')
            boolean = false;
        else if (option == 'b')
            boolean = true;
        else if (option == 'd')
            use_complement = 0;
        else
            return resub_usage();
    }

    /* the whole network until nothing changes */
    if (util_optind == argc) {
        // With -b the -d option has no effect, since the Boolean calls do not take use_complement.
        if (boolean)
            resub_bool_network(*network);
        else
            resub_alge_network(*network, use_complement);
        return 0;
    }

    /* or each listed node once */
    array_t* nodes = com_get_nodes(*network, argc - util_optind + 1, argv + util_optind - 1);
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        if (boolean)
            resub_bool_node(node);
        else
            resub_alge_node(node, use_complement);
    }
    array_free(nodes);
    return 0;
}

} // namespace

void resub_register_command() { com_add_command("resub", com_resub, 1); }
