// The library commands: read_library loads gate-library text (through its
// BLIF models in a scratch file) or library BLIF; print_library and
// _dump_patterns print the current library, a class, or the gates'
// parameters.
#include <cstdio>

#include "command/command.h"
#include "error/error.h"
#include "genlib/genlib.h"
#include "io/io.h"
#include "latch/latch.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Returns 1, the command's failure status, so that callers can print the usage and leave in one
// statement.
int read_library_usage() {
    fprintf(quorerr, "usage: read_library [-adnr] filename\n");
    fprintf(quorerr, "\t-a\t\tappend to current library\n");
    fprintf(quorerr, "\t-i\t\tsuppress add inverters\n");
    fprintf(quorerr, "\t-n\t\tuse NAND gates (instead of NOR)\n");
    fprintf(quorerr, "\t-r\t\tread raw blif (rather than genlib)\n");
    return 1;
}

int print_library_usage() {
    fprintf(quorerr, "usage: print_library [-afhlrG] [function-string]\n");
    fprintf(quorerr, "       -a\t\tasynchronous latches only\n");
    fprintf(quorerr, "       -f\t\tfalling_edge latches only\n");
    fprintf(quorerr, "       -h\t\tactive_high latches only\n");
    fprintf(quorerr, "       -l\t\tactive_low latches only\n");
    fprintf(quorerr, "       -r\t\trising_edge latches only\n");
    fprintf(quorerr, "       -G\t\tprint library gate params\n");
    return 1;
}

// Shared by com_print_library and com_dump_patterns, so both commands report a missing library
// under the print_library prefix.
int no_library() {
    fprintf(quorerr, "print_library: no current library\n");
    return 1;
}

// Closes a stream the command opened, never standard input.
void close_input(FILE* file) {
    if (file != stdin)
        fclose(file);
}

// The library text converted into BLIF models in a rewound scratch stream;
// null after the message. The input is closed either way.
FILE* converted_library(FILE* file, const char* name, int use_nand) {
    FILE* scratch = util_tmpfile();
    if (!scratch) {
        fprintf(quorerr, "Error opening temporary file\n");
        close_input(file);
        return nullptr;
    }
    // Reset before the parse, so that the text printed from error_string() on failure belongs to
    // this parse.
    error_init();
    // The last argument is the inverse of the option: with -n use_nand is 1 and 0 is passed,
    // without it 1 is passed.
    int converted = genlib_parse_library(file, name, scratch, !use_nand);
    close_input(file);
    if (!converted) {
        fputs(error_string(), quorerr);
        fclose(scratch);
        return nullptr;
    }
    // The parse leaves the stream positioned after the text it wrote; without the rewind the
    // caller would start reading at the end.
    rewind(scratch);
    return scratch;
}

} // namespace

// Works in two steps: genlib text is first turned into BLIF in a scratch stream, then
// lib_read_blif loads that stream. With -r the first step is skipped and the opened file goes to
// the loader as it is.
int com_read_library(network_t**, int argc, char** argv) {
    int append = 0, add_inverters = 1, use_nand = 0, raw = 0;
    util_getopt_reset();
    for (int c; (c = util_getopt(argc, argv, "ainrbs")) != -1;) {
        switch (c) {
        case 'a':
            append = 1;
            break;
        case 'i':
            add_inverters = 0;
            break;
        case 'n':
            use_nand = 1;
            break;
        case 'r':
            raw = 1;
            break;
        default:
            return read_library_usage();
        }
    }
    if (argc - util_optind != 1)
        return read_library_usage();

    /* the stream of library BLIF */
    const char* name = argv[util_optind];
    FILE* file = com_open_file(name, "r", nullptr, 0);
    if (!file)
        return 1;
    // On success `file` now names the scratch stream, the original having been closed by the
    // conversion, so the later close_input() acts on the scratch. On failure there is nothing left
    // to close, but the registered file name must be cleared here because the common path below is
    // not reached.
    if (!raw && !(file = converted_library(file, name, use_nand))) {
        read_register_filename(nullptr);
        return 1;
    }

    /* the load: into the current library, or a new one that replaces it */
    library_t* previous = lib_current_library;
    // The loader works through the address of the global pointer: null makes it start a new
    // library, while -a leaves the current one in place to be extended.
    if (!append)
        lib_current_library = nullptr;
    error_init();
    int loaded = lib_read_blif(file, name, add_inverters, use_nand, &lib_current_library);
    close_input(file);
    read_register_filename(nullptr);
    if (!loaded) {
        fputs(error_string(), quorout);
        // The old library has not been freed yet, so a failed load can simply put its pointer
        // back.
        lib_current_library = previous;
        return 1;
    }
    // Freed only after a successful load. With -a, `previous` is the very library just extended
    // and still current, so it must be kept.
    if (!append && previous)
        lib_free(previous);
    return 0;
}

int com_print_library(network_t**, int argc, char** argv) {
    library_t* library = lib_get_library();
    if (!library)
        return no_library();

    /* the gate type asked for, or the gates' parameters */
    int type = COMBINATIONAL;
    bool gate_params = false;
    util_getopt_reset();
    // Each latch option overwrites `type`, so the last one wins: `-f -r` looks for RISING_EDGE.
    // With none of them the search is for COMBINATIONAL.
    for (int c; (c = util_getopt(argc, argv, "afhlrG")) != -1;) {
        switch (c) {
        case 'a':
            type = ASYNCH;
            break;
        case 'f':
            type = FALLING_EDGE;
            break;
        case 'h':
            type = ACTIVE_HIGH;
            break;
        case 'l':
            type = ACTIVE_LOW;
            break;
        case 'r':
            type = RISING_EDGE;
            break;
        case 'G':
            gate_params = true;
            break;
        default:
            return print_library_usage();
        }
    }
    // This returns before the remaining words are counted, so a function string given together
    // with -G has no effect.
    if (gate_params) {
        for (lsHandle_t* item = library->gates->first; item; item = item->next)
            lib_dump_gate((lib_gate_t*)item->data);
        return 0;
    }

    /* the whole library, or the class of one function */
    int words = argc - util_optind;
    // Without a function string the whole library is dumped and `type` plays no part.
    if (words == 0) {
        lib_dump(quorout, library, 0);
        return 0;
    }
    if (words > 1)
        return print_library_usage();
    error_init();
    network_t* network = read_eqn_string(argv[util_optind]);
    if (!network) {
        fputs(error_string(), quorerr);
        return 1;
    }
    lib_class_t* class_p = lib_get_class_by_type(network, library, type);
    // The parsed network serves only as the key of the lookup. Releasing it before the null test
    // covers both the found and the not found path.
    network_free(network);
    if (!class_p) {
        fprintf(quorerr, "print_library: cannot find class for given function\n");
        return 1;
    }
    lib_dump_class(quorout, class_p);
    return 0;
}

int com_dump_patterns(network_t**, int, char**) {
    library_t* library = lib_get_library();
    if (!library)
        return no_library();
    // Differs from print_library's full dump only in the last argument, 1 here and 0 there.
    lib_dump(quorout, library, 1);
    return 0;
}
