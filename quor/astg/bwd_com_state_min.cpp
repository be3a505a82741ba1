// The commands astg_state_min (the flow table of the network's state
// transition graph minimised by an outside minimiser, run without a shell)
// and astg_add_state (state signals inserted into the signal transition
// graph).
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

#include "astg/astg_internal.h"
#include "astg/bwd_internal.h"
#include "espresso/espresso.h"
#include "io/io.h"
#include "network/network.h"
#include "quor.h"
#include "stg/stg.h"
#include "util/util.h"

namespace {

const char* const obsolete_warning = "Warning: this command is obsolete; use astg_csc\n";

const char* const astg_state_minimize_usage[] = {
    "usage: %s [-v debug_level] [-p minimized_file] [-c \"command\"]",
    "          [-b|-B] [-g|-G] [-u] [-m|-M] [-o #] [-f signal_cost_file]",
    "    Minimizes the flow table associated with the STG",
    "    -c: use the specified command for flow table minimization",
    "        (default: \"plomb -c\")",
    "    -B: use BDDs to find the set of partitioning signals",
    "        (default: iteratively improve the set)",
    "    -b: use BDDs to find the initial set of partitioning signals",
    "        (default: all the signals if removing, no signals if adding)",
    "    -M: use minimum cover to find the set of partitioning signals",
    "        (default: iteratively improve the set)",
    "    -o: if -M is specified, defines the binate covering option",
    "    -m: use minimum cover to find the initial set of partitioning signals",
    "        (default: all the signals if removing, no signals if adding)",
    "    -g: use a greedy algorithm to improve the initial set",
    "        (default: use exhaustive branch and bound)",
    "    -G: use a VERY greedy algorithm to improve the initial set",
    "        (default: use exhaustive branch and bound)",
    "    -u: add signals to an initially empty set",
    "        (default: remove signals from the initial set)",
    "    -p: do not call the minimizer, just read the specified minimized file",
    nullptr,
};

const char* const astg_add_state_usage[] = {
    "usage: %s [-v debug_level] [-m]",
    "    Insert state variables to guarantee Complete State Coding",
    "    -m: do not preserve the original marking",
    nullptr,
};

// The options of astg_state_min.
struct state_min_options {
    // For the bdd, greedy and cover modes 0 means not asked for, 1 the small letter and 2 the
    // capital. removal starts at 1, and -u clears it to add signals to an empty set instead.
    int bdd_mode = 0, greedy_mode = 0, cover_mode = 0, removal = 1, cover_option = 4096;
    int level = 0;
    // Opened during parsing. Whoever closes it after reading sets it to null, which is how the
    // command knows whether a close is still due.
    FILE* costs = nullptr;
    std::string command = "plomb -c ";
    const char* minimized = nullptr; // given with -p: the user's file
    bool bad = false;
};

// A bad option is noted and the scan goes on, so the caller gets the whole result, including a
// cost file already open that it has to close.
state_min_options parse_state_min(int argc, char** argv) {
    state_min_options o;
    bool improves = false;
    util_getopt_reset();
    for (int c; (c = util_getopt(argc, argv, "bBgGmMuf:o:v:c:p:")) != -1;) {
        switch (c) {
        case 'b': o.bdd_mode = 1; break;
        case 'B': o.bdd_mode = 2; break;
        case 'g': o.greedy_mode = 1; improves = true; break;
        case 'G': o.greedy_mode = 2; improves = true; break;
        case 'm': o.cover_mode = 1; improves = true; break;
        case 'M': o.cover_mode = 2; improves = true; break;
        case 'u': o.removal = 0; break;
        case 'o': o.cover_option = (int)strtol(util_optarg, nullptr, 10); break;
        case 'v': o.level = (int)strtol(util_optarg, nullptr, 10); break;
        case 'c': o.command = util_optarg; break;
        case 'p': o.minimized = util_optarg; break;
        case 'f':
            // A second -f replaces the first, whose file would otherwise stay open with no pointer
            // left to it.
            if (o.costs)
                fclose(o.costs);
            o.costs = fopen(util_optarg, "r");
            if (!o.costs) {
                fprintf(quorerr, "%s: %s\n", util_optarg, strerror(errno));
                o.bad = true;
            }
            break;
        default: o.bad = true; break;
        }
    }
    // The options -g, -G, -m and -M cannot be combined with -u. The test waits for the end of the
    // scan so that the order does not matter: "-u -g" and "-g -u" are both refused.
    if (improves && !o.removal)
        o.bad = true;
    return o;
}

// The KISS file and the minimiser's answer of one run: temporary files
// listed while they exist and removed on every path; an answer file named
// by the user is left alone.
struct minimiser_files {
    char* kiss;
    char* answer;
    bool own_answer;
    // own_answer is true when no -p file was given; it decides here where the name comes from and
    // in the destructor whether the file may be removed.
    explicit minimiser_files(const char* given) : own_answer(given == nullptr) {
        kiss = util_tempnam(nullptr, "QUOR");
        util_temp_register(kiss);
        if (own_answer) {
            answer = util_tempnam(nullptr, "QUOR");
            util_temp_register(answer);
        } else {
            // Copied so that the destructor can free both names alike, whichever way the answer's
            // name was obtained.
            answer = util_strsav(given);
        }
    }
    ~minimiser_files() {
        // The names are still needed to remove the files, so the releases come before the frees.
        util_temp_release(kiss, 1);
        if (own_answer)
            util_temp_release(answer, 1);
        FREE(kiss);
        FREE(answer);
    }
    // A copy would hold the same two names, and its destructor would release and free them a
    // second time.
    minimiser_files(const minimiser_files&) = delete;
    minimiser_files& operator=(const minimiser_files&) = delete;
};

// Runs the command text (program and arguments split at blanks; the
// program looked up along $PATH) with the KISS file as standard input and
// the answer file as standard output; 0 after exit status 0.
int run_minimiser(const std::string& command, const minimiser_files& files) {
    std::vector<std::string> words;
    // Empty pieces between neighbouring blanks are dropped, so the default "plomb -c " gives the
    // two words "plomb" and "-c" and nothing for the trailing blank. Quotes have no meaning here:
    // a quoted argument with a blank in it is still split.
    for (size_t at = 0; at < command.size();) {
        size_t end = command.find_first_of(" \t", at);
        if (end == std::string::npos)
            end = command.size();
        if (end > at)
            words.push_back(command.substr(at, end - at));
        at = end + 1;
    }
    // A command with no words gives -1, as does a program that is not found; the caller takes
    // anything but 0 as failure.
    if (words.empty())
        return -1;
    char* path = util_find_program(words[0].c_str());
    if (!path)
        return -1;
    std::vector<char*> argv;
    // The pointers lead into the strings held by words, so the loop must go by reference and words
    // must not change until the program has run.
    for (std::string& word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    int status = util_run_program(path, argv.data(), files.kiss, files.answer, nullptr);
    FREE(path);
    return status;
}

// A whitespace-separated word of the file, whole; false at the end.
bool read_word(FILE* file, std::string& word) {
    word.clear();
    int c;
    // The end of file is tested before isspace, and the loop leaves c at the first character of
    // the word or at the end.
    while ((c = getc(file)) != EOF && isspace(c)) {
    }
    for (; c != EOF && !isspace(c); c = getc(file))
        word += (char)c;
    // The blank that ended the word goes back to the stream, so the next read starts right behind
    // the word.
    if (c != EOF)
        ungetc(c, file);
    return !word.empty();
}

// The pairs "name cost" of the cost file until a read fails.
st_table_t* read_costs(FILE* file) {
    st_table_t* costs = st_init_table(strcmp, st_strhash);
    std::string name;
    int cost;
    // Reading stops at the first incomplete pair and keeps what came before: "a 3 b x" leaves only
    // a with cost 3.
    while (read_word(file, name) && fscanf(file, "%d", &cost) == 1) {
        char* key = (char*)name.c_str();
        // st_delete puts the table's own key into key, so the free hits the stored copy and not
        // the buffer of name. With "a 3 a 5" the old key is freed and a ends with cost 5: the last
        // pair wins.
        if (st_delete(costs, &key, nullptr))
            FREE(key);
        st_insert(costs, util_strsav(name.c_str()), (char*)(intptr_t)cost);
    }
    return costs;
}

// The costs are integers kept in the pointer values, so only the key copies need freeing, and that
// has to happen while the table can still be walked.
void free_costs(st_table_t* costs) {
    st_generator_t* gen = st_init_gen(costs);
    char* key;
    while (st_gen(gen, &key, nullptr))
        FREE(key);
    st_free_gen(gen);
    st_free_table(costs);
}

// Steps 5 to 10: the class record of the minimiser's answer, or null after
// the report.
bwd_classes_t* minimiser_classes(network_t* network, const state_min_options& o) {
    // The destructor runs at every return below, so no path has to remove the temporary files
    // itself.
    minimiser_files files(o.minimized);
    // This text only serves the messages. run_minimiser gets the bare command and opens the files
    // itself, while with -p the user can paste the line into a shell.
    std::string line = o.command + " < " + files.kiss + " > " + files.answer;

    /* the table for the minimiser */
    FILE* kiss = fopen(files.kiss, "w");
    if (!kiss) {
        fprintf(quorerr, "error: can not open temporary file - %s\n", files.kiss);
        return nullptr;
    }
    if (!write_kiss(kiss, network_stg(network))) {
        fprintf(quorerr, "error in write_kiss\n");
        fclose(kiss);
        return nullptr;
    }
    // Closing flushes the table to disk; the minimiser opens the file by name and could otherwise
    // see only part of it.
    fclose(kiss);

    /* the minimiser, or the user in its place */
    if (!o.minimized) {
        if (run_minimiser(o.command, files) != 0) {
            fprintf(quorerr, "state minimization program returned non-zero exit status\n%s\n",
                    line.c_str());
            return nullptr;
        }
    } else {
        fprintf(quorerr, "please issue\n%s\nand then\nkill -CONT %d\n", line.c_str(),
                (int)getpid());
        // The process stops itself on the next line, and a message still in the buffer would not
        // be seen until it was continued. The user runs the printed command, then the kill, and
        // the code goes on to read the file given with -p.
        fflush(quorerr);
        kill(getpid(), SIGSTOP);
        fprintf(quorerr, "continuing\n");
    }

    /* its answer */
    FILE* answer = fopen(files.answer, "r");
    if (!answer) {
        fprintf(quorerr, "error: can not open output file - %s\n", files.answer);
        return nullptr;
    }
    // The answer is read against the same graph the KISS file was written from, so the network's
    // graph must not be replaced before this point; state_minimize does so only later.
    bwd_classes_t* record = bwd_read_equiv_states(answer, network_stg(network));
    if (!record)
        fprintf(quorerr, "Error in state minimization program output\n");
    fclose(answer);
    return record;
}

int state_minimize(network_t* network, astg_graph_t* astg, state_min_options& o) {
    if (!astg)
        return 1;
    if (!network_stg(network)) {
        fprintf(quorerr, "No State Transition Graph (use astg_to_stg)\n");
        return 1;
    }
    bwd_classes_t* record = minimiser_classes(network, o);
    if (!record)
        return 1;

    /* the partition under the signal costs */
    st_table_t* costs = nullptr;
    // The file is closed as soon as the table is built, and the pointer cleared so that
    // com_bwd_astg_state_minimize does not close it again. Without -f the null table is passed on.
    if (o.costs) {
        costs = read_costs(o.costs);
        fclose(o.costs);
        o.costs = nullptr;
    }
    stg_t* reduced = bwd_state_minimize(astg, record, o.cover_mode, o.greedy_mode, o.removal,
                                        o.cover_option, o.bdd_mode, costs);
    if (costs)
        free_costs(costs);
    // No reduced graph: the record is taken apart here, member by member, and the network keeps
    // the graph it had.
    if (!reduced) {
        array_free(record->states);
        st_free_table(record->index);
        sf_free(record->classes);
        FREE(record);
        return 1;
    }
    FREE(record);

    /* the reduced graph replaces the network's */
    stg_free(network_stg(network));
    // The pointer is cleared right after the graph is freed, so a reduced graph that fails the
    // check leaves the network without a graph instead of with a freed one.
    network_set_stg(network, nullptr);
    if (!stg_check(reduced)) {
        fprintf(quorerr, "stg check failed\n");
        // The network does not hold the reduced graph yet, so it has to be freed here.
        stg_free(reduced);
        return 1;
    }
    network_set_stg(network, reduced);
    return 0;
}

} // namespace

int com_bwd_astg_state_minimize(network_t** network, int argc, char** argv) {
    state_min_options o = parse_state_min(argc, argv);
    fprintf(quorerr, "%s", obsolete_warning);
    if (o.bad) {
        if (o.costs)
            fclose(o.costs);
        astg_usage(astg_state_minimize_usage, argv[0]);
        return 1;
    }
    astg_debug_flag = o.level;
    int status = state_minimize(*network, astg_current(*network), o);
    // Still open only when state_minimize returned before reading the costs, for instance because
    // there was no graph or the minimiser failed.
    if (o.costs)
        fclose(o.costs);
    astg_debug_flag = 0;
    return status;
}

int com_bwd_astg_add_state(network_t** network, int argc, char** argv) {
    // preserve starts at 1, keeping the original marking, until -m clears it.
    int preserve = 1, level = 0;
    bool bad = false;
    util_getopt_reset();
    for (int c; (c = util_getopt(argc, argv, "v:mf")) != -1;) {
        if (c == 'v')
            level = (int)strtol(util_optarg, nullptr, 10);
        else if (c == 'm')
            preserve = 0;
        else
            bad = true;
    }
    fprintf(quorerr, "%s", obsolete_warning);
    if (bad) {
        astg_usage(astg_add_state_usage, argv[0]);
        return 1;
    }
    astg_graph_t* astg = astg_current(*network);
    if (!astg)
        return 1;
    stg_t* stg = network_stg(*network);
    if (!stg) {
        fprintf(quorerr, "No State Transition Graph (use astg_encode)\n");
        return 1;
    }
    // The flag is raised only once both graphs are known to be there, so the returns above need no
    // reset.
    astg_debug_flag = level;
    bwd_add_state(stg, astg, preserve);
    astg_debug_flag = 0;
    return 0;
}
