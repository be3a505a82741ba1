// The commands state_minimize and state_assign: the current graph handed to
// an outside state minimiser or state assigner as a KISS2 table, and its
// answer (a smaller table, or an encoded network in BLIF) read back in place
// of the current network.
#include <cstring>
#include <string>

#include "error/error.h"
#include "io/io.h"
#include "network/network.h"
#include "quor.h"
#include "stg/stg.h"
#include "stg/stg_internal.h"
#include "util/util.h"

using namespace stg_internal;

namespace {

// What differs between the two commands.
struct program_kind_t {
    const char* usage;
    const char* default_program;
    const char* known[3]; // programs announced by a banner; null-padded
    const char* banner;   // the banner's text after the program's name
    bool help_word;       // "-help" asks for the help as "-h" does
    const char* failure;  // the message of a non-zero exit status
};

const program_kind_t minimize_kind = {
    "usage: state_mininimize program_name options\n",
    "stamina",
    {"stamina", "vindel", "plomb"},
    " (state minimization)",
    false,
    "state minimization program returned non-zero exit status\n",
};

const program_kind_t assign_kind = {
    "usage: state_assign program_name options\n",
    "tarvo",
    {"tarvo", "kesti", nullptr},
    " (state assignment)",
    true,
    "state assignment program returned non-zero exit status\n",
};

bool is_known(const program_kind_t& kind, const char* word) {
    for (const char* known : kind.known)
        if (known && strcmp(known, word) == 0)
            return true;
    return false;
}

// One run of the program on the current graph: the files, the words, the
// command line as the messages show it, and whether the help is asked for.
struct program_run_t {
    outside_files_t files;
    char* default_word[1] = {nullptr};
    char** words = nullptr;
    int count = 0;
    std::string command;
    bool help = false;
};

/* steps 4 to 6: the program's words, the command line, the banner */
void choose_program(const program_kind_t& kind, int argc, char** argv, program_run_t& run) {
    const char* in = run.files.in_name;
    const char* out = run.files.out_name;
    if (argc <= 1) {
        run.default_word[0] = (char*)kind.default_program;
        run.words = run.default_word;
        run.count = 1;
        run.command = std::string(kind.default_program) + " < " + in + " > " + out;
        fprintf(quorout, "Running %s%s\n", kind.default_program, kind.banner);
        return;
    }
    run.words = argv + 1;
    run.count = argc - 1;
    if (is_known(kind, argv[1]))
        fprintf(quorout, "Running %s%s\n", argv[1], kind.banner);
    std::string text;
    for (int i = 1; i < argc; i++) {
        text += std::string(argv[i]) + " ";
        run.help = run.help || strcmp(argv[i], "-h") == 0 ||
                   (kind.help_word && strcmp(argv[i], "-help") == 0);
    }
    run.command = text + " < " + in + " > " + out;
}

// Steps 1 to 11, common to both commands: 1 with the failure reported, 0
// with the program's answer open in *answer, or 2 after the help form.
int run_program_on_graph(const program_kind_t& kind, network_t* network, int argc, char** argv,
                         program_run_t& run, FILE** answer) {
    /* options: only -x means something */
    util_getopt_reset();
    for (int c; (c = util_getopt(argc, argv, "x")) != -1;) {
        if (c == 'x') {
            fprintf(quorerr, "%s", kind.usage);
            return 1;
        }
    }
    error_init();
    stg_t* stg = network_stg(network);
    if (!stg) {
        fprintf(quorerr, "There is no stg\n");
        return 1;
    }
    choose_program(kind, argc, argv, run);

    /* the table for the program, or its help */
    FILE* file = fopen(run.files.in_name, "w");
    if (!file) {
        fprintf(quorerr, "Error: cannot open temporary file - %s\n", run.files.in_name);
        return 1;
    }
    if (run.help) {
        fclose(file);
        run_outside_program(run.words, run.count, run.files.in_name, run.files.out_name);
        return 2;
    }
    if (!write_kiss(file, stg)) {
        fprintf(quorerr, "Error in write_kiss\n");
        fclose(file);
        return 1;
    }
    fclose(file);

    /* the program, then its answer */
    if (run_outside_program(run.words, run.count, run.files.in_name, run.files.out_name) != 0) {
        fprintf(quorerr, "%s%s\n", kind.failure, run.command.c_str());
        return 1;
    }
    *answer = fopen(run.files.out_name, "r");
    if (!*answer) {
        fprintf(quorerr, "Error: cannot open output file - %s\n", run.files.out_name);
        return 1;
    }
    return 0;
}

void print_reader_warnings() {
    if (*error_string())
        fprintf(quorerr, "%s", error_string());
}

} // namespace

int stg_internal::com_stg_state_minimize(network_t** network, int argc, char** argv) {
    program_run_t run;
    FILE* answer = nullptr;
    stg_t* old_stg = *network ? network_stg(*network) : nullptr;
    const int old_states = old_stg ? get_int(old_stg, STG_NUM_STATES) : 0;
    int status = run_program_on_graph(minimize_kind, *network, argc, argv, run, &answer);
    if (status != 0)
        return status == 2 ? 0 : 1;

    /* the smaller table */
    stg_t* stg = nullptr;
    if (!read_kiss(answer, &stg)) {
        fprintf(quorerr, "Error in state minimization program output:\n");
        fprintf(quorerr, "read_kiss: %s\n", error_string());
        stg_free(stg);
        fclose(answer);
        return 1;
    }
    fclose(answer);
    print_reader_warnings();
    stg_copy_names(old_stg, stg);
    stg_copy_clock_data(old_stg, stg);

    /* on an empty network with the graph's inputs, outputs and clock */
    network_t* minimized = network_alloc();
    network_set_stg(minimized, stg);
    if (!finish_rebuilt_network(minimized, stg)) {
        network_free(minimized);
        return 1;
    }
    replace_network(network, minimized);
    fprintf(quorout, "Number of states in original machine : %d\n", old_states);
    fprintf(quorout, "Number of states in minimized machine : %d\n", get_int(stg, STG_NUM_STATES));
    return 0;
}

int stg_internal::com_stg_state_assign(network_t** network, int argc, char** argv) {
    program_run_t run;
    FILE* answer = nullptr;
    int status = run_program_on_graph(assign_kind, *network, argc, argv, run, &answer);
    if (status != 0)
        return status == 2 ? 0 : 1;
    stg_t* old_stg = network_stg(*network);

    /* the encoded network */
    network_t* assigned = nullptr;
    read_register_filename(run.files.out_name);
    int read = read_blif(answer, &assigned);
    read_register_filename(nullptr);
    fclose(answer);
    if (read != 1 || !assigned) {
        fprintf(quorerr, "Error in state assignment program output:\n");
        fprintf(quorerr, "read_blif: %s\n", error_string());
        network_free(assigned);
        return 1;
    }
    print_reader_warnings();

    /* an encoded table alone becomes logic */
    if (network_num_pi(assigned) == 0 || network_num_po(assigned) == 0) {
        network_t* rebuilt = stg_to_network(network_stg(assigned), 1);
        if (!rebuilt) {
            network_free(assigned);
            return 1;
        }
        network_set_stg(assigned, nullptr);
        network_free(assigned);
        assigned = rebuilt;
    }

    /* named, clocked and timed after the current graph */
    if (!finish_rebuilt_network(assigned, old_stg)) {
        network_free(assigned);
        return 1;
    }
    if (stg_t* stg = network_stg(assigned)) {
        free_clock_data(get_clock(stg));
        stg_copy_clock_data(old_stg, stg);
    }
    replace_network(network, assigned);
    return 0;
}
