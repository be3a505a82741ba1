// Registration of commands in the command table and release of its entries.
#include <cstring>

#include "command/command_internal.h"
#include "quor.h"
#include "util/util.h"

int com_add_command(const char* name, command_fp_t command_fp, int changes_network) {
    /* a second registration replaces the first */
    char* key = (char*)name;
    char* value;
    if (avl_delete(command_table, &key, &value)) {
        fprintf(quorerr, "warning: redefining '%s'\n", name);
        com_command_free((command_descr_t*)value);
    }

    command_descr_t* command = ALLOC(command_descr_t, 1);
    command->name = util_strsav(name);
    command->command_fp = command_fp;
    command->changes_network = changes_network;
    return avl_insert(command_table, command->name, (char*)command);
}

void com_command_free(command_descr_t* command) {
    FREE(command->name);
    FREE(command);
}
