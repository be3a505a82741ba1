// The debugging commands of tree covering: _premap binds a subject graph to
// the base gates and times it, _treesize prints its tree sizes.
#include <cstdio>

#include "error/error.h"
#include "map/map_internal.h"
#include "quor.h"
#include "util/util.h"

int com_treesize(network_t** network, int argc, char**) {
    if (argc != 1) {
        fprintf(quorerr, "usage: _treesize\n");
        return 1;
    }
    map_print_tree_size(quorout, *network);
    return 0;
}

int com_premap(network_t** network, int, char**) {
    library_t* library = lib_get_library();
    if (!library) {
        fprintf(quorerr, "_premap: no current library\n");
        return 1;
    }
    if (!map_check_form(*network, library->nand_flag))
        return 0;

    /* a premap outside a mapping run uses the default threshold */
    error_init();
    tree_map_set_options(DEFAULT_OPTIONS);
    if (!do_tree_premap(*network, library))
        fprintf(quorerr, "%s", error_string());
    return 0;
}
