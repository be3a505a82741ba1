// The command phase: option parsing, the choice of search, and its usage.
#include <cstdio>
#include <cstdlib>

#include "command/command.h"
#include "phase/phase_internal.h"
#include "quor.h"
#include "util/util.h"

// Turns the options of the phase command into one search method and two global flags, then runs
// that search on the network. phase_invert reads both flags at each inversion, so they are set
// before the search starts. A failed consistency check comes back through phase_check_failed and
// becomes the command's status.
int phase_trace = 0;
int phase_check = 0;

namespace {

const char* const com_ph_source = "phase/com_ph";

enum phase_method_t { PHASE_QUICK, PHASE_GOOD, PHASE_ANNEALING, PHASE_RANDOM };

int com_phase_assign(network_t** network, int argc, char** argv);

// Returns 1 so that the caller can pass it straight on as the command's failure status.
int phase_usage() {
    fprintf(quorerr, "usage: phase [-gqst] [-r n]\n");
    fprintf(quorerr, "       -g Good phase\n");
    fprintf(quorerr, "       -q Quick phase\n");
    fprintf(quorerr, "       -s Simulated annealing\n");
    fprintf(quorerr, "       -t Trace\n");
    fprintf(quorerr, "       -r n Random greedy (n > 0)\n");
    return 1;
}

int com_phase_assign(network_t** network, int argc, char** argv) {
    /* the options; the last method named wins */
    phase_trace = 0;
    phase_check = 0;
    // Left set by an earlier run, this would stop the new search before it records and make the
    // command return 1.
    phase_check_failed = 0;
    int method = PHASE_QUICK;
    int iterations = 0;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "r:cqgst")) != -1;) {
        switch (option) {
        case 'r':
            method = PHASE_RANDOM;
            // atoi gives 0 for text that is not a number, so "-r abc" ends at the usage message
            // through the iterations < 1 test below.
            iterations = atoi(util_optarg);
            break;
        case 'c':
            phase_check = 1;
            break;
        case 'q':
            method = PHASE_QUICK;
            break;
        case 'g':
            method = PHASE_GOOD;
            break;
        case 's':
            method = PHASE_ANNEALING;
            break;
        case 't':
            phase_trace = 1;
            break;
        default:
            return phase_usage();
        }
    }
    // Leftover arguments are refused. The count matters only if -r was the last method named: "-r
    // 0 -g" passes and runs the good search.
    if (util_optind != argc || (method == PHASE_RANDOM && iterations < 1))
        return phase_usage();

    /* the search */
    switch (method) {
    case PHASE_QUICK:
        phase_quick(*network);
        break;
    case PHASE_GOOD:
        phase_good(*network);
        break;
    case PHASE_ANNEALING:
        fprintf(quorout, "simulated annealing ");
        fprintf(quorout, "method has not been implemented\n");
        // Returns success with the network unchanged.
        return 0;
    case PHASE_RANDOM:
        phase_random_greedy(*network, iterations);
        break;
    default:
        fail(com_ph_source, __LINE__, "com_phase_assign: unknown method");
    }
    return phase_check_failed ? 1 : 0;
}

} // namespace

void phase_register_phase() {
    com_add_command("phase", com_phase_assign, 1);
}
