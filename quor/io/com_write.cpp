// The write commands: the current network written to a file, or to
// standard output, in a netlist format.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// 1 when every name of the network and of its don't-care network reads
// back from SLIF as itself; else 0 with the first other one in the error
// buffer, since the file would describe another network.
int slif_names_readable(network_t* network, int short_names) {
    for (network_t* part : {network, network->dc_network}) {
        const char* name = part ? slif_unwritable_name(part, short_names) : nullptr;
        if (name) {
            std::string text = std::string("write_slif: the name \"") + name +
                               "\" does not read back from SLIF as itself; nothing written\n";
            error_append(text.c_str());
            return 0;
        }
    }
    return 1;
}

// Writes the network (and its don't-care network) in SLIF when every
// statement fits the reader's statement length; else nothing, with the
// first statement too long in the error buffer.
bool write_slif_readable(FILE* file, network_t* network, int short_names, int netlist) {
    char* text = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&text, &size);
    if (!memory) {
        error_append("write_slif: out of memory\n");
        return false;
    }
    write_slif(memory, network, short_names, netlist, 1);
    if (network->dc_network) {
        io_fputs_break(memory, "\nDon't care:\n");
        write_slif(memory, network->dc_network, short_names, netlist, 0);
        io_fputc_break(memory, '\n');
    }
    fclose(memory);
    std::string overlong = slif_overlong_statement(text);
    if (!overlong.empty()) {
        std::string message = "write_slif: the statement of \"" + overlong +
                              "\" is longer than a SLIF statement can be; nothing written\n";
        error_append(message.c_str());
    } else {
        fwrite(text, 1, size, file);
    }
    free(text);
    return overlong.empty();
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
        if (!slif_names_readable(network, short_names))
            return WRITER_FAILED;
        write_slif_warnings();
        return write_slif_readable(file, network, short_names, netlist) ? WRITTEN
                                                                         : WRITER_FAILED;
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
