// The read commands: a netlist file read into a new network that replaces
// the current one.
#include <cstdio>
#include <cstring>

#include "command/command.h"
#include "error/error.h"
#include "io/io_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

int read_usage(const char* command) {
    fprintf(quorerr, "usage: %s [-a] [file]\n", command);
    fprintf(quorerr, "    -a\t\tappend to current network\n");
    return 1;
}

// Reads the opened file in the command's format; the new network, or null.
network_t* read_format(const char* command, FILE* file) {
    network_t* network = nullptr;
    if (strcmp(command, "read_blif") == 0) {
        read_lineno = 0;
        int status = read_blif(file, &network);
        if (status == -1)
            fprintf(quorerr, "read_blif: no network found\n");
        if (status != 1) {
            network_free(network);
            network = nullptr;
        }
        return network;
    }
    if (strcmp(command, "read_eqn") == 0)
        return read_eqn(file);
    fail("io/com_io", 107, "com_read: called with bad argv[0]");
}

} // namespace

int com_read(network_t** network, int argc, char** argv) {
    /* options, then at most one file name */
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "acs")) != -1;) {
        switch (option) {
        case 'a':
            fprintf(quorerr, "%s: appending to the current network is not available yet\n",
                    argv[0]);
            return 1;
        case 'c':
        case 's':
            break;
        default:
            return read_usage(argv[0]);
        }
    }
    if (argc - util_optind > 1)
        return read_usage(argv[0]);
    const char* name = util_optind < argc ? argv[util_optind] : "-";

    /* the file, registered for the messages */
    char* path;
    FILE* file = com_open_file(name, "r", &path, 0);
    if (!file) {
        FREE(path);
        return 1;
    }
    error_init();
    read_register_filename(path);

    /* the read; its messages are shown whether it succeeded or not */
    network_t* read = read_format(argv[0], file);
    const char* errors = error_string();
    if (errors && *errors)
        fputs(errors, quorerr);

    /* a new network replaces the current one */
    int result = 1;
    if (read) {
        network_free(*network);
        *network = read;
        network_reset_short_name(*network);
        result = 0;
    }

    FREE(path);
    read_register_filename(nullptr);
    if (file != stdin)
        fclose(file);
    return result;
}
