// Repowering: the driver's gate among the versions of its class and the
// inverter of its negative fanouts among the library's inverters, chosen
// for the latest required time at the driver's input.
#include <vector>

#include "map/map.h"
#include "quor.h"
#include "speed/speed_internal.h"

namespace {

// Whether the inverter node already is the inverter of a choice.
bool inverter_in_place(buf_options_t* options, node_t* inv_node, const buf_inverter_choice_t& choice) {
    // With no inverter node, or the index -1 that stands for no inverter, there is nothing to
    // change, so the inverter counts as in place.
    if (!inv_node || choice.index < 0)
        return true;
    buffer_t* buffer = buffer_of(inv_node);
    buf_impl_t* impl = options->buffers[choice.index];
    // A node already bound to a buffering unit is compared by the unit's address, so two units
    // with equal timing still count as different.
    if (buffer->kind == BUF_KIND_IMPL)
        return buffer->impl == impl;
    // A mapped node matches when its gate is the first gate of the chosen unit. The test for a
    // gate comes first so that a node without one cannot match a unit whose first gate is null.
    return lib_gate_of(inv_node) && lib_gate_of(inv_node) == impl->gates[0];
}

} // namespace

// Each choice holds the inverter's index, the load it puts on the driver and the required time at
// its input. The load includes the wiring: with auto_route 0.2 and an inverter load of 1.0 the
// driver sees 1.2.
std::vector<buf_inverter_choice_t> buf_inverter_choices(buf_options_t* options,
                                                        buf_fanout_data_t* data,
                                                        delay_time_t neg_required,
                                                        double neg_load) {
    std::vector<buf_inverter_choice_t> choices;
    if (!data->inv_node) {
        // The single neutral choice adds no load, and its very late required time drops out of the
        // later minimum, so the caller's loop over choices still runs once for the positive
        // fanouts alone.
        choices.push_back({-1, 0.0, large_req_time});
        return choices;
    }
    for (int i = 0; i < options->num_inverters; i++) {
        buf_impl_t* inverter = options->buffers[i];
        // A fresh copy for each inverter, because sp_subtract_delay changes the time it is given
        // in place.
        delay_time_t required = neg_required;
        sp_subtract_delay(DELAY_PHASE_INVERTING, inverter->block, inverter->drive, neg_load,
                          &required);
        choices.push_back({i, options->auto_route + inverter->load, required});
    }
    return choices;
}

// Returns 1 when the driver or its fanouts were changed and 0 otherwise; a return of 0 sets the
// saving to zero. The search itself only computes times, and the network is touched after a winner
// is known.
int sp_replace_cell_strength(network_t* network, buf_options_t* options, buf_fanout_data_t* data,
                             delay_pin_t* versions, int num_versions, delay_time_t pos_required,
                             delay_time_t neg_required, double pos_load, double neg_load,
                             delay_time_t* saving) {
    node_t* driver = data->node;
    buffer_t* buffer = buffer_of(driver);
    int trace = options->debug > 10;
    if (trace) {
        fprintf(quorout, "\tRepowering cell %s \n", sp_name_of_impl(driver));
        fprintf(quorout, "\t (+)%5.3f at %6.3f:%-6.3f and (-)%5.3f at %6.3f:%-6.3f\n", pos_load,
                pos_required.rise, pos_required.fall, neg_load, neg_required.rise,
                neg_required.fall);
    }

    /* the current state */
    delay_time_t cur = buf_driver_input_required(driver, options);

    /* every allowed version with every inverter choice */
    std::vector<buf_inverter_choice_t> choices =
        buf_inverter_choices(options, data, neg_required, neg_load);
    delay_time_t best = {-BUF_LARGE_REQ_TIME, -BUF_LARGE_REQ_TIME};
    int best_version = -1;
    int best_choice = -1;
    for (int v = 0; v < num_versions; v++) {
        // A version whose input pin is heavier than max_ip_load is passed over. If that rules out
        // all of them, best_version stays -1 and the block that applies a winner is skipped.
        if (versions[v].load > data->max_ip_load)
            continue;
        for (int c = 0; c < (int)choices.size(); c++) {
            // The driver's output must satisfy both its positive fanouts and the inverter: 5.0 for
            // the fanouts and 4.2 at the inverter's input give 4.2.
            delay_time_t output = buf_earlier(pos_required, choices[c].required);
            delay_time_t input = buf_version_input_required(versions[v], output,
                                                        pos_load + choices[c].load,
                                                        buffer->prev_drive);
            // Both edges must be strictly later. Against a best of 3.0:3.0 a candidate of 3.5:2.9
            // is refused, and on a tie the combination found first is kept.
            if (input.rise > best.rise && input.fall > best.fall) {
                best = input;
                best_version = v;
                best_choice = c;
            }
        }
    }

    if (best_version >= 0 && buf_later_by_eps(best, cur)) {
        const buf_inverter_choice_t& choice = choices[best_choice];
        // With own-pin versions the driver keeps its present gate, so it counts as in place
        // whatever the index, and buf_set_driver_version leaves it alone.
        int own_pin = buf_versions_are_own_pin(options, data);
        bool in_place = (own_pin || buf_driver_in_version(options, driver, best_version)) &&
                        inverter_in_place(options, data->inv_node, choice);
        const delay_pin_t& version = versions[best_version];
        delay_time_t output = buf_earlier(pos_required, choice.required);
        // Recomputed from the output without prev_drive, which went into best. The two values are
        // therefore not interchangeable: this one goes to the buffer record, best goes into the
        // saving.
        delay_time_t required = output;
        sp_subtract_delay(version.phase, version.block, version.drive,
                          pos_load + choice.load, &required);
        if (in_place) {
            /* nothing to change: only the driver's timing was out of date */
            buffer->required = required;
            *saving = {0.0, 0.0};
            if (trace)
                fprintf(quorout, "No saving from repowering\n");
            return 0;
        }
        if (trace) {
            fprintf(quorout, "REPOWER: Repowering achieves %6.3f:%-6.3f\n", best.rise, best.fall);
            fprintf(quorout, "\tRoot version = %d, Inverter index is %d\n", best_version,
                    choice.index);
        }
        buf_set_driver_version(network, options, driver, best_version, own_pin, 1);
        // The inverter is timed with the drive and phase of the chosen version, since that version
        // is now what stands before it.
        if (data->inv_node)
            buf_set_role_node(network, data->inv_node, options->buffers[choice.index], neg_load,
                              choice.required, version.drive, version.phase);
        buffer->required = required;
        *saving = {best.rise - cur.rise, best.fall - cur.fall};
        if (trace)
            fprintf(quorout, "Saving achieved %7.3f:%-7.3f\n", saving->rise, saving->fall);
        return 1;
    }

    /* no version helps: the driver's decomposition, judged with the last
       inverter choice */
    if (options->decompose && num_versions <= 1 && node_num_fanin(driver) > 2 &&
        sp_repower_by_decomposition(network, options, data, pos_required, pos_load,
                                    choices.back(), cur, saving))
        return 1;

    *saving = {0.0, 0.0};
    if (trace)
        fprintf(quorout, "No saving from repowering\n");
    return 0;
}
