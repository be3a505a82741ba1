// `undo`: exchanges the current network with the copy the interpreter saved
// before the last network-changing command.
#include <cstdio>

#include "command/command_internal.h"
#include "quor.h"

int com_undo(network_t** network, int argc, char** argv) {
    if (argc != 1) {
        fprintf(quorerr, "usage: undo\n");
        return 1;
    }
    if (!backup_network) {
        fprintf(quorerr, "undo: no network currently saved\n");
        return 1;
    }
    network_t* current = network ? *network : nullptr;
    if (network)
        *network = backup_network;
    backup_network = current;
    return 0;
}
