// The sim_verify command: the network compared with a network read from a
// BLIF file on random input vectors.
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "io/io.h"
#include "network/network.h"
#include "quor.h"
#include "sim/sim_internal.h"
#include "util/util.h"

namespace {

int sim_verify_usage() {
    fprintf(quorerr, "usage: sim_verify [-n n_patterns] network2.blif\n");
    return 1;
}

// The pattern count of -n rounded up to a multiple of 32, or 0 when the text
// gives no count above 0 or one too large to round.
int pattern_count(const char* text) {
    long count = strtol(text, nullptr, 10);
    if (count <= 0 || count > INT_MAX - 31)
        return 0;
    return (int)((count + 31) / 32 * 32);
}

} // namespace

int com_sim_verify(network_t** network, int argc, char** argv) {
    /* -n the pattern count, then one file name */
    int patterns = 1024;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "n:")) != -1;) {
        if (option != 'n' || (patterns = pattern_count(util_optarg)) == 0)
            return sim_verify_usage();
    }
    if (argc - util_optind != 1)
        return sim_verify_usage();

    /* the second network, read as read_blif reads it */
    network_t* other = io_read_blif_file(argv[util_optind]);
    if (!other)
        return 1;

    /* inputs and outputs are matched by position: their counts must agree */
    int result = 1;
    if (network_num_pi(*network) != network_num_pi(other))
        fprintf(quorerr, "Number of inputs do not agree\n");
    else if (network_num_po(*network) != network_num_po(other))
        fprintf(quorerr, "Number of outputs do not agree\n");
    else
        result = sim_verify(*network, other, patterns);
    network_free(other);
    return result;
}
