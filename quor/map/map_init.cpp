// Start-up and end of the map package: the node daemons of the mapping
// records and the table of registered gate types.
#include <cstring>

#include "command/command.h"
#include "map/fanout_internal.h"
#include "map/map_internal.h"
#include "util/util.h"

namespace {

// The pointer is cleared after the release so that a repeated call does not free the library
// twice. The choice caches are dropped even when no library was loaded.
void release_current_library() {
    if (lib_current_library)
        lib_free(lib_current_library);
    lib_current_library = nullptr;
    lib_release_choice_caches();
}

void release_fanout_algorithms() { fanout_opt_free_fanout_algs(); }

// The table owns both the copied name and the allocated int. Returning 0 lets st_foreach go on to
// the next entry; the freed pointers stay in the table, so it must be released before any further
// lookup.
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
    com_add_command("map", map_cmd::com_map, 1);
    com_add_command("_build_map", com_build_map, 1);
    com_add_command("_tree_map", com_tree_map, 1);
    com_add_command("_fanout_opt", com_fanout_opt, 1);
    com_add_command("fanout_alg", com_fanout_alg, 0);
    com_add_command("fanout_param", com_fanout_param, 0);
    com_add_command("read_library", com_read_library, 0);
    com_add_command("print_gate", com_print_gate, 0);
    com_add_command("print_library", com_print_library, 0);
    com_add_command("print_map_stats", com_print_map_stats, 0);
    com_add_command("_dump_patterns", com_dump_patterns, 0);
    com_add_command("_addinv", com_map_addinv, 1);
    com_add_command("_eat_buffer", com_eat_buffer, 1);
    com_add_command("_reminv", com_map_reminv, 1);
    com_add_command("_treesize", com_treesize, 0);
    com_add_command("_premap", com_premap, 1);
    com_add_command("_buffer", com_buffer, 1);
    com_add_command("timeout", com_timeout, 0);
    com_add_command("_check_load_limit", com_check_load_limit, 0);

    /* node daemons: free, invalid, dup */
    node_register_daemon(DAEMON_FREE, [](node_t* node, node_t*) { map_free(node); });
    node_register_daemon(DAEMON_INVALID, [](node_t* node, node_t*) { map_invalid(node); });
    // The first argument is the original node and the second its copy, an order map_dup relies on;
    // the free and invalid daemons ignore their second argument.
    node_register_daemon(DAEMON_DUP, [](node_t* node, node_t* copy) { map_dup(node, copy); });

    /* gate types by model name */
    network_type_table = st_init_table(strcmp, st_strhash);
}

// Commands and daemons stay registered; only the library, the fanout algorithms and the type table
// are released.
void end_map() {
    release_current_library();
    release_fanout_algorithms();
    // The entries go before the table, since st_free_table does not free keys or values. The null
    // test lets a second call, or one without init_map, skip this step.
    if (network_type_table) {
        st_foreach(network_type_table, free_type_entry, nullptr);
        st_free_table(network_type_table);
        network_type_table = nullptr;
    }
}
