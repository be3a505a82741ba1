// The _genlib_print command: a gate library written as its BLIF library
// models.
#include <cstdio>

#include "command/command.h"
#include "error/error.h"
#include "genlib/genlib_internal.h"
#include "io/io.h"
#include "quor.h"
#include "util/util.h"

namespace {

int genlib_print_usage() {
    fprintf(quorerr, "_genlib_print [-d] [-o outfile] lib.genlib\n");
    fprintf(quorerr, "\t-d : use nand gates\n");
    fprintf(quorerr, "\t-o outfile : outputs to outfile instead of quorout\n");
    return 1;
}

// Closes a stream opened by the command, never a standard one.
void close_opened(FILE* stream) {
    if (stream && stream != stdin && stream != stdout && stream != quorout)
        fclose(stream);
}

} // namespace

int com_genlib_print(network_t** network, int argc, char** argv) {
    /* options */
    int use_nand = 0;
    const char* out_name = nullptr;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "do:")) != -1;) {
        switch (option) {
        case 'd':
            use_nand = 1;
            break;
        case 'o':
            out_name = util_optarg;
            break;
        default:
            return genlib_print_usage();
        }
    }
    if (argc - util_optind != 1)
        return genlib_print_usage();

    /* the output, then the library */
    FILE* out = quorout;
    if (out_name) {
        out = com_open_file(out_name, "w", nullptr, 0);
        if (!out)
            return 1;
    }
    const char* name = argv[util_optind];
    FILE* file = com_open_file(name, "r", nullptr, 0);
    if (!file) {
        close_opened(out);
        return 1;
    }

    /* the conversion; its message on failure */
    error_init();
    int result = genlib_parse_library(file, name, out, !use_nand) ? 0 : 1;
    if (result)
        fputs(error_string(), quorerr);
    read_register_filename(nullptr);
    close_opened(file);
    close_opened(out);
    return result;
}
