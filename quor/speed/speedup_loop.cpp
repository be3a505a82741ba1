// The speed-up driver: passes of an engine on copies of the network, each
// kept only when the critical delay (or, with required times, the worst
// slack) improves; the script of distances around it.
#include <string>

#include "map/map.h"
#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"

namespace {

// The measure is a slack when required times are set, where larger is better, and a delay
// otherwise, where smaller is better. From a delay of 10.0, 9.5 is accepted but an equal 10.0 is
// not. The 1e-6 margin keeps rounding noise from counting as progress, which would keep the main
// loop running.
bool improved(speed_options_t* options, const speed_measure_t& current,
              const speed_measure_t& candidate) {
    if (options->req_times_set)
        return candidate.value > current.value + 1e-6;
    return candidate.value < current.value - 1e-6;
}

// Only a slack can meet a constraint, so without required times this is false and the loop runs
// until a pass stops helping. The slack must exceed 1e-6; a slack of exactly zero does not end the
// loop.
bool constraints_met(speed_options_t* options, const speed_measure_t& current) {
    if (!options->req_times_set || current.value <= 1e-6)
        return false;
    if (options->interactive)
        fprintf(quorout, "Timing constraints are met\n");
    return true;
}

void print_header(speed_options_t* options) {
    if (!options->new_mode) {
        fprintf(quorout, "distance = %-2d  threshold = %3.1f\n", options->dist, options->thresh);
        return;
    }
    static const char* const regions[] = {"CRITICAL", "TRANSITIVE", "COMPROMISE", "TREE"};
    // A flag outside 0 to 3 prints as UNKNOWN instead of indexing past the table.
    const char* region =
        options->region_flag >= 0 && options->region_flag <= 3 ? regions[options->region_flag] : "UNKNOWN";
    // Two fields are put together from fragments: del_crit_cubes of 0 gives "NONAGG-B" and any
    // other value "AGG-B", with "/C" appended when transform_flag is 1.
    fprintf(quorout, "distance = %-2d, Selection = %s, %sAGG-B%s, Transforms: ", options->dist,
            region, options->del_crit_cubes == 0 ? "NON" : "",
            options->transform_flag == 1 ? "/C" : "");
    array_t* selection = options->local_trans;
    for (int i = 0; selection && i < array_length(selection); i++) {
        local_trans_t* row = array_item(local_trans_t*, selection, i);
        if (row->on)
            fprintf(quorout, " \"%s\"", row->name);
    }
    fprintf(quorout, "\n");
}

} // namespace

// The caller's pointer holds the best network accepted so far. Each round works on a duplicate,
// which either replaces that network or is freed, so a failed measurement leaves the last accepted
// network in place. The result is 0 when the loop ends normally, even if nothing improved.
int speed_up_loop_with(network_t** network, speed_options_t* options, speed_pass_fp_t pass) {
    if (network_num_pi(*network) == 0)
        return 0;
    if (options->trace)
        print_header(options);

    /* the network as it is */
    speed_measure_t current, candidate;
    if (!speed_measure_network(*network, options, &current))
        return speed_trace_failed();
    if (constraints_met(options, current))
        return 0;

    while (true) {
        /* a pass on a copy */
        network_t* trial = network_dup(*network);
        if (options->red_removal && options->model != DELAY_MODEL_MAPPED) {
            fprintf(quorout, "Sorry, red removal not implemented here...\n");
            if (!speed_measure_network(*network, options, &current)) {
                network_free(trial);
                return speed_trace_failed();
            }
        }
        // The status matters only to the newer engine, where a negative value rules out the second
        // pass below.
        int status = pass(trial, options);
        if (!speed_measure_network(trial, options, &candidate)) {
            network_free(trial);
            return speed_trace_failed();
        }
        bool accepted = improved(options, current, candidate);
        bool reported = false;

        /* on a mapped network, downsizing may do what the pass did not */
        if (!accepted && lib_network_is_mapped(trial)) {
            // Downsizing is tried first on top of the pass. If that does not help, a fresh copy of
            // the accepted network is downsized without the pass, to see whether downsizing alone
            // improves it.
            nsp_downsize_non_crit_gates(trial, options->model);
            if (!speed_measure_network(trial, options, &candidate)) {
                network_free(trial);
                return speed_trace_failed();
            }
            if (improved(options, current, candidate)) {
                fprintf(quorout, "Downsizing transformed netw !!!\n");
                speed_print_report_line(options, current, candidate);
                accepted = reported = true;
            } else {
                network_t* copy = network_dup(*network);
                speed_measure_t downsized;
                delay_trace(copy, options->model);
                nsp_downsize_non_crit_gates(copy, options->model);
                if (!speed_measure_network(copy, options, &downsized)) {
                    network_free(copy);
                    network_free(trial);
                    return speed_trace_failed();
                }
                // The copy takes over the role of the trial, so the old trial is freed first and
                // the candidate measure is replaced along with it. Otherwise the loop would record
                // a measure that belongs to another network.
                if (improved(options, current, downsized)) {
                    network_free(trial);
                    trial = copy;
                    candidate = downsized;
                    fprintf(quorout, "Downsizing saved netw !!!\n");
                    speed_print_report_line(options, current, candidate);
                    accepted = reported = true;
                } else {
                    network_free(copy);
                }
            }
        }

        /* a second pass before giving up */
        if (!accepted && !(options->new_mode && status < 0)) {
            pass(trial, options);
            if (!speed_measure_network(trial, options, &candidate)) {
                network_free(trial);
                return speed_trace_failed();
            }
            accepted = improved(options, current, candidate);
        }
        if (!accepted) {
            // Giving the current measure twice reports a round without change.
            if (options->trace)
                speed_print_report_line(options, current, current);
            network_free(trial);
            return 0;
        }

        /* the candidate becomes the network */
        if (options->trace && !reported)
            speed_print_report_line(options, current, candidate);
        // The measure and the network must change together, since the next round compares its
        // candidate with this value. The old network is freed here, so callers must not keep
        // pointers to it or its nodes.
        current = candidate;
        network_free(*network);
        *network = trial;
        if (constraints_met(options, current))
            return 0;
    }
}

int speed_up_loop(network_t** network, speed_options_t* options) {
    return speed_up_loop_with(network, options, speed_run_pass);
}

// The newer engine runs once at distance 3. The older one goes through 3, 4, 5, 4, 3, each run
// starting from the network the previous one left, and stops at the first nonzero status. Either
// way the caller's dist is overwritten and ends as 3.
int speed_up_script(network_t** network, speed_options_t* options) {
    if (options->new_mode) {
        options->dist = 3;
        return speed_up_loop(network, options);
    }
    int status = 0;
    for (int dist : {3, 4, 5, 4, 3}) {
        options->dist = dist;
        status = speed_up_loop(network, options);
        if (status)
            break;
    }
    options->dist = 3;
    return status;
}

// Starts from the default options and replaces only the values passed in. The delay data is set up
// last, once the model is in place.
int speed_loop_interface(network_t** network, double thresh, double coeff, int dist,
                         delay_model_t model, int trace) {
    speed_options_t options{};
    speed_fill_options(&options, 0, nullptr);
    options.thresh = thresh;
    options.coeff = coeff;
    options.dist = dist;
    options.model = model;
    options.trace = trace;
    speed_set_delay_data(&options, 0);
    return speed_up_loop(network, &options);
}
