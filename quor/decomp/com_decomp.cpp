// The commands decomp and tech_decomp.
#include <climits>
#include <cstdlib>

#include "command/command.h"
#include "decomp/decomp_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Returns 1, the failure status, so that a caller can print the text and leave in one statement.
int decomp_usage() {
    fprintf(quorerr, "usage: decomp [-dqg] [node-list]\n");
    fprintf(quorerr, "    -q\t\tQuick decomposition (default)\n");
    fprintf(quorerr, "    -g\t\tGood decomposition\n");
    fprintf(quorerr, "    -d\t\tDisjoint decomposition\n");
    return 1;
}

// The node list is handed on with the slot before the first name in the place of a command name:
// for "decomp -g a b", util_optind is 2, so com_get_nodes gets 3 arguments beginning at "-g".
int com_decomp(network_t** network, int argc, char** argv) {
    /* the last of -q, -g and -d wins */
    void (*decompose)(network_t*, node_t*) = decomp_quick_node;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "dgq")) != -1;) {
        if (option == 'q')
            decompose = decomp_quick_node;
        else if (option == 'g')
            decompose = decomp_good_node;
        else if (option == 'd')
            decompose = decomp_disj_node;
        else
            return decomp_usage();
    }

    /* each internal node of the list */
    array_t* nodes = com_get_nodes(*network, argc - util_optind + 1, argv + util_optind - 1);
    // The list was gathered before the loop, so nodes that join the network on the way are not
    // themselves visited here.
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        if (node->type == NODE_INTERNAL)
            decompose(*network, node);
    }
    array_free(nodes);
    return 0;
}

int tech_decomp_usage() {
    fprintf(quorerr, "usage: tech_decomp [-a and] [-o or]\n");
    fprintf(quorerr, "    -a and \tAnd gate with fanin limit 'and'\n");
    fprintf(quorerr, "    -o or \tOr gate with fanin limit 'or'\n");
    return 1;
}

int com_tdecomp(network_t** network, int argc, char** argv) {
    /* the limits, each above 1 */
    int and_limit = 0, or_limit = 0;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "a:o:")) != -1;) {
        if (option != 'a' && option != 'o')
            return tech_decomp_usage();
        // strtol gives 0 for text without digits, so the test below refuses that along with 0, 1
        // and negative numbers; values above INT_MAX are capped before the narrowing to int.
        long limit = strtol(util_optarg, nullptr, 10);
        if (limit <= 1)
            return tech_decomp_usage();
        (option == 'a' ? and_limit : or_limit) = limit > INT_MAX ? INT_MAX : (int)limit;
    }
    // A limit still at 0 was not given. With "-a 4" alone the OR limit stays 0, and
    // decomp_tech_network then complements OR nodes into AND nodes.
    if (util_optind != argc || (and_limit == 0 && or_limit == 0))
        return tech_decomp_usage();

    decomp_tech_network(*network, and_limit, or_limit);
    return 0;
}

} // namespace

void decomp_register_commands() {
    com_add_command("decomp", com_decomp, 1);
    com_add_command("tech_decomp", com_tdecomp, 1);
}
