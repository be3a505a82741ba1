// The commands stg_extract, stg_cover and _stg_dump_graph: extraction of the
// current network's state transition graph with its totals and check, the
// check alone, and the graph's printed form.
#include "network/network.h"
#include "quor.h"
#include "stg/stg.h"
#include "stg/stg_internal.h"
#include "util/util.h"

using namespace stg_internal;

namespace {

// The most latches extracted without -e, and with -a at all.
constexpr int latch_limit = 16;
// Transitions beyond which the check runs only with -c.
constexpr int check_limit = 500;

int extract_usage(const char* name) {
    fprintf(quorerr, "Usage: %s [-a] [-e] [-c]\n", name);
    fprintf(quorerr, "\t-a: find for all possible start states\n");
    fprintf(quorerr, "\t    (only if there are no more than %d latches)\n", latch_limit);
    fprintf(quorerr, "\t-e: extract even if the number of latches exceeds %d\n", latch_limit);
    fprintf(quorerr, "\t-c: always check that the network covers the STG\n");
    return 1;
}

} // namespace

int stg_internal::com_stg_extract(network_t** network, int argc, char** argv) {
    /* options */
    int all_states = 0, any_size = 0, always_check = 0;
    util_getopt_reset();
    for (int c; (c = util_getopt(argc, argv, "aec")) != -1;) {
        switch (c) {
        case 'a':
            all_states = 1;
            break;
        case 'e':
            any_size = 1;
            break;
        case 'c':
            always_check = 1;
            break;
        default:
            return extract_usage(argv[0]);
        }
    }

    /* latches the extraction can take */
    int latches = lsLength((*network)->latch);
    if (latches == 0) {
        fprintf(quorerr, "Network has no latches\n");
        return 1;
    }
    if (all_states && latches > latch_limit) {
        fprintf(quorerr, "Network has too many latches,");
        fprintf(quorerr, "Cannot use all states as initial states\n");
        return 1;
    }
    if (!any_size && latches > latch_limit) {
        fprintf(quorerr, "Network has too many latches,");
        fprintf(quorerr, " STG may take a long time to extract.\n");
        fprintf(quorerr, "Use stg_extract -e to override.\n");
        return 1;
    }

    /* the extraction and its totals */
    int start = util_cpu_time();
    stg_t* stg = stg_extract(*network, all_states);
    if (!stg)
        return 1;
    int transitions = get_int(stg, STG_NUM_TRANSITIONS);
    fprintf(quorout, "Total number of states = %d\n", get_int(stg, STG_NUM_STATES));
    fprintf(quorout, "Total number of edges = %d\n", transitions);
    fprintf(quorout, "Total time = %g\n", (double)(util_cpu_time() - start) * 0.001);

    /* the check, unless the graph is large */
    if (always_check || transitions <= check_limit)
        return network_stg_check(*network) ? 0 : 1;
    fprintf(quorout, "NOTE: There are more than %d transitions\n", check_limit);
    fprintf(quorout, "\tSkipping the check that network covers the STG\n");
    fprintf(quorout, "\tUse the -c option to force this check\n");
    return 0;
}

int stg_internal::com_stg_cover(network_t** network, int argc, char** argv) {
    (void)argc;
    (void)argv;
    util_getopt_reset();
    if (!network_stg_check(*network))
        return 1;
    fprintf(quorout, "STG covers the network\n");
    return 0;
}

int stg_internal::com_stg_dump_graph(network_t** network, int argc, char** argv) {
    (void)argc;
    (void)argv;
    util_getopt_reset();
    stg_dump_graph(network_stg(*network), *network);
    return 0;
}
