// Node daemons: the four lists of functions through which other packages
// keep their data in a node's slots.
#include "node/node_internal.h"
#include "util/util.h"

namespace {

const char nodeutil_file[] = "node/nodeutil";

// One registered daemon; new entries go to the front.
struct daemon_entry_t {
    node_daemon_t daemon;
    daemon_entry_t* next;
};

constexpr int daemon_kinds = 4;
daemon_entry_t* daemon_lists[daemon_kinds] = {nullptr, nullptr, nullptr, nullptr};

} // namespace

void node_register_daemon(node_daemon_kind_t kind, node_daemon_t daemon) {
    int index = (int)kind;
    if (index < 0 || index >= daemon_kinds)
        fail(nodeutil_file, 211, "node_register_daemon: bad daemon type");
    daemon_entry_t* entry = ALLOC(daemon_entry_t, 1);
    entry->daemon = daemon;
    entry->next = daemon_lists[index];
    daemon_lists[index] = entry;
}

void node_discard_all_daemons() {
    for (daemon_entry_t*& list : daemon_lists) {
        while (list) {
            daemon_entry_t* next = list->next;
            FREE(list);
            list = next;
        }
    }
}

void node_run_daemons(node_daemon_kind_t kind, node_t* node, node_t* copy) {
    for (daemon_entry_t* entry = daemon_lists[kind]; entry; entry = entry->next)
        entry->daemon(node, copy);
}
