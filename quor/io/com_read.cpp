// The read commands: a netlist file read into a new network that replaces
// the current one or is joined to it.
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
    if (strcmp(command, "read_pla") == 0)
        fprintf(quorerr, "    -s\t\tread PLA as single-output\n");
    return 1;
}

int replace_network(network_t** network, network_t* replacement) {
    network_free(*network);
    *network = replacement;
    return 0;
}

// Reads the opened file in the command's format; the new network, or null.
network_t* read_format(const char* command, FILE* file, int single) {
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
    if (strcmp(command, "read_slif") == 0)
        return read_slif(file);
    if (strcmp(command, "read_eqn") == 0)
        return read_eqn(file);
    if (strcmp(command, "read_kiss") == 0) {
        read_lineno = 0;
        stg_t* stg;
        if (!read_kiss(file, &stg)) {
            fprintf(quorerr, "read_kiss: error reading\n");
            return nullptr;
        }
        /* an empty network named after the file carries the graph */
        network = network_alloc();
        read_filename_to_netname(network, read_filename);
        network_set_stg(network, stg);
        return network;
    }
    if (strcmp(command, "read_pla") == 0) {
        network = quor_read_pla(file, single);
        if (!network)
            fprintf(quorerr, "read_pla: error reading PLA\n");
        return network;
    }
    fail("io/com_io", 107, "com_read: called with bad argv[0]");
}

// Joins the read network to a copy of the current one. A doubly driven name
// is reported and the join kept; a join that closes a cycle is reported and
// dropped, leaving the current network as it was (result 1).
int append_network(network_t** network, network_t* read) {
    network_t* joined = network_dup(*network);
    error_init();
    if (network_append(joined, read))
        return replace_network(network, joined);
    fputs(error_string(), quorerr);
    error_init();
    int acyclic = network_is_acyclic(joined);
    error_init();
    if (!acyclic) {
        network_free(joined);
        return 1;
    }
    return replace_network(network, joined);
}

// Opens the named file ("-" standard input) along the search path and reads
// it in the command's format; the read's messages are shown whether it
// succeeded or not. opened is 0 when the file could not be opened.
network_t* read_file(const char* command, const char* name, int single, int* opened) {
    char* path;
    FILE* file = com_open_file(name, "r", &path, 0);
    *opened = file != nullptr;
    if (!file) {
        FREE(path);
        return nullptr;
    }
    error_init();
    read_register_filename(path);

    network_t* read = read_format(command, file, single);
    const char* errors = error_string();
    if (errors && *errors)
        fputs(errors, quorerr);

    FREE(path);
    read_register_filename(nullptr);
    if (file != stdin)
        fclose(file);
    return read;
}

} // namespace

int com_read(network_t** network, int argc, char** argv) {
    /* options, then at most one file name */
    int append = 0, single = 1;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "acs")) != -1;) {
        switch (option) {
        case 'a':
            append = 1;
            break;
        case 'c':
            single = 0;
            break;
        case 's':
            single = 1;
            break;
        default:
            return read_usage(argv[0]);
        }
    }
    if (argc - util_optind > 1)
        return read_usage(argv[0]);
    const char* name = util_optind < argc ? argv[util_optind] : "-";

    /* the file read in the command's format */
    int opened;
    network_t* read = read_file(argv[0], name, single, &opened);
    if (!opened)
        return 1;

    /* a new network replaces the current one or is joined to it */
    int result = 1;
    if (read && append) {
        result = append_network(network, read);
        network_free(read);
    } else if (read) {
        result = replace_network(network, read);
    }
    if (result == 0)
        network_reset_short_name(*network);

    return result;
}

network_t* io_read_blif_file(const char* name) {
    int opened;
    network_t* network = read_file("read_blif", name, 1, &opened);
    if (network)
        network_reset_short_name(network);
    return network;
}
