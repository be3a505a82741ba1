// Start-up and end of the map package: the node daemons of the mapping
// records and the table of registered gate types.
#include <cstring>

#include "command/command.h"
#include "map/map_internal.h"
#include "util/util.h"

namespace {

// The current library is released by the library loader's release, which
// is not part of the package yet: nothing to do until a library can be
// loaded.
void release_current_library() {}

// The fanout algorithm array does not exist yet: nothing to release.
void release_fanout_algorithms() {}

int free_type_entry(char* key, char* value, char*) {
    FREE(key);
    FREE(value);
    return 0;
}

} // namespace

void init_map() {
    /* commands, in table order */
    com_add_command("replace", com_replace, 1);
    com_add_command("reduce_depth", com_reduce_depth, 1);

    /* node daemons: free, invalid, dup */
    node_register_daemon(DAEMON_FREE, [](node_t* node, node_t*) { map_free(node); });
    node_register_daemon(DAEMON_INVALID, [](node_t* node, node_t*) { map_invalid(node); });
    node_register_daemon(DAEMON_DUP, [](node_t* node, node_t* copy) { map_dup(node, copy); });

    /* gate types by model name */
    network_type_table = st_init_table(strcmp, st_strhash);
}

void end_map() {
    release_current_library();
    release_fanout_algorithms();
    if (network_type_table) {
        st_foreach(network_type_table, free_type_entry, nullptr);
        st_free_table(network_type_table);
        network_type_table = nullptr;
    }
}
