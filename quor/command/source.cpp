// `source`: runs the lines of a script file, or of standard input, through
// the interpreter; with -i the lines are recorded in the history, with -l
// or -t the script runs again while the network improves. Over-long lines,
// lines holding a NUL character and too deep nesting stop a script.
#include <cstdio>

#include "command/command_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Ends of input in a row that an interactive source warns about before it
// gives up.
constexpr int end_of_input_warnings = 5;

// The longest script line, its line end not counted. A longer line is
// refused whole, so that no piece of it runs as a command of its own.
constexpr int line_limit = 1023;

// The deepest nesting of scripts; a script that sources itself ends here.
constexpr int nesting_limit = 256;

// Scripts being run, the innermost included.
int nesting_depth = 0;

// What reading one script line gave.
enum class line_read { line, end_of_input, too_long, nul_byte };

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

// Reads one line with its line end, when it has one, into `line`, which
// holds line_limit + 2 characters. Reading stops at the first character that
// makes the line unusable, so an endless line ends too.
line_read read_script_line(FILE* stream, char* line) {
    int length = 0;
    for (;;) {
        int c = getc(stream);
        if (c == EOF) {
            line[length] = '\0';
            return length == 0 ? line_read::end_of_input : line_read::line;
        }
        if (c == '\0')
            return line_read::nul_byte;
        if (c == '\n') {
            line[length++] = '\n';
            line[length] = '\0';
            return line_read::line;
        }
        if (length == line_limit)
            return line_read::too_long;
        line[length++] = (char)c;
    }
}

// Reports a line that cannot be run; the script stops as after a failing line.
int refuse_line(line_read result, const char* path, int line_number) {
    if (result == line_read::too_long)
        fprintf(quorerr, "\"%s\", line %d: line longer than %d characters\n", path, line_number,
                line_limit);
    else
        fprintf(quorerr, "\"%s\", line %d: NUL character in line\n", path, line_number);
    return 1;
}

void record_history(const char* line) {
    lsNewEnd(command_hist, util_strsav(line), nullptr);
    if (quorhist) {
        fprintf(quorhist, "%s\n", line);
        fflush(quorhist);
    }
}

// Runs the script once: steps through its lines until the end of input or a
// failing line; the status of the run. `missing` tells whether the script
// could not be opened.
int run_script(network_t** network, const char* name, const source_options_t& options,
               bool& missing) {
    missing = false;
    /* a script that sources itself stops at the nesting limit */
    if (nesting_depth >= nesting_limit) {
        fprintf(quorerr, "source: scripts nested more than %d deep\n", nesting_limit);
        return 1;
    }

    char* path;
    FILE* stream = com_open_file(name, "r", &path, options.silent);
    if (!stream) {
        FREE(path);
        missing = true;
        return options.silent ? 0 : 1;
    }
    ++nesting_depth;

    char line[line_limit + 2];
    int line_number = 0;
    int status = 0;
    int ends_in_a_row = 0;
    for (;;) {
        /* the next line, after the prompt */
        clearerr(stream);
        if (options.prompt) {
            const char* text = com_get_flag("prompt");
            fputs(text ? text : "quor> ", stdout);
            fflush(stdout);
        }
        line_read result = read_script_line(stream, line);
        if (result == line_read::end_of_input) {
            if (!options.interactive)
                break;
            if (ends_in_a_row++ < end_of_input_warnings) {
                fprintf(quorerr, "\nUse \"quit\" to leave quor.\n");
                continue;
            }
            status = -1;
            break;
        }
        ++line_number;

        /* echo, record and run it; a line that cannot be run fails whole */
        if (result != line_read::line) {
            status = refuse_line(result, path, line_number);
        } else {
            if (options.echo)
                fputs(line, quorout);
            if (options.interactive && line[0] != '\0')
                record_history(line);
            status = com_execute(network, line);
        }
        if (status != 0) {
            if (stream != stdin && status > 0)
                fprintf(quorerr, "aborting 'source %s'\n", path);
            break;
        }
        ends_in_a_row = 0;
    }

    --nesting_depth;
    if (stream != stdin)
        fclose(stream);
    FREE(path);
    return status;
}

} // namespace

int com_source(network_t** network, int argc, char** argv) {
    source_options_t options;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "ipsxltm:")) != -1;) {
        switch (option) {
        case 'i':
            options.interactive = true;
            break;
        case 'p':
            options.prompt = true;
            break;
        case 's':
            options.silent = true;
            break;
        case 'x':
            options.echo = true;
            break;
        case 'l':
            options.by_literals = true;
            break;
        case 't':
            options.by_arrival = true;
            break;
        case 'm':
            options.model = delay_get_model_from_name(util_optarg);
            if (options.model == DELAY_MODEL_UNKNOWN) {
                fprintf(quorerr, "Unknown delay model %s\n", util_optarg);
                return source_usage();
            }
            break;
        default:
            return source_usage();
        }
    }
    if (util_optind >= argc)
        return source_usage();
    const char* name = argv[util_optind];

    /* the first run is not measured; a missing script ends the command */
    bool missing;
    int status = run_script(network, name, options, missing);
    if (status != 0 || missing || !(options.by_literals || options.by_arrival))
        return status;

    /* then run by run while the measure improves */
    for (;;) {
        status = run_script(network, name, options, missing);
        if (status != 0 || missing)
            return status;
        source_loop_step step = source_measure_run(network, options);
        if (step != source_loop_step::run_again)
            return step == source_loop_step::failed ? 1 : 0;
    }
}
