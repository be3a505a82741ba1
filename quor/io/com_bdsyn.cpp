// The bdsyn filter: every model of standard input collapsed, minimised
// unless asked not to, and written on standard output.
#include <cstdio>

#include "error/error.h"
#include "io/io_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

int com_bdsyn(network_t** network, int argc, char** argv) {
    /* no argument minimises, one does not */
    if (argc > 2) {
        fprintf(quorerr, "usage: bdsyn [1]\n");
        fprintf(quorerr, "\t\t1 implies don't minimize each node\n");
        return 1;
    }
    int minimise = argc == 1;

    error_init();
    read_register_filename("(stdin)");
    read_lineno = 0;
    for (;;) {
        /* the next model, until the input ends; one model per read, as a
           whole-file read would drop every model after the first */
        network_t* read = nullptr;
        int status = read_blif_first(stdin, &read);
        if (status == -1)
            break;
        if (status != 1 || !read) {
            network_free(read);
            fputs(error_string(), quorerr);
            read_register_filename(nullptr);
            return 1;
        }

        /* two-level form, each node minimised when asked, then written */
        network_collapse(read);
        if (minimise) {
            for (lsHandle_t* item = read->nodes->first; item; item = item->next) {
                node_t* node = (node_t*)item->data;
                if (node->type == NODE_INTERNAL)
                    node_simplify_replace(node, nullptr, SIM_ESPRESSO);
            }
        }
        write_blif_for_bdsyn(stdout, read);
        network_free(read);
        fflush(stdout);
        if (feof(stdin))
            break;
    }
    read_register_filename(nullptr);
    return 0;
}
