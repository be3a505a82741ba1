// The peephole pass over fanout trees: every buffer is offered the other
// sizes of its kind, the sizes are chosen bottom-up from a trace of child
// upsizings, and the buffers are then removed and merged where that pays.
#include <cmath>
#include <vector>

#include "map/fanout_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

constexpr char fanout_peephole_file[] = "map/fanout_peephole";

// One candidate gate of a tree node, with the times and area it gives and
// the choice of each child that gives them.
struct peephole_choice_t {
    delay_time_t required; // at the intrinsic point (a sink: its own)
    delay_time_t arrival;  // at the intrinsic point
    double load;           // input load of the gate, or the sink's load
    double area;           // of the subtree
    int gate;              // -1 for a sink
    std::vector<int> choices;
};

using choice_list_t = std::vector<peephole_choice_t>;

choice_list_t& choices_of(fanout_node_t* node) { return *(choice_list_t*)node->options; }

double worst(delay_time_t t) { return fmin(t.rise, t.fall); }

delay_time_t min_time(delay_time_t a, delay_time_t b) { return {fmin(a.rise, b.rise), fmin(a.fall, b.fall)}; }

delay_time_t minus(delay_time_t a, delay_time_t b) { return {a.rise - b.rise, a.fall - b.fall}; }

// The choices of every node of the subtree: a sink its own, a buffer every
// gate of its kind in delay-model order, a root its source.
void alloc_peephole_rec(fanout_node_t* node) {
    choice_list_t* list = new choice_list_t;
    const int* n_gates = fanout_delay::n_gates;
    switch (node->type) {
    case FANOUT_SINK:
        list->push_back({node->sink->required, PLUS_INFINITY, node->sink->load, 0.0, -1, {}});
        break;
    case FANOUT_BUFFER: {
        bool inverters = node->gate >= n_gates[N_BUFFERS] && node->gate < n_gates[FIRST_SOURCE];
        int from = inverters ? n_gates[N_BUFFERS] : 0;
        int to = inverters ? n_gates[N_BUFFERS_INVERTERS] : n_gates[N_BUFFERS];
        for (int g = from; g < to; g++)
            list->push_back({MINUS_INFINITY, PLUS_INFINITY, fanout_delay_get_buffer_load(g), 1073741824.0, g, {}});
        break;
    }
    case FANOUT_SOURCE:
        list->push_back({MINUS_INFINITY, ZERO_DELAY, 0.0, 1073741824.0, node->gate, {}});
        break;
    default:
        delete list;
        fail(fanout_peephole_file, __LINE__, "unexpected node type in alloc_peephole_rec");
    }
    node->options = list;
    for (int k = 0; k < node->n_children; k++)
        alloc_peephole_rec(node->children[k]);
}

void free_peephole_rec(fanout_node_t* node) {
    delete (choice_list_t*)node->options;
    node->options = nullptr;
    for (int k = 0; k < node->n_children; k++)
        free_peephole_rec(node->children[k]);
}

// The arrival of every child choice: each buffer size changes the load its
// parent drives.
void choice_arrivals_rec(fanout_node_t* node) {
    double load = fanout_tree_get_node_load(node);
    for (int k = 0; k < node->n_children; k++) {
        fanout_node_t* child = node->children[k];
        if (child->type == FANOUT_SINK) {
            choices_of(child)[0].arrival = fanout_delay_forward_load_dependent(node->arrival, node->gate, load);
            continue;
        }
        double own = fanout_delay_get_buffer_load(child->gate);
        for (peephole_choice_t& choice : choices_of(child)) {
            delay_time_t out = fanout_delay_forward_load_dependent(node->arrival, node->gate, load + choice.load - own);
            choice.arrival = fanout_delay_forward_intrinsic(out, choice.gate);
        }
        choice_arrivals_rec(child);
    }
}

// The required time a child choice asks for at its input.
delay_time_t input_required(const peephole_choice_t& choice) {
    if (choice.gate < 0)
        return choice.required;
    return fanout_delay_backward_intrinsic(choice.required, choice.gate);
}

// A node at choice m with the given choices of its children.
fanout_cost_t evaluate(fanout_node_t* node, const peephole_choice_t& m, const std::vector<int>& current) {
    delay_time_t minimum = PLUS_INFINITY;
    double load = map_compute_wire_load(node->n_children);
    double area = fanout_delay_get_area(m.gate);
    for (int k = 0; k < node->n_children; k++) {
        const peephole_choice_t& c = choices_of(node->children[k])[current[k]];
        minimum = min_time(minimum, input_required(c));
        load += c.load;
        area += c.area;
    }
    return {fanout_delay_backward_load_dependent(minimum, m.gate, load), area};
}

// One step of the trace: the child moved to its next choice and the
// evaluation that followed.
struct trace_step_t {
    fanout_cost_t cost;
    int child;
};

// Sizes the children for choice m: the most critical child moves up one
// size at a time until it has none left (a sink has one); the best point
// of that trace, as a slack, is replayed into m's choices.
void resize_choice(fanout_node_t* node, peephole_choice_t& m) {
    int n = node->n_children;
    std::vector<int> current(n, 0);
    std::vector<trace_step_t> trace;
    for (;;) {
        int critical = -1;
        double smallest = 0.0;
        for (int k = 0; k < n; k++) {
            double value = worst(input_required(choices_of(node->children[k])[current[k]]));
            if (critical < 0 || value < smallest) {
                critical = k;
                smallest = value;
            }
        }
        if (critical < 0 || current[critical] + 1 >= (int)choices_of(node->children[critical]).size())
            break;
        current[critical]++;
        trace.push_back({evaluate(node, m, current), critical});
    }

    std::fill(current.begin(), current.end(), 0);
    fanout_cost_t base = evaluate(node, m, current);
    fanout_cost_t best = {minus(base.slack, m.arrival), base.area};
    int chosen = -1;
    for (int i = 0; i < (int)trace.size(); i++) {
        fanout_cost_t candidate = {minus(trace[i].cost.slack, m.arrival), trace[i].cost.area};
        if (!fanout_opt_is_better_cost(&best, &candidate)) {
            best = candidate;
            chosen = i;
        }
    }
    for (int i = 0; i <= chosen; i++)
        current[trace[i].child]++;
    fanout_cost_t result = chosen < 0 ? base : trace[chosen].cost;
    m.choices = current;
    m.required = result.slack;
    m.area = result.area;
}

// Every node's choices after those of its children; roots last.
void resize_rec(fanout_node_t* node) {
    if (node->type == FANOUT_SINK)
        return;
    for (int k = 0; k < node->n_children; k++)
        resize_rec(node->children[k]);
    for (peephole_choice_t& m : choices_of(node))
        resize_choice(node, m);
}

// Gives the subtree the sizes of the chosen choice, from the node down.
void apply_choice_rec(fanout_node_t* node, int index) {
    const peephole_choice_t& m = choices_of(node)[index];
    if (node->type == FANOUT_BUFFER)
        node->gate = m.gate;
    node->required = m.required;
    node->area = m.area;
    for (int k = 0; k < node->n_children; k++)
        if (node->children[k]->type != FANOUT_SINK)
            apply_choice_rec(node->children[k], m.choices[k]);
}

// The minima of the roots' required times and the sum of their areas.
fanout_cost_t roots_cost(array_t* roots, bool from_choices) {
    fanout_cost_t cost = {PLUS_INFINITY, 0.0};
    for (int i = 0; i < array_length(roots); i++) {
        fanout_node_t* root = array_item(fanout_node_t*, roots, i);
        delay_time_t required = from_choices ? choices_of(root)[0].required : root->required;
        cost.slack = min_time(cost.slack, required);
        cost.area += from_choices ? choices_of(root)[0].area : root->area;
    }
    return cost;
}

void print_peephole_costs(const fanout_cost_t& before, const fanout_cost_t& after) {
    fprintf(quorout, "before peephole: a(%2.2f) s(%2.4f %2.4f)\t", before.area, before.slack.rise, before.slack.fall);
    fprintf(quorout, "after peephole: a(%2.2f) s(%2.4f %2.4f)\n", after.area, after.slack.rise, after.slack.fall);
}

} // namespace

void fanout_tree_peephole_optimize(array_t* tree, fanout_cost_t* cost, fanout_info_t* info_pair, int debug) {
    array_t* roots = fanout_tree_get_root_node(tree);

    /* 1: the choices and their arrival times */
    fanout_tree_compute_arrival_times(tree);
    for (int i = 0; i < array_length(roots); i++) {
        fanout_node_t* root = array_item(fanout_node_t*, roots, i);
        alloc_peephole_rec(root);
        choice_arrivals_rec(root);
    }

    /* 2-3: the sizes, and the cost they give */
    for (int i = 0; i < array_length(roots); i++)
        resize_rec(array_item(fanout_node_t*, roots, i));
    fanout_cost_t resized = roots_cost(roots, true);
    bool better = fanout_opt_is_better_cost(&resized, cost);
    if (debug == -1 || (debug != 0 && !better))
        print_peephole_costs(*cost, resized);

    /* 4: the sizes are kept when they are better */
    if (better) {
        *cost = resized;
        for (int i = 0; i < array_length(roots); i++)
            apply_choice_rec(array_item(fanout_node_t*, roots, i), 0);
        fanout_tree_check(tree, cost, info_pair);
    }
    for (int i = 0; i < array_length(roots); i++)
        free_peephole_rec(array_item(fanout_node_t*, roots, i));
    array_free(roots);

    /* 5: buffer removal on the new arrival times */
    fanout_tree_compute_arrival_times(tree);
    fanout_tree_remove_buffers(tree);
    roots = fanout_tree_get_root_node(tree);
    *cost = roots_cost(roots, false);
    array_free(roots);
    fanout_tree_check(tree, cost, info_pair);
}
