// Start-up and end of the command package: its tables, its built-in commands
// and the start-up line that sets the file search path.
#include <cstdio>
#include <cstring>

#include "command/command_internal.h"
#include "error/error.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

avl_tree_t* command_table = nullptr;
avl_tree_t* flag_table = nullptr;
avl_tree_t* alias_table = nullptr;
lsList_t* command_hist = nullptr;
network_t* backup_network = nullptr;

namespace {

void free_command_entry(void* command) { com_command_free((command_descr_t*)command); }

void free_alias_entry(void* alias) { com_alias_free((alias_descr_t*)alias); }

void free_history_line(lsGeneric line) { MMfree(line); }

} // namespace

void init_command(int graphics) {
    /* the graphics header comes before anything else */
    com_graphics_init(graphics);

    command_table = avl_init_table(strcmp);
    flag_table = avl_init_table(strcmp);
    alias_table = avl_init_table(strcmp);
    command_hist = lsCreate();

    com_add_command("alias", com_alias, 0);
    com_add_command("echo", com_echo, 0);
    com_add_command("help", com_help, 0);
    com_add_command("quit", com_quit, 0);
    com_add_command("source", com_source, 0);
    com_add_command("_iloop", com_infinite_loop, 1);
    com_add_command("undo", com_undo, 0);
    com_add_command("set", com_set_variable, 0);
    com_add_command("unalias", com_unalias, 0);
    com_add_command("unset", com_unset_variable, 0);
    com_add_command("time", com_time, 0);
    com_add_command("usage", com_usage, 0);
    com_add_command("history", com_history, 0);
    com_add_command("_which", com_which, 0);
    com_add_command("_best", com_best, 1);

    /* the current directory, then the library directory */
    char* library = quor_library();
    std::size_t size = strlen(library) + 20;
    char* line = ALLOC(char, size);
    snprintf(line, size, "set open_path .:%s", library);
    com_execute(nullptr, line);
    FREE(line);
    FREE(library);
}

void end_command() {
    /* the three tables with everything they own */
    avl_free_table(flag_table, MMfree, MMfree);
    avl_free_table(command_table, nullptr, free_command_entry);
    avl_free_table(alias_table, nullptr, free_alias_entry);
    flag_table = command_table = alias_table = nullptr;

    lsDestroy(command_hist, free_history_line);
    command_hist = nullptr;

    /* the saved copy and the best networks, while the node daemons that
       release their nodes' data are still registered */
    if (backup_network)
        network_free(backup_network);
    backup_network = nullptr;
    com_best_free();
    source_loop_free();

    error_cleanup();
}
