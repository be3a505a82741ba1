// `source`: runs the lines of a script file, or of standard input, through
// the interpreter; with -i the lines are recorded in the history.
#include <cstdio>

#include "command/command_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Ends of input in a row that an interactive source warns about before it
// gives up.
constexpr int end_of_input_warnings = 5;

int source_usage() {
    fprintf(quorerr, "source [-psx] filename\n");
    fprintf(quorerr, "\t-p supply prompt before reading each line\n");
    fprintf(quorerr, "\t-s silently ignore nonexistant file\n");
    fprintf(quorerr, "\t-x echo each line as it is executed\n");
    fprintf(quorerr, "\t-l loop while literal count decreases\n");
    fprintf(quorerr, "\t-t loop white the arrival time decreases\n");
    fprintf(quorerr, "\t-m model : delay model to measure arrival time with\n");
    return 1;
}

void record_history(const char* line) {
    lsNewEnd(command_hist, util_strsav(line), nullptr);
    if (quorhist) {
        fprintf(quorhist, "%s\n", line);
        fflush(quorhist);
    }
}

} // namespace

int com_source(network_t** network, int argc, char** argv) {
    bool interactive = false, prompt = false, silent = false, echo = false;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "ipsx")) != -1;) {
        switch (option) {
        case 'i':
            interactive = true;
            break;
        case 'p':
            prompt = true;
            break;
        case 's':
            silent = true;
            break;
        case 'x':
            echo = true;
            break;
        default:
            return source_usage();
        }
    }
    if (util_optind >= argc)
        return source_usage();

    char* path;
    FILE* stream = com_open_file(argv[util_optind], "r", &path, silent);
    if (!stream) {
        FREE(path);
        return silent ? 0 : 1;
    }

    char line[1024];
    int status = 0;
    int ends_in_a_row = 0;
    for (;;) {
        /* the next line, after the prompt */
        clearerr(stream);
        if (prompt) {
            const char* text = com_get_flag("prompt");
            fputs(text ? text : "quor> ", stdout);
            fflush(stdout);
        }
        if (!fgets(line, sizeof line, stream)) {
            if (!interactive)
                break;
            if (ends_in_a_row++ < end_of_input_warnings) {
                fprintf(quorerr, "\nUse \"quit\" to leave quor.\n");
                continue;
            }
            status = -1;
            break;
        }

        /* echo, record and run it */
        if (echo)
            fputs(line, quorout);
        if (interactive && line[0] != '\0')
            record_history(line);
        status = com_execute(network, line);
        if (status != 0) {
            if (stream != stdin && status > 0)
                fprintf(quorerr, "aborting 'source %s'\n", path);
            break;
        }
        ends_in_a_row = 0;
    }

    if (stream != stdin)
        fclose(stream);
    FREE(path);
    return status;
}
