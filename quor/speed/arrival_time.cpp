// The speed package's own arrival times, kept in the nodes' delay records
// (the arrival parameters) and computed incrementally from the fanins.
#include <algorithm>
#include <vector>

#include "error/error.h"
#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"

namespace {

// A value written to clear an arrival; any negative one reads as not computed.
constexpr double ARRIVAL_CLEARED = -1234567.0;

// Returns both edges exactly as recorded, negative markers included, so each caller has to decide
// what a negative edge means.
delay_time_t stored_arrival(node_t* node) {
    return {delay_get_parameter(node, DELAY_ARRIVAL_RISE),
            delay_get_parameter(node, DELAY_ARRIVAL_FALL)};
}

// Both edges must be non-negative: an arrival of 0:0 counts as computed, while a record such as
// 3:-1 is worked out again.
bool is_computed(node_t* node) {
    delay_time_t arrival = stored_arrival(node);
    return arrival.rise >= 0.0 && arrival.fall >= 0.0;
}

void store_arrival(node_t* node, delay_time_t arrival) {
    delay_set_parameter(node, DELAY_ARRIVAL_FALL, arrival.fall);
    delay_set_parameter(node, DELAY_ARRIVAL_RISE, arrival.rise);
}

// The pin delay of input `pin`, with the numbered warning for a negative one
// under debugging.
delay_time_t checked_pin_delay(node_t* node, int pin, speed_options_t* options,
                               const char* warning) {
    // A negative delay is only reported, and only under debugging. The value is returned
    // unchanged, so the arithmetic is the same with or without debugging.
    delay_time_t delay = speed_delay_node_pin(node, pin, options);
    if (options->debug && (delay.rise < 0.0 || delay.fall < 0.0))
        fprintf(quorout, "%s", warning);
    return delay;
}

// A primary input arrives at its given arrival (none reads as 0) plus the
// delay of its drive.
delay_time_t input_arrival(node_t* node, speed_options_t* options, const char* warning) {
    delay_time_t delay = checked_pin_delay(node, 0, options, warning);
    // The sum is not written back, so the record keeps the given arrival and repeated calls do not
    // add the drive delay twice. A given rise of -1 with a delay of 0.4 arrives at 0.4, and a
    // given rise of 2 arrives at 2.4.
    delay_time_t given = stored_arrival(node);
    return {std::max(given.rise, 0.0) + delay.rise, std::max(given.fall, 0.0) + delay.fall};
}

// The driver a primary output stands for.
node_t* output_driver(node_t* node) {
    // Stops at the first node that is not a primary output, so the callers only meet primary
    // inputs and nodes with their own stored arrival.
    while (node->type == NODE_PO)
        node = node_get_fanin(node, 0);
    return node;
}

} // namespace

void speed_print_negative_arrival(node_t* node, delay_time_t arrival) {
    fprintf(quorout, "Setting negative arrival time %7.2f:%-7.2f for ", arrival.rise, arrival.fall);
    node_print(quorout, node);
}

// Takes the worst case over the fanins, edge by edge. arrivals must hold one entry for each fanin,
// in fanin order. Nothing is stored here: the callers write the result into the node's record.
delay_time_t speed_combine_fanin_arrivals(node_t* node, const std::vector<delay_time_t>& arrivals,
                                          speed_options_t* options, const char* warning,
                                          int report_unknown_phase) {
    /* a constant arrives at once */
    if (node_num_literal(node) == 0)
        return {0.0, 0.0};

    // Low enough for the first real candidate to win the max. If no fanin has a known phase, the
    // result stays at -10000 and is reported as negative below.
    delay_time_t result = {-10000.0, -10000.0};
    for (int i = 0; i < node_num_fanin(node); i++) {
        delay_time_t a = arrivals[i];
        delay_time_t d = checked_pin_delay(node, i, options, warning);
        switch (node_input_phase(node, node_get_fanin(node, i))) {
        case PHASE_POS_UNATE:
            result.rise = std::max(result.rise, a.rise + d.rise);
            result.fall = std::max(result.fall, a.fall + d.fall);
            break;
        // Through an inverting input, an output rise is caused by an input fall. With a = 3:5 and
        // d = 1:2, the rise is 5 + 1 = 6 and the fall is 3 + 2 = 5.
        case PHASE_NEG_UNATE:
            result.rise = std::max(result.rise, a.fall + d.rise);
            result.fall = std::max(result.fall, a.rise + d.fall);
            break;
        // Either input edge can cause either output edge, so the later one counts for both. With a
        // = 3:5 and d = 1:2 this gives 6:7.
        case PHASE_BINATE:
            result.rise = std::max(result.rise, d.rise + std::max(a.rise, a.fall));
            result.fall = std::max(result.fall, d.fall + std::max(a.rise, a.fall));
            break;
        // A fanin of any other phase adds nothing to the result, and the message is printed only
        // if the caller asked for it.
        default:
            if (report_unknown_phase)
                fprintf(quorout, "Unknown phase\n");
            break;
        }
    }
    // The negative result is still returned. Once stored it reads as not computed.
    if (result.rise < 0.0 || result.fall < 0.0)
        speed_print_negative_arrival(node, result);
    return result;
}

// Reads an arrival without computing it, so the node must already be up to date. A negative edge
// is reported and handed back as 0, while the stored record keeps its negative value.
void speed_delay_arrival_time(node_t* node, speed_options_t* options, delay_time_t* arrival) {
    node = output_driver(node);
    if (node->type == NODE_PI) {
        *arrival = input_arrival(node, options, "WARNING-3: speed_delay_node_pin\n");
        return;
    }
    *arrival = stored_arrival(node);
    if (arrival->fall < 0.0) {
        fprintf(quorout, "negative fall arrival time for");
        node_print(quorout, node);
        arrival->fall = 0.0;
    }
    if (arrival->rise < 0.0) {
        fprintf(quorout, "negative rise arrival time for");
        node_print(quorout, node);
        arrival->rise = 0.0;
    }
}

// Tells beforehand whether speed_delay_arrival_time would print nothing for this node. It follows
// the same cases, so a change to the messages there has to be matched here.
bool speed_arrival_read_is_silent(node_t* node, speed_options_t* options) {
    node = output_driver(node);
    if (node->type != NODE_PI)
        return is_computed(node);
    if (!options->debug)
        return true;
    // For a primary input the one possible message is the negative pin delay warning, which needs
    // debugging to be on.
    delay_time_t delay = speed_delay_node_pin(node, 0, options);
    return delay.rise >= 0.0 && delay.fall >= 0.0;
}

// Computes the arrival of the node and of whatever it depends on that is not yet computed, storing
// each result on the way. On failure it returns 0 and leaves *arrival unset, but nodes already
// combined keep their new arrivals.
int speed_update_arrival_time_recur(node_t* node, speed_options_t* options, delay_time_t* arrival) {
    node_t* target = output_driver(node);
    if (target->type == NODE_PI) {
        *arrival = input_arrival(target, options, "WARNING-1: speed_delay_node_pin\n");
        return 1;
    }
    if (is_computed(target)) {
        *arrival = stored_arrival(target);
        return 1;
    }

    /* depth first over the fanins not yet computed, each node combined once
       all its fanins are known (an explicit stack keeps deep networks safe) */
    struct frame {
        node_t* node;
        // The next fanin to look at when this frame is on top again.
        int next_fanin;
    };
    std::vector<frame> stack = {{target, 0}};
    while (!stack.empty()) {
        // The reference into the vector is valid only until the push below, which may move the
        // frames. That is why the node pointer is copied out and the index is advanced before
        // pushing.
        frame& top = stack.back();
        node_t* current = top.node;
        // A node without a function cannot be combined, so the whole computation stops here.
        if (!current->F) {
            error_append("Failed in speed_update_arrival_time_recur");
            return 0;
        }
        if (top.next_fanin < node_num_fanin(current)) {
            // Because the index moves on first, a frame never comes back to the same fanin, even
            // if that fanin's result turned out negative.
            node_t* fanin = node_get_fanin(current, top.next_fanin++);
            // Primary inputs are not pushed: their arrival is derived on the spot when the node is
            // combined. A fanin shared by several nodes is skipped once its stored arrival is
            // computed.
            if (fanin->type != NODE_PI && !is_computed(fanin))
                stack.push_back({fanin, 0});
            continue;
        }
        std::vector<delay_time_t> arrivals;
        for (int i = 0; i < node_num_fanin(current); i++) {
            node_t* fanin = node_get_fanin(current, i);
            arrivals.push_back(
                fanin->type == NODE_PI
                    ? input_arrival(fanin, options, "WARNING-1: speed_delay_node_pin\n")
                    : stored_arrival(fanin));
        }
        delay_time_t result = speed_combine_fanin_arrivals(current, arrivals, options,
                                                           "WARNING-2: speed_delay_node_pin\n", 0);
        store_arrival(current, result);
        stack.pop_back();
        // The last frame left is the target itself, so this result is the one the caller asked
        // for.
        if (stack.empty())
            *arrival = result;
    }
    return 1;
}

// Used for the stored values alone. The early return saves the walk, and a primary output is
// judged by its driver because it keeps no arrival of its own here.
int speed_update_arrival_time(node_t* node, speed_options_t* options) {
    if (node->type == NODE_PI || is_computed(output_driver(node)))
        return 1;
    delay_time_t arrival;
    return speed_update_arrival_time_recur(node, options, &arrival);
}

// Recomputes one node from its fanins as they stand, without descending further, so the fanins
// have to be updated first. A node that is not internal yields -10000 on both edges and stores
// nothing.
void speed_single_level_update(node_t* node, speed_options_t* options, delay_time_t* arrival) {
    *arrival = {-10000.0, -10000.0};
    if (node->type != NODE_INTERNAL)
        return;
    std::vector<delay_time_t> arrivals(node_num_fanin(node));
    for (int i = 0; i < node_num_fanin(node); i++)
        speed_delay_arrival_time(node_get_fanin(node, i), options, &arrivals[i]);
    *arrival = speed_combine_fanin_arrivals(node, arrivals, options,
                                            "WARNING-4: speed_delay_node_pin\n", 1);
    store_arrival(node, *arrival);
}

// A negative edge is reported but stored all the same, which makes the node count as not computed
// at its next update.
void speed_set_arrival_time(node_t* node, double rise, double fall) {
    if (rise < 0.0 || fall < 0.0)
        speed_print_negative_arrival(node, {rise, fall});
    store_arrival(node, {rise, fall});
}

// Clears this node only. Fanouts keep arrivals derived from the old value until they are reset
// too.
void speed_reset_arrival_time(node_t* node) {
    store_arrival(node, {ARRIVAL_CLEARED, ARRIVAL_CLEARED});
}

int speed_delay_trace(network_t* network, speed_options_t* options) {
    lsGen_t* gen;
    node_t* node;
    // Without this pass the update below would stop at old arrivals and reuse them. Primary inputs
    // are left out because their record holds the given arrival, which could not be recovered.
    foreach_node(network, gen, node) if (node->type == NODE_INTERNAL)
        speed_reset_arrival_time(node);
    foreach_primary_output(network, gen, node) {
        delay_time_t arrival;
        if (!speed_update_arrival_time_recur(node, options, &arrival)) {
            // The generator is released by hand because the loop is left before it runs out.
            lsFinish(gen);
            return 0;
        }
    }
    return 1;
}
