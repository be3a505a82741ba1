// The `print_latch` command: each latch's ends, values, type and control.
#include <cstdio>
#include <string>

#include "array/array.h"
#include "command/command.h"
#include "latch/latch_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Prints latches to quorout, one line each: every latch of the network, or those that the named
// nodes belong to. Options are scanned first, and whatever follows them is taken as node names.
// The table here is indexed by latch_type_t, so its order must follow that enum.
const char* const type_text[] = {"ah", "al", "re", "fe", "co", "as", "un"};

const char* latch_type_text(int type) {
    return type >= ACTIVE_HIGH && type <= UNKNOWN ? type_text[type] : "un";
}

void print_latch(latch_t* latch, int short_form) {
    std::string input = node_name(latch->latch_input);
    // The first name is already held in a string, so this second node_name call cannot disturb it.
    fprintf(quorout, "input: %s output: %s", input.c_str(), node_name(latch->latch_output));
    fprintf(quorout, " init val: %d cur val: %d", latch->initial_value, latch->current_value);
    if (!short_form) {
        fprintf(quorout, " type: %s control: ", latch_type_text(latch->synch_type));
        fputs(latch->control ? node_name(latch->control) : "none", quorout);
    }
    fputc('\n', quorout);
}

} // namespace

int com_print_latch(network_t** network, int argc, char** argv) {
    /* option -s: without type and control */
    int short_form = 0;
    // The scan position lives outside this function, so it is reset before each run's options are
    // read.
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "s")) != -1;) {
        if (option != 's') {
            fprintf(quorerr, "usage: print_latch [-s] n1 n2 ... \n");
            return 1;
        }
        short_form = 1;
    }

    /* every latch, or those of the nodes named */
    if (util_optind >= argc) {
        for (lsHandle_t* item = (*network)->latch->first; item; item = item->next)
            print_latch((latch_t*)item->data, short_form);
        return 0;
    }
    // The slice begins one slot before the first name: with argc 4 and util_optind 2 it holds 3
    // entries from argv[1], putting the first name at index 1 as in a full argument vector.
    array_t* nodes = com_get_true_nodes(*network, argc - util_optind + 1, argv + util_optind - 1);
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        // A node that only serves as a latch's control has no record, so it gets the message
        // below.
        latch_t* latch = latch_from_node(node);
        if (latch)
            print_latch(latch, short_form);
        else
            fprintf(quorout, "\tNode %s is not a latch input or output\n", node_name(node));
    }
    array_free(nodes);
    return 0;
}
