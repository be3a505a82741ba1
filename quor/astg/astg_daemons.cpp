// Graph daemons: functions other packages register to hear of new, copied,
// changed and deleted graphs; one process-wide list, newest first.
#include <cstdio>

#include "astg/astg_internal.h"
#include "util/util.h"

namespace {

struct daemon_entry {
    int kind;
    astg_daemon function;
    daemon_entry* next;
};

daemon_entry* daemon_list = nullptr;

} // namespace

void astg_register_daemon(int kind, astg_daemon daemon) {
    daemon_entry* entry = ALLOC(daemon_entry, 1);
    entry->kind = kind;
    entry->function = daemon;
    entry->next = daemon_list;
    daemon_list = entry;
}

void astg_do_daemons(astg_graph_t* graph, astg_graph_t* other, int kind) {
    if (astg_debug_flag > 0)
        printf("do daemons %lX %lX %d\n", (unsigned long)graph, (unsigned long)other, kind);
    for (daemon_entry* entry = daemon_list; entry; entry = entry->next)
        if (entry->kind == kind)
            entry->function(graph, other);
}

void astg_discard_daemons() {
    while (daemon_list) {
        daemon_entry* next = daemon_list->next;
        FREE(daemon_list);
        daemon_list = next;
    }
}
