// The `.subckt` line of BLIF: a call of another model, recorded with its
// formal=actual connections for the expansion that follows the read.
#include <cstring>

#include "io/io_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

int read_blif_subckt(network_t* network, read_model_t* model, st_table_t* models,
                     const char* path) {
    /* the called model, found or created */
    char* name = gettoken(nullptr, nullptr);
    if (!name) {
        read_error("missing name in subckt");
        return 0;
    }
    if (strchr(name, '='))
        fprintf(quorerr, "\"%s\", line %d: calling subckt %s  (contains `=')\n", path, read_lineno,
                name);
    read_model_t* called = read_find_or_create_model(name, models);

    /* the connections, each formal=actual with an actual */
    read_patch_t* patch = ALLOC(read_patch_t, 1);
    patch->actuals = array_make(node_t*, 0);
    patch->formals = array_make(char*, 0);
    patch->input_count = -1;
    patch->caller = network_name(network);
    for (char* operand; (operand = gettoken(nullptr, nullptr)) != nullptr;) {
        char* equals = strchr(operand, '=');
        if (!equals || equals[1] == '\0') {
            read_error("bad format for formal=actual in .subckt: %s", operand);
            patch_free(patch);
            return 0;
        }
        *equals = '\0';
        array_store_last(node_t*, patch->actuals, read_find_or_create_node(network, equals + 1));
        array_store_last(char*, patch->formals, util_strsav(operand));
    }

    /* the call waits in the called model until it is expanded */
    lsNewEnd(called->instances, (lsGeneric)patch, nullptr);
    model->pending++;
    return 1;
}
