// Buffering of a whole network (critical nodes from the outputs towards the
// inputs, pass after pass) and of chosen nodes, with the aim of each node.
#include <algorithm>
#include <vector>

#include "error/error.h"
#include "map/map.h"
#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"

namespace {

int in_set(st_table_t* set, node_t* node) { return st_lookup(set, (char*)node, nullptr); }

double min_of(delay_time_t t) { return std::min(t.rise, t.fall); }
double max_of(delay_time_t t) { return std::max(t.rise, t.fall); }

// The figure a run works on: the smallest slack with required times at the
// outputs, else the latest output arrival; and the output it belongs to.
struct run_figure {
    node_t* node = nullptr;
    delay_time_t value{};
    double area = 0.0;
};

// The area is only reported, so it is taken only when the run reports.
run_figure measure(network_t* network, int constrained, int with_area) {
    run_figure figure;
    if (constrained) {
        double slack;
        figure.node = sp_minimum_slack(network, &slack);
        figure.value = figure.node ? delay_slack_time(figure.node) : delay_time_t{slack, slack};
    } else {
        double latest;
        figure.node = delay_latest_output(network, &latest);
        figure.value = figure.node ? delay_arrival_time(figure.node) : delay_time_t{latest, latest};
    }
    if (with_area)
        figure.area = sp_get_netw_area(network);
    return figure;
}

// The single figure compared between steps.
double figure_value(const run_figure& f, int constrained) {
    return constrained ? min_of(f.value) : max_of(f.value);
}

const char* figure_name(const run_figure& f) { return f.node ? node_name(f.node) : "--NONE--"; }

// After one node was buffered: mark it and what hangs below it, re-time,
// report and check the change.
void after_buffering(network_t* network, buf_options_t* options, node_t* node, st_table_t* set,
                     int constrained, run_figure* before) {
    sp_already_buffered(set, node);

    delay_trace(network, options->model);
    set_buf_thresh(network, options);
    run_figure after = measure(network, constrained, options->trace);
    double old_value = figure_value(*before, constrained);
    double new_value = figure_value(after, constrained);
    if (options->trace)
        fprintf(quorout, "\t%s %.2f -> %.2f Area %.0f -> %.0f CRIT_PO %s -> %s\n",
                constrained ? "Slack" : "Delay", old_value, new_value, before->area, after.area,
                figure_name(*before), figure_name(after));
    bool worse = constrained ? new_value < old_value : new_value > old_value;
    if (worse)
        fprintf(quorout, "FAILED CHECK: Performance worsened when buffering %s\n",
                node_name(node));
    *before = after;
}

// One walk over the nodes in depth-first order from the inputs (outputs
// first): buffers the first node that can be buffered; 1 when one was. The
// order then follows the new nodes.
int buffer_first_critical(network_t* network, buf_options_t* options, st_table_t* set,
                          int constrained, run_figure* current, sp_input_order_t* order) {
    /* a decomposition, even one that is undone, gives nodes new fanins:
       then the order is searched anew for every walk */
    if (options->decompose)
        sp_input_order_build(network, order);
    set_buf_thresh(network, options);
    for (int i = 0; i < (int)order->nodes.size(); i++) {
        node_t* node = order->nodes[i];
        if (node->type == NODE_PO || !buf_critical(node, options) || in_set(set, node))
            continue;
        std::vector<std::pair<node_t*, int>> fanin_records = sp_fanin_records(node);
        if (!speed_buffer_node(network, node, options, constrained))
            continue;
        /* a new gate may have moved the node among its fanins' fanouts */
        if (!options->decompose)
            sp_input_order_refresh(order, i, sp_fanin_records(node) != fanin_records);
        after_buffering(network, options, node, set, constrained, current);
        return 1;
    }
    return 0;
}

// 1 when the pass improved the figure by more than BUF_EPSILON in rise and
// in fall.
int pass_improved(const run_figure& start, const run_figure& end, int constrained) {
    if (constrained)
        return buf_later_by_eps(end.value, start.value);
    return buf_later_by_eps(start.value, end.value);
}

// The counts of a driver's fanouts: its inverter fanouts and the entries
// they stand for.
struct fanout_count {
    std::vector<node_t*> inverters;
    int positive = 0;
    int negative = 0;
};

fanout_count count_fanouts(node_t* node) {
    fanout_count count;
    for (node_t* fanout : node_fanouts(node)) {
        if (node_function(fanout) == FUNC_INV) {
            count.inverters.push_back(fanout);
            count.negative += node_num_fanout(fanout);
        } else {
            count.positive++;
        }
    }
    return count;
}

void add_entries(std::vector<buf_fanout_entry_t>* entries, node_t* driver, int phase,
                 node_t* skip) {
    lsGen_t* gen;
    node_t* fanout;
    int pin;
    foreach_fanout_pin(driver, gen, fanout, pin) {
        if (fanout == skip)
            continue;
        buf_fanout_entry_t entry{};
        entry.fanout = fanout;
        entry.fanin_index = pin;
        entry.phase = phase;
        entries->push_back(entry);
    }
}

} // namespace

std::vector<node_t*> sp_nodes_from_input(network_t* network) {
    array_t* order = network_dfs_from_input(network);
    std::vector<node_t*> nodes;
    for (int i = 0; i < array_length(order); i++)
        nodes.push_back(array_item(node_t*, order, i));
    array_free(order);
    return nodes;
}

void sp_already_buffered(st_table_t* set, node_t* node) {
    for (node_t* fanout : node_fanouts(node)) {
        buffer_t* buffer = buffer_of(fanout);
        if (buffer->kind == BUF_KIND_NONE)
            continue;
        buffer->kind = BUF_KIND_NONE;
        if (!in_set(set, fanout))
            sp_already_buffered(set, fanout);
    }
    st_insert(set, (char*)node, nullptr);
}

delay_time_t sp_buf_get_target(node_t* node, buf_options_t* options, int constrained,
                               double* max_ip_load) {
    const delay_time_t most = {BUF_LARGE_REQ_TIME, BUF_LARGE_REQ_TIME};
    *max_ip_load = 10000.0;
    if (node->type == NODE_PI) {
        double limit = delay_get_parameter(node, DELAY_MAX_INPUT_LOAD);
        if (limit != DELAY_NOT_SET)
            *max_ip_load = limit;
        if (!constrained)
            return most;
        delay_time_t slack = delay_slack_time(node);
        return {-slack.rise, -slack.fall};
    }

    /* the critical pin of smallest input slack */
    int chosen = -1;
    double chosen_slack = 0.0;
    delay_time_t smallest = {BUF_LARGE_REQ_TIME, BUF_LARGE_REQ_TIME};
    node_t* fanin;
    int i;
    foreach_fanin(node, i, fanin) {
        if (!buf_critical(fanin, options))
            continue;
        delay_time_t required, arrival = delay_arrival_time(fanin);
        delay_wire_required_time(node, i, options->model, &required);
        delay_time_t slack = {required.rise - arrival.rise, required.fall - arrival.fall};
        if (chosen < 0 || min_of(slack) < chosen_slack) {
            chosen = i;
            chosen_slack = min_of(slack);
        }
        smallest = buf_earlier(smallest, slack);
    }
    if (chosen < 0)
        return {0.0, 0.0};
    if (!constrained)
        return most;

    /* how much load the node's input may take before the fanin's other
       fanouts become the critical ones */
    node_t* driver = node_get_fanin(node, chosen);
    double other = BUF_LARGE_REQ_TIME;
    lsGen_t* gen;
    node_t* fanout;
    int pin;
    foreach_fanout_pin(driver, gen, fanout, pin) {
        if (fanout == node)
            continue;
        delay_time_t required, arrival = delay_arrival_time(driver);
        delay_wire_required_time(fanout, pin, options->model, &required);
        other = std::min(other, std::min(required.rise - arrival.rise, required.fall - arrival.fall));
    }
    double difference = other - chosen_slack;
    delay_time_t prev_drive = buffer_of(node)->prev_drive;
    double drive = std::max(prev_drive.rise, prev_drive.fall);
    double load = sp_get_pin_load(node, options->model);
    if (difference <= 0.0)
        *max_ip_load = load + 1e-6;
    else if (drive > 0.0)
        *max_ip_load = load + difference / drive;
    /* an ideal driver: no bound beyond the default */
    return {-smallest.rise, -smallest.fall};
}

int speed_buffer_node(network_t* network, node_t* node, buf_options_t* options, int constrained) {
    sp_buf_annotate_gate(node, options);
    double max_ip_load;
    delay_time_t aim = sp_buf_get_target(node, options, constrained, &max_ip_load);
    if (options->debug)
        fprintf(quorout, "Buffering %s node %s\n\t (gate = %s, %s-diff = %6.2f:%-6.2f)\n",
                node->type == NODE_PI ? "PRIMARY_INPUT" : "INTERNAL", node_name(node),
                sp_name_of_impl(node), constrained ? "CONSTRAINED" : "UNCONSTRAINED", aim.rise,
                aim.fall);

    /* the inverter node, when the driver has exactly one inverter fanout */
    fanout_count count = count_fanouts(node);
    node_t* inv_node = nullptr;
    if (count.inverters.size() == 1) {
        inv_node = count.inverters[0];
        if (node_num_fanout(inv_node) == 0) {
            fprintf(quorerr, "CHECK THIS --- inverter has no fanouts\n");
            inv_node = nullptr;
        }
    }

    std::vector<buf_fanout_entry_t> entries;
    add_entries(&entries, node, DELAY_PHASE_NONINVERTING, inv_node);
    int npos = (int)entries.size();
    if (inv_node)
        add_entries(&entries, inv_node, DELAY_PHASE_INVERTING, nullptr);
    if ((int)entries.size() < options->fanout_limit)
        return 0;

    if (inv_node)
        sp_buf_annotate_gate(inv_node, options);
    for (buf_fanout_entry_t& entry : entries)
        sp_buf_req_time(entry.fanout, options, entry.fanin_index, &entry.required, &entry.load);

    buf_fanout_data_t data = {node, node, inv_node, entries.data(), npos,
                              (int)entries.size() - npos, max_ip_load};
    int counter = 0;
    return sp_buffer_recur(network, options, &data, aim, &counter);
}

int speed_buffer_network(network_t* network, buf_options_t* options) {
    delay_trace(network, options->model);
    int constrained = sp_po_req_times_set(network);
    int buffered = 0;
    /* one order for the whole run: its tables by node id are sized once */
    sp_input_order_t order;
    for (int pass = 1;; pass++) {
        st_table_t* set = st_init_table(st_ptrcmp, st_ptrhash);
        if (options->trace)
            fprintf(quorout, "\nLOOP NUMBER %d\n---------------\n", pass);
        sp_input_order_build(network, &order);
        for (node_t* node : order.nodes)
            buffer_of(node)->kind = BUF_KIND_NONE;

        run_figure start = measure(network, constrained, options->trace);
        run_figure current = start;
        int productive = 0;
        while (buffer_first_critical(network, options, set, constrained, &current, &order))
            productive = 1;
        st_free_table(set);
        buffered |= productive;

        if (speed_buffer_recover_area(network, options)) {
            run_figure recovered = measure(network, constrained, options->trace);
            if (options->trace)
                fprintf(quorout, "\t%s %.2f -> %.2f Area %.0f -> %.0f after Area Recovery\n",
                        constrained ? "Slack" : "Delay", figure_value(current, constrained),
                        figure_value(recovered, constrained), current.area, recovered.area);
            current = recovered;
        }

        if (options->one_node || !productive || !pass_improved(start, current, constrained))
            break;
    }
    return buffered;
}

int speed_buffer_array_of_nodes(network_t* network, buf_options_t* options, array_t* nodes) {
    int buffered = 0;
    int traces = 0;
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        if (node->type == NODE_PO)
            continue;
        for (node_t* fanout : node_fanouts(node)) {
            if (!in_set(options->node_table, fanout))
                continue;
            delay_trace(network, options->model);
            st_free_table(options->node_table);
            options->node_table = st_init_table(st_ptrcmp, st_ptrhash);
            traces++;
            break;
        }
        if (speed_buffer_node(network, node, options, 0)) {
            st_insert(options->node_table, (char*)node, nullptr);
            buffered = 1;
        }
    }
    if (options->debug)
        fprintf(quorout, "INFO: %d delay traces were required\n", traces);
    return buffered;
}

int buffer_network(network_t* network, int fanout_limit, int trace, double epsilon, int one_node,
                   int decompose) {
    buf_options_t options{};
    buffer_fill_options(&options, 0, nullptr);
    options.fanout_limit = fanout_limit;
    options.trace = trace;
    options.epsilon = epsilon;
    options.one_node = one_node;
    options.decompose = decompose;
    buf_set_buffers(network, 0, &options);
    if (!delay_trace(network, options.model)) {
        fprintf(quorout, "%s\n", error_string());
        return 1;
    }
    int changed = speed_buffer_network(network, &options);
    buf_free_buffers(&options);
    return changed;
}
