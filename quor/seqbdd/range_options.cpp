// The parser of the options of verify_fsm and extract_seq_dc, with the
// reading of a manual variable order.
#include <cstdlib>
#include <cstring>
#include <string>

#include "command/command.h"
#include "network/network.h"
#include "seqbdd/seqbdd.h"
#include "seqbdd/seqbdd_internal.h"
#include "util/util.h"

namespace {

// The image method named exactly, into the options; false for another word.
bool select_method(verif_options_t* options, const char* name) {
    // Each known name sets the method code and all six function pointers together, so no mix of
    // two methods can arise; an unknown word changes nothing.
    if (strcmp(name, "consistency") == 0) {
        options->method = CONSISTENCY_METHOD;
        options->alloc_range_data = consistency_alloc_range_data;
        options->compute_next_states = consistency_compute_next_states;
        options->compute_reverse_image = consistency_compute_reverse_image;
        options->free_range_data = consistency_free_range_data;
        options->check_output = consistency_check_output;
        options->bdd_sizes = consistency_bdd_sizes;
    } else if (strcmp(name, "bull") == 0) {
        options->method = BULL_METHOD;
        options->alloc_range_data = bull_alloc_range_data;
        options->compute_next_states = bull_compute_next_states;
        options->compute_reverse_image = bull_compute_reverse_image;
        options->free_range_data = bull_free_range_data;
        options->check_output = bull_check_output;
        options->bdd_sizes = bull_bdd_sizes;
    } else if (strcmp(name, "product") == 0) {
        options->method = PRODUCT_METHOD;
        options->alloc_range_data = product_alloc_range_data;
        options->compute_next_states = product_compute_next_states;
        options->compute_reverse_image = product_compute_reverse_image;
        options->free_range_data = product_free_range_data;
        options->check_output = product_check_output;
        options->bdd_sizes = product_bdd_sizes;
    } else {
        return false;
    }
    return true;
}

// The order network read from options->order_file with read_eqn; the
// option globals survive the command run inside. false when the read failed
// or left no network.
bool read_order_network(verif_options_t* options) {
    // The option loop of the caller is over by now, and util_optind marks its first operand;
    // read_eqn parsing its own arguments could move it.
    int saved_optind = util_optind;
    char* saved_optarg = util_optarg;
    std::string line = std::string("read_eqn ") + options->order_file;
    // The command gets the address of this pointer, so the network may be a different one, or
    // null, afterwards. That is why both the status and the pointer are tested below.
    network_t* network = network_alloc();
    int status = com_execute(&network, line.c_str());
    util_optind = saved_optind;
    util_optarg = saved_optarg;
    FREE(options->order_file);
    if (status != 0) {
        if (network)
            network_free(network);
        return false;
    }
    if (!network)
        return false;
    // From here the options own the network, and bdd_range_free_options releases it.
    options->order_network = network;
    return true;
}

} // namespace

// A decimal number from 0 to bound (negatives compare as large); false
// outside.
bool bounded_number(const char* text, unsigned long bound, int* value) {
    // A text of "-1" becomes the largest unsigned long and fails the test, "12x" reads as 12, and
    // text without digits reads as 0 and passes. Both bounds used in this file fit an int, so the
    // later cast loses nothing. On failure *value keeps its old content.
    long number = strtol(text, nullptr, 10);
    if ((unsigned long)number > bound)
        return false;
    *value = (int)number;
    return true;
}

void bdd_range_free_options(verif_options_t* options) {
    FREE(options->sim_file);
    FREE(options->order_file);
    if (options->order_network) {
        network_free(options->order_network);
        options->order_network = nullptr;
    }
}

// Returns 0 when all options were accepted and 1 otherwise. argc and argv are not advanced; the
// operands start at util_optind. On failure the strings saved so far stay in options, to be
// released with bdd_range_free_options.
int bdd_range_fill_options(verif_options_t* options, int* argc, char*** argv) {
    /* step 1: the defaults */
    verif_options_init(options);
    // The default goes in before parsing, so a later -m overwrites it as a whole; the result needs
    // no test because the name is one of the three known ones.
    select_method(options, "product");

    /* steps 2 to 5: the options */
    util_getopt_reset();
    for (int c; (c = util_getopt(*argc, *argv, "i:m:o:O:t:v:s:V")) != -1;) {
        switch (c) {
        case 't':
            if (!bounded_number(util_optarg, 31536000ul, &options->timeout))
                return 1;
            break;
        case 'i':
            if (!bounded_number(util_optarg, 1073741824ul, &options->n_iter))
                return 1;
            break;
        case 'm':
            if (!select_method(options, util_optarg))
                return 1;
            break;
        // No bound applies to -o or -v: the number is stored as read, negatives included.
        case 'o':
            options->ordering_depth = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'v':
            options->verbose = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 's':
            // A repeated -s replaces the earlier name, so the old copy is freed first.
            FREE(options->sim_file);
            options->sim_file = util_strsav(util_optarg);
            break;
        case 'V':
            options->reverse_status = 1;
            break;
        case 'O':
            // Only the name is saved here. The file is read after the loop, so the inner command
            // cannot disturb the option scan, and with several -O options just the last file is
            // read.
            options->use_manual_order = 1;
            FREE(options->order_file);
            options->order_file = util_strsav(util_optarg);
            break;
        default:
            return 1;
        }
    }

    /* step 6: the manual order */
    if (options->use_manual_order && !read_order_network(options))
        return 1;
    return 0;
}
