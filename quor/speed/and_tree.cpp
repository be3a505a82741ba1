// The AND tree of one cube: its two earliest literals meet in a 2-input AND
// of their own, step after step, either through the cover algebra (node
// substitution) or built directly with the same nodes and the same cube.
#include <algorithm>
#include <queue>
#include <vector>

#include "network/network.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

// Arrivals never picked as an earliest input.
constexpr double unpickable_arrival = 1e30;

// A literal of the cube: the fanin, its phase and its arrival.
struct cube_input_t {
    node_t* fanin = nullptr;
    int phase = 0;
    double arrival = 0.0;
};

// The later of the rise and fall arrival, as the pairing compares them.
double pairing_arrival(node_t* fanin, speed_options_t* options) {
    delay_time_t time;
    speed_delay_arrival_time(fanin, options, &time);
    return std::max(time.rise, time.fall);
}

// The literals of the node's first cube, each fanin read once in fanin order.
std::vector<cube_input_t> cube_inputs(node_t* node, speed_options_t* options) {
    std::vector<cube_input_t> inputs;
    set_t cube = node_get_cube(node, 0);
    for (int j = 0; j < node_num_fanin(node); j++) {
        int literal = node_get_literal(cube, j);
        if (literal != 0 && literal != 1)
            continue;
        node_t* fanin = node_get_fanin(node, j);
        inputs.push_back({fanin, literal, pairing_arrival(fanin, options)});
    }
    return inputs;
}

// The earliest and the second earliest of the inputs; among equal arrivals
// the one listed first.
void two_earliest(const std::vector<cube_input_t>& inputs, cube_input_t* best,
                  cube_input_t* second) {
    double best_time = unpickable_arrival, second_time = unpickable_arrival;
    for (const cube_input_t& input : inputs) {
        if (input.arrival < best_time) {
            *second = *best;
            second_time = best_time;
            *best = input;
            best_time = input.arrival;
        } else if (input.arrival < second_time) {
            *second = input;
            second_time = input.arrival;
        }
    }
}

// The 2-input AND of two literals, added to the network and timed.
node_t* add_pair(network_t* network, const cube_input_t& best, const cube_input_t& second,
                 speed_options_t* options) {
    node_t* first_literal = node_literal(best.fanin, best.phase);
    node_t* second_literal = node_literal(second.fanin, second.phase);
    node_t* pair = node_and(first_literal, second_literal);
    node_free(first_literal);
    node_free(second_literal);
    network_add_node(network, pair);
    delay_time_t arrival;
    speed_single_level_update(pair, options, &arrival);
    return pair;
}

// Whether the node is one cube in which every fanin, each distinct, is a
// literal: the form whose substitution by a pair of its literals yields
// the cube with the pair's literal in their place.
bool is_plain_cube(node_t* node) {
    if (node->F->count != 1)
        return false;
    set_t cube = node_get_cube(node, 0);
    for (int j = 0; j < node_num_fanin(node); j++) {
        int literal = node_get_literal(cube, j);
        if (literal != 0 && literal != 1)
            return false;
    }
    if (node->fanins_distinct)
        return true;
    std::vector<int> ids;
    ids.reserve(node_num_fanin(node));
    for (int j = 0; j < node_num_fanin(node); j++)
        ids.push_back(node_get_fanin(node, j)->id);
    std::sort(ids.begin(), ids.end());
    return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}

// Whether reading the fanin's arrival, once, stands for every later read
// while the tree grows: under the unit models an input's delay depends only
// on how many nodes it feeds, which pairing other inputs leaves alone. A
// read that warns (the warning repeats at every step) is left to the
// step-by-step pairing.
bool read_stays_fixed(node_t* fanin, speed_options_t* options) {
    return (options->model == DELAY_MODEL_UNIT || options->model == DELAY_MODEL_UNIT_FANOUT) &&
           speed_arrival_read_is_silent(fanin, options);
}

bool is_pickable(const cube_input_t& input) { return input.arrival < unpickable_arrival; }

// The node becomes the AND of the literals, its fanins in id order, the cube
// stamped with its size, as the cover algebra leaves a substituted cube.
void replace_by_cube(node_t* node, std::vector<cube_input_t> literals) {
    std::sort(literals.begin(), literals.end(),
              [](const cube_input_t& a, const cube_input_t& b) { return a.fanin->id < b.fanin->id; });
    int nin = (int)literals.size();
    node_t** fanin = ALLOC(node_t*, nin);
    set_family_t* F = sf_new(1, 2 * nin);
    set_t cube = set_clear(sf_set(F, F->count++), 2 * nin);
    for (int i = 0; i < nin; i++) {
        fanin[i] = literals[i].fanin;
        set_insert(cube, literals[i].phase ? 2 * i + 1 : 2 * i);
    }
    put_set_stamp(cube, set_ord(cube));
    node_t* function = node_create(F, fanin, nin);
    function->fanins_distinct = 1;
    function->cover_minimal = 1;
    node_replace(node, function);
}

// The cube's literals without the two given, with the pair's literal.
std::vector<cube_input_t> with_pair(const std::vector<cube_input_t>& inputs,
                                    const cube_input_t& best, const cube_input_t& second,
                                    node_t* pair) {
    std::vector<cube_input_t> literals;
    literals.reserve(inputs.size() - 1);
    for (const cube_input_t& input : inputs)
        if (input.fanin != best.fanin && input.fanin != second.fanin)
            literals.push_back(input);
    literals.push_back({pair, 1, 0.0});
    return literals;
}

// Literals waiting to be paired, earliest first; among equal arrivals the
// lowest id first, the order the node's fanins stand in.
struct later_t {
    bool operator()(const cube_input_t& a, const cube_input_t& b) const {
        return a.arrival != b.arrival ? a.arrival > b.arrival : a.fanin->id > b.fanin->id;
    }
};
using pairing_queue_t = std::priority_queue<cube_input_t, std::vector<cube_input_t>, later_t>;

// Pairs the queued literals until two are left or a new pair's arrival
// would not stay fixed; the node then takes the literals left.
void pair_queued(network_t* network, node_t* node, pairing_queue_t* queue,
                 speed_options_t* options) {
    while (queue->size() > 2) {
        cube_input_t best = queue->top();
        queue->pop();
        cube_input_t second = queue->top();
        queue->pop();
        cube_input_t pair = {add_pair(network, best, second, options), 1, 0.0};
        bool fixed = read_stays_fixed(pair.fanin, options);
        if (fixed)
            pair.arrival = pairing_arrival(pair.fanin, options);
        queue->push(pair);
        if (!fixed || !is_pickable(pair))
            break;
    }
    std::vector<cube_input_t> left;
    left.reserve(queue->size());
    for (; !queue->empty(); queue->pop())
        left.push_back(queue->top());
    replace_by_cube(node, left);
}

// The literals of the node's cube as a queue of fixed arrivals, or false
// when some arrival may change or is never picked.
bool queued_inputs(node_t* node, speed_options_t* options, pairing_queue_t* queue) {
    for (int j = 0; j < node_num_fanin(node); j++)
        if (!read_stays_fixed(node_get_fanin(node, j), options))
            return false;
    std::vector<cube_input_t> inputs = cube_inputs(node, options);
    if (!std::all_of(inputs.begin(), inputs.end(), is_pickable))
        return false;
    *queue = pairing_queue_t(later_t(), std::move(inputs));
    return true;
}

void pair_step_by_step(network_t* network, node_t* node, speed_options_t* options) {
    while (node_num_literal(node) > 2)
        speed_pair_by_substitution(network, node, options);
}

} // namespace

void speed_pair_by_substitution(network_t* network, node_t* node, speed_options_t* options) {
    cube_input_t best, second;
    two_earliest(cube_inputs(node, options), &best, &second);
    node_t* pair = add_pair(network, best, second, options);
    if (!node_substitute(node, pair, 1))
        fail("speed/speed_and", 103, "substitute failed in speed_and_decomp\n");
}

void speed_and_tree(network_t* network, node_t* node, speed_options_t* options) {
    /* outside the plain cube, every step through the cover algebra */
    if (!is_plain_cube(node)) {
        pair_step_by_step(network, node, options);
        return;
    }

    /* the first pair: the node's fanins come into id order, each feeding
       the node from the end of its fanout list (as a substitution leaves
       them) */
    std::vector<cube_input_t> inputs = cube_inputs(node, options);
    cube_input_t best, second;
    two_earliest(inputs, &best, &second);
    if (!best.fanin || !second.fanin) {
        pair_step_by_step(network, node, options);
        return;
    }
    node_t* pair = add_pair(network, best, second, options);
    replace_by_cube(node, with_pair(inputs, best, second, pair));

    /* the other pairs from a queue of arrivals that no longer change; the
       algebra takes over where one could change */
    pairing_queue_t queue;
    if (node_num_literal(node) > 2 && queued_inputs(node, options, &queue))
        pair_queued(network, node, &queue, options);
    pair_step_by_step(network, node, options);
}
