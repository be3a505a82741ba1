// The write commands: the current network written to a file, or to
// standard output, in a netlist format.
#include <cstdio>
#include <cstring>

#include "error/error.h"
#include "io/io_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

// What SLIF cannot say of a network, told before it is written.
void write_slif_warnings() {
    fprintf(quorerr, "WARNING:\n\n");
    fprintf(quorerr,
            "   Clock events have no equivalent SLIF structure and will not be printed.\n");
    fprintf(quorerr, "Synch edges, which depend on clock edges, will also not be printed.\n\n");
    fprintf(quorerr,
            "   SLIF supports only rising edge D flip-flops. Every latch is printed as a\n");
    fprintf(quorerr,
            "rising edge D-ff.  Also, SLIF does not store the reset state for a latch.\n\n");
}

int write_usage(const char* command) {
    fprintf(quorerr, "usage: %s [-s] [filename]\n", command);
    fprintf(quorerr, "    -s\t\tuse network short-names\n");
    if (strcmp(command, "write_blif") == 0 || strcmp(command, "write_slif") == 0)
        fprintf(quorerr, "    -n\t\tuse net-list format when possible\n");
    if (strcmp(command, "write_slif") == 0)
        fprintf(quorerr, "    -d\t\tprint the slif-format delay information\n");
    return 1;
}

// What became of a write.
enum write_status_t {
    WRITTEN = 0,
    NO_FORMAT = 1,    // the command names no format
    WRITER_FAILED = 2 // the writer wrote nothing usable; its messages stand
};

// Writes the network in the command's format.
write_status_t write_format(const char* command, FILE* file, network_t* network, int short_names,
                            int netlist) {
    if (strcmp(command, "write_blif") == 0) {
        write_blif(file, network, short_names, netlist);
        return WRITTEN;
    }
    if (strcmp(command, "write_slif") == 0) {
        write_slif_warnings();
        write_slif(file, network, short_names, netlist, 1);
        if (network->dc_network) {
            io_fputs_break(file, "\nDon't care:\n");
            write_slif(file, network->dc_network, short_names, netlist, 0);
            io_fputc_break(file, '\n');
        }
        return WRITTEN;
    }
    if (lsLength(network->latch) > 0 &&
        (strcmp(command, "write_eqn") == 0 || strcmp(command, "write_pla") == 0))
        fprintf(quorout, "Warning: only combinational portion is being written.\n");
    if (strcmp(command, "write_pla") == 0) {
        write_pla(file, network);
        return WRITTEN;
    }
    if (strcmp(command, "write_eqn") == 0) {
        write_eqn(file, network, short_names);
        if (network->dc_network) {
            io_fputs_break(file, "\nDon't care:\n");
            write_eqn(file, network->dc_network, short_names);
            io_fputc_break(file, '\n');
        }
        return WRITTEN;
    }
    if (strcmp(command, "write_bdnet") == 0)
        return write_bdnet(file, network) ? WRITTEN : WRITER_FAILED;
    if (strcmp(command, "write_kiss") == 0)
        return write_kiss(file, network_stg(network)) ? WRITTEN : WRITER_FAILED;
    fprintf(quorerr, " ... how did I get here ?\n");
    return NO_FORMAT;
}

} // namespace

int com_write(network_t** network, int argc, char** argv) {
    /* options, then at most one file name */
    int short_names = 0, netlist = 0;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "snd")) != -1;) {
        switch (option) {
        case 's':
            short_names = 1;
            break;
        case 'n':
            netlist = 1;
            break;
        case 'd':
            break;
        default:
            return write_usage(argv[0]);
        }
    }
    if (argc - util_optind > 1)
        return write_usage(argv[0]);
    const char* name = util_optind < argc ? argv[util_optind] : "-";

    /* the file; then the network in the command's format */
    io_output_file_t output;
    FILE* file = io_output_open(name, &output);
    if (!file) {
        FREE(output.path);
        return 1;
    }
    error_init();
    write_status_t status = write_format(argv[0], file, *network, short_names, netlist);

    /* a writer that failed leaves no file and shows its messages; a failed
       write is reported like a failed open */
    if (status == WRITER_FAILED) {
        io_output_discard(&output);
        const char* errors = error_string();
        if (errors)
            fputs(errors, quorerr);
        return 1;
    }
    return io_output_close(&output) || status != WRITTEN;
}
