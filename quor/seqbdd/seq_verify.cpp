// Equivalence of two machines on their product machine: the compatibility
// checks, the traversal and the verdict.
#include "latch/latch.h"
#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "seqbdd/seqbdd_internal.h"
#include "util/util.h"

namespace {

const char verif_util_file[] = "seqbdd/verif_util";

// The constant 1 lets a caller print the message and leave in one statement, with the same code a
// failed output check gives.
int not_equal() {
    fprintf(quorerr, "Finite state machines are not equal.\n");
    return 1;
}

void report_uninitialized(latch_t* latch, const char* advice) {
    fprintf(quorerr, "Latch with input %s and output %s is not properly initialized.\n",
            node_long_name(latch->latch_input), node_long_name(latch->latch_output));
    fprintf(quorerr, "%s", advice);
}

// Steps 2 to 4: inputs, initial values and outputs that the two networks
// must share; 0 when they are compatible, else 1 after the messages.
int check_compatibility(network_t* network1, network_t* network2) {
    int real_inputs1 = 0;
    lsGen_t* gen;
    node_t* input;
    foreach_primary_input(network1, gen, input) {
        latch_t* latch = latch_from_node(input);
        // A latch output is also a primary input of the network. It is machine state, so it needs
        // a usable initial value but no partner in network2: the two machines may hold their state
        // in different latches.
        if (latch && latch->latch_output == input) {
            // An initial value of 2 passes as a don't care, while 3 is rejected here.
            if (latch->initial_value > 2) {
                report_uninitialized(latch, "Its value should be 0, 1, or 2.\n");
                // Leaving the loop early skips the generator's normal end, so it must be finished
                // by hand before each return.
                lsFinish(gen);
                return 1;
            }
            continue;
        }
        if (!network_find_node(network2, node_long_name(input))) {
            fprintf(quorerr, "input %s appears in network1 but not network2.\n",
                    node_long_name(input));
            lsFinish(gen);
            return not_equal();
        }
        if (network_is_real_pi(network1, input))
            real_inputs1++;
    }
    int real_inputs2 = 0;
    foreach_primary_input(network2, gen, input) {
        latch_t* latch = latch_from_node(input);
        if (latch && latch->latch_output == input) {
            if (latch->initial_value == 3) {
                report_uninitialized(latch, "Its value should be 0, 1, or 2 (don't care).\n");
                lsFinish(gen);
                return 1;
            }
            continue;
        }
        if (network_is_real_pi(network2, input))
            real_inputs2++;
    }
    // Names were looked up in one direction only, so an extra input of network2 shows up just in
    // the counts: a, b against a, b, c passes the lookups and stops here with 2 against 3.
    if (real_inputs1 != real_inputs2) {
        fprintf(quorerr, "The number of inputs in the networks are not equal.\n");
        return not_equal();
    }

    int real_outputs1 = 0;
    node_t* output;
    foreach_primary_output(network1, gen, output) {
        // Latch inputs are primary outputs too, but they are next-state functions and not compared
        // by name.
        if (!network_is_real_po(network1, output))
            continue;
        real_outputs1++;
        if (!network_find_node(network2, node_long_name(output))) {
            fprintf(quorerr, "output %s appears in network1 but not network2.\n",
                    node_long_name(output));
            lsFinish(gen);
            return not_equal();
        }
    }
    int real_outputs2 = 0;
    foreach_primary_output(network2, gen, output) real_outputs2 +=
        network_is_real_po(network2, output);
    if (real_outputs1 != real_outputs2) {
        fprintf(quorerr, "The number of outputs in the networks are not equal.\n");
        return not_equal();
    }
    // The counts are equal by now, so neither network has a real output. The result is 1 although
    // no difference was found.
    if (real_outputs1 == 0) {
        fprintf(quorerr, "Verification not performed: no outputs in the network.\n");
        return 1;
    }
    return 0;
}

} // namespace

// The checks come first because building the product rewrites network2. A result of 1 therefore
// covers incompatible networks and a failed extraction as well as differing behavior.
int seq_verify_interface(network_t* network1, network_t* network2, verif_options_t* options) {
    /* step 1 */
    options->does_verification = 1;
    output_info_t info;
    output_info_init(&info);
    info.is_product = 1;

    /* steps 2 to 5 */
    if (check_compatibility(network1, network2))
        return 1;
    switch (options->method) {
    case CONSISTENCY_METHOD:
        // The consistency method checks one combined "equiv:output" function; the other two keep a
        // comparison function per output pair.
        info.single_output = 1;
        break;
    case BULL_METHOD:
    case PRODUCT_METHOD:
        info.single_output = 0;
        break;
    default:
        fail(verif_util_file, __LINE__, "unregistered range computation method");
    }

    /* step 6: the product machine */
    options->output_info = &info;
    // This value stands when extraction returns 0, as when the manual variable order lacks an
    // input.
    int result = 1;
    if (extract_product_network_info(network1, network2, options)) {
        /* step 7: the traversal and the verdict */
        network_t* product = network2;
        range_data_t* data = nullptr;
        result = breadth_first_stg_traversal(&product, &data, options);
        // STG_TRAVERSAL_GAVE_UP matches no branch and goes to the caller without a verdict
        // message.
        if (result == 0) {
            fprintf(quorerr, "The finite state machines have the same sequential behavior.\n");
        } else if (result == 1 && options->method == PRODUCT_METHOD) {
            // The trace reads the traversal's data, so it must run before that data is released.
            // If it returns 0, the verdict 1 is replaced by the give-up code.
            if (!seq_verify_error_trace(data, options))
                result = STG_TRAVERSAL_GAVE_UP;
        } else if (result == 1) {
            fprintf(quorout, "error trace only reported for product method\n");
        }
        /* step 8 */
        if (data)
            options->free_range_data(data, options);
    }
    // Released after the method data, since free_range_data receives options that still point to
    // info.
    output_info_free(&info);
    // info is local to this call, so the pointer must not outlive it.
    options->output_info = nullptr;
    return result;
}
