// The command astg_csc: the current graph handed to petrify, which inserts
// state signals until every state has a code of its own, and its answer read
// back as the new current graph. petrify runs without a shell.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "astg/astg_internal.h"
#include "error/error.h"
#include "quor.h"
#include "util/util.h"

namespace {

const char* const petrify_name = "petrify";

// The two temporary files of a run: the graph written for petrify (in) and
// its answer (out), listed while they exist and removed however the run ends.
struct csc_files_t {
    char* in_name;
    char* out_name;
    csc_files_t() {
        in_name = util_tempnam(nullptr, "QUOR");
        util_temp_register(in_name);
        out_name = util_tempnam(nullptr, "QUOR");
        util_temp_register(out_name);
    }
    ~csc_files_t() {
        util_temp_release(in_name, 1);
        util_temp_release(out_name, 1);
        FREE(in_name);
        FREE(out_name);
    }
    csc_files_t(const csc_files_t&) = delete;
    csc_files_t& operator=(const csc_files_t&) = delete;
};

// petrify's arguments: "-stg", "-csc", then the command's own, each one
// word whatever it holds.
std::vector<char*> petrify_words(int argc, char** argv) {
    std::vector<char*> words = {(char*)petrify_name, (char*)"-stg", (char*)"-csc"};
    for (int i = 1; i < argc; i++)
        words.push_back(argv[i]);
    words.push_back(nullptr);
    return words;
}

// The command as the messages show it: "petrify -stg -csc " and every
// argument followed by a blank.
std::string command_text(int argc, char** argv) {
    std::string text = "petrify -stg -csc ";
    for (int i = 1; i < argc; i++)
        text += std::string(argv[i]) + " ";
    return text;
}

// Runs petrify, found along $PATH, with the given standard input and
// output (null: inherited); 0 when it exited with status 0. A program that
// cannot be found counts as a failed run.
int run_petrify(int argc, char** argv, const char* in_path, const char* out_path) {
    char* path = util_find_program(petrify_name);
    if (!path)
        return -1;
    std::vector<char*> words = petrify_words(argc, argv);
    int status = util_run_program(path, words.data(), in_path, out_path, nullptr);
    FREE(path);
    return status;
}

bool asks_for_help(int argc, char** argv) {
    for (int i = 1; i < argc; i++)
        if (strcmp(argv[i], "-h") == 0)
            return true;
    return false;
}

// Writes the graph to the input file, runs petrify and reads its answer;
// the new graph, or null after the failure was reported.
astg_graph_t* repair_through_petrify(astg_graph_t* graph, int argc, char** argv,
                                     const csc_files_t& files) {
    const std::string line =
        command_text(argc, argv) + " < " + files.in_name + " > " + files.out_name;

    /* the graph, written without implied places, for petrify to read */
    FILE* input = fopen(files.in_name, "w");
    if (!input) {
        fprintf(quorerr, "Error: cannot open temporary file\n");
        perror(files.in_name);
        return nullptr;
    }
    if (!graph->has_marking && !astg_one_sm_token(graph)) {
        fprintf(quorerr, "Error: no initial marking (use .marking in the STG to define it)\n");
        fclose(input);
        return nullptr;
    }
    astg_write(graph, 1, input);
    fclose(input);

    /* the run */
    if (run_petrify(argc, argv, files.in_name, files.out_name) != 0) {
        fprintf(quorerr, "command\n%s\nreturned non-zero exit status\n", line.c_str());
        return nullptr;
    }

    /* the answer */
    FILE* output = fopen(files.out_name, "r");
    if (!output) {
        fprintf(quorerr, "Error: cannot open output file\n");
        perror(files.out_name);
        return nullptr;
    }
    astg_graph_t* repaired = astg_read(output, files.out_name);
    fclose(output);
    if (!repaired)
        fprintf(quorerr, "Error in petrify output\n");
    return repaired;
}

} // namespace

int com_bwd_astg_csc(network_t** network, int argc, char** argv) {
    error_init();
    fprintf(quorout, "Running petrify\n");
    fprintf(quorout, "    (an outside program for asynchronous controllers,\n");
    fprintf(quorout, "    here inserting state signals for complete state coding)\n");

    /* the help form needs no graph */
    if (asks_for_help(argc, argv)) {
        run_petrify(argc, argv, "/dev/null", nullptr);
        return 0;
    }
    astg_graph_t* graph = astg_current(*network);
    if (!graph) {
        fprintf(quorerr, "There is no astg (use read_astg)\n");
        return 1;
    }

    csc_files_t files;
    astg_graph_t* repaired = repair_through_petrify(graph, argc, argv, files);
    if (!repaired)
        return 1;
    astg_set_current(network, repaired, 1);
    return 0;
}
