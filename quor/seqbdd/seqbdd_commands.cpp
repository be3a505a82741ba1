// The commands verify_fsm and extract_seq_dc: options, the second network,
// the time limit and the verdicts.
#include <string>

#include "command/command.h"
#include "error/error.h"
#include "network/network.h"
#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "seqbdd/seqbdd_internal.h"
#include "util/util.h"

// Implements two commands on the interpreter's current network: one checks it against a second
// network read from a file, the other derives sequential don't cares and stores them on it. Both
// parse the options into a verif_options_t, run the traversal under a command_time_limit_t,
// release the options and turn the outcome into a return status. An expired limit counts as
// failure even if the traversal returned a result.
bool no_current_network(network_t* network) {
    return !network || lsLength(network->nodes) == 0;
}

network_t* read_second_network(const char* file_name) {
    // The nested read_blif command may move these shared globals, so they are put back before the
    // success or failure of the read is looked at.
    int saved_optind = util_optind;
    char* saved_optarg = util_optarg;
    std::string line = std::string("read_blif ") + file_name;
    network_t* network = network_alloc();
    int status = com_execute(&network, line.c_str());
    util_optind = saved_optind;
    util_optarg = saved_optarg;
    if (status != 0 || !network) {
        // A failed read can still leave the allocated network behind, and the caller gets only
        // null, so it is freed here.
        if (network)
            network_free(network);
        return nullptr;
    }
    return network;
}

namespace {

int usage(verif_options_t* options, const char* name, const char* args) {
    // The options are released here, so a caller must return straight away and not free them
    // again.
    bdd_range_free_options(options);
    seqbdd_print_usage(name, args);
    return 1;
}

} // namespace

void seqbdd_print_usage(const char* name, const char* args) {
    fprintf(quorerr, "usage: %s [-o d] [-t s] [-v n] [-V] -m method %s\n", name, args);
    fprintf(quorerr, "    [-o d]: depth of search for good variable ordering; d == 0 greedy\n");
    fprintf(quorerr, "    [-t s]: time out after s seconds of cpu time\n");
    fprintf(quorerr, "    [-v n]: verbosity level\n");
    fprintf(quorerr, "    [-V]: returns an error status if verification succeeds\n");
    fprintf(quorerr, "    [-s filename]: save a distinguishing input vector to filename\n");
    fprintf(quorerr, "    method is one of: ");
    for (const char* method : {"consistency", "bull", "product"})
        fprintf(quorerr, "%s ", method);
    fprintf(quorerr, "\n");
}

int com_verify_fsm(network_t** network, int argc, char** argv) {
    if (no_current_network(*network))
        return 1;
    verif_options_t options;
    options.does_verification = 1;
    if (bdd_range_fill_options(&options, &argc, &argv) != 0 || !options.alloc_range_data ||
        argc - util_optind != 1)
        return usage(&options, "verify_fsm", "network2.blif");
    network_t* second = read_second_network(argv[util_optind]);
    if (!second) {
        bdd_range_free_options(&options);
        return 1;
    }
    int status;
    {
        // The inner scope cancels the limit before the cleanup below; expiry has to be asked for
        // while the limit is still armed.
        command_time_limit_t limit(options.timeout);
        status = seq_verify_interface(*network, second, &options);
        if (limit.report_expiry() || status == STG_TRAVERSAL_GAVE_UP)
            status = -1;
    }
    network_free(second);
    bdd_range_free_options(&options);
    if (status == -1)
        return 1;
    // Under -V a status of 0 becomes 1 and any other becomes 0. A timeout or give-up has already
    // returned 1, so it is never inverted into success.
    if (options.reverse_status)
        return status == 0 ? 1 : 0;
    return status;
}

int com_extract_seq_dc(network_t** network, int argc, char** argv) {
    verif_options_t options;
    if (bdd_range_fill_options(&options, &argc, &argv) != 0 || argc != util_optind)
        return usage(&options, "extract_seq_dc", "");
    options.keep_network = 0;
    options.n_iter = 1073741824;
    // Without internal nodes or latches there is nothing to extract, which counts as success.
    if (no_current_network(*network) || network_num_internal(*network) == 0 ||
        lsLength((*network)->latch) == 0) {
        bdd_range_free_options(&options);
        return 0;
    }
    error_init();
    network_t* dc;
    bool expired;
    {
        command_time_limit_t limit(options.timeout);
        network_t* copy = network_dup(*network);
        dc = range_computation_interface(copy, &options);
        // Clearing dc first keeps it from pointing at the copy freed below.
        if (dc == copy)
            dc = nullptr; /* the traversal keeps the copy only when it gave up */
        network_free(copy);
        expired = limit.report_expiry();
        if (expired && dc) {
            network_free(dc);
            dc = nullptr;
        }
    }
    bdd_range_free_options(&options);
    if (dc) {
        Prl_StoreAsSingleOutputDcNetwork(*network, dc);
        return 0;
    }
    // After a timeout report_expiry has already printed its message.
    if (!expired)
        fprintf(quorerr, "%s", error_string());
    return 1;
}
