// Region selection of the restructuring engine: the admissible cutsets of
// the critical cones as one Boolean function over a variable per node, its
// minimum-cost assignments tried one after another on copies of the
// network, and the clean-up and order of the chosen nodes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "bdd/bdd.h"
#include "cuPort/cuPort.h"
#include "network/network.h"
#include "ntbdd/ntbdd.h"
#include "quor.h"
#include "simplify/simplify.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

constexpr int UNREACHED = 1 << 30;
// Computed-cache entries per live node the selection's BDD manager may grow to.
constexpr int SELECTION_CACHE_PER_NODE = 4;

// Cost and improvement of the best cutset found so far in the current call.
double best_area = 0.0;
double best_delay = 0.0;

double min_edge(delay_time_t t) { return std::min(t.rise, t.fall); }

weight_info_t* record_of(st_table_t* weights, node_t* node) {
    char* value = nullptr;
    return st_lookup(weights, (char*)node, &value) ? (weight_info_t*)value : nullptr;
}

double best_saving(weight_info_t* w) { return w && w->best >= 0 ? w->saving[w->best] : -10000.0; }

// The selection record of a variable. Its selection function is kept as
// `core` OR the variables of `pending`: a node that may be selected adds its
// own variable, which the order puts below the whole core, so it waits in
// the list instead of copying the core; `whole` builds the function when a
// conjunction or the caller needs it. `below` lists variables whose
// functions are known to imply this one (the node's own among them), so a
// conjunction can leave out a child that another child implies.
struct select_record_t {
    int sel = 0;
    double need = -10000.0;
    bdd_t* core = nullptr;
    bdd_t* bdd = nullptr;
    std::vector<int> pending;
    std::vector<int> below; // sorted
    std::vector<node_t*> children;

    void reset_function() {
        for (bdd_t** f : {&core, &bdd}) {
            if (*f)
                bdd_free(*f);
            *f = nullptr;
        }
        pending.clear();
        below.clear();
    }

    void reset() {
        sel = 0;
        need = -10000.0;
        reset_function();
        children.clear();
    }

    bool built() const { return core != nullptr; }

    bool implied_by(int var) const { return std::binary_search(below.begin(), below.end(), var); }

    // The whole function (of a record that was built); null when the
    // manager's node limit is reached on the way.
    bdd_t* whole(const std::vector<bdd_t*>& variables) {
        if (bdd)
            return bdd;
        if (pending.empty()) {
            bdd = bdd_dup(core);
            return bdd;
        }
        /* the variables first, then one pass over the core */
        bdd_t* any = bdd_dup(variables[pending.front()]);
        for (size_t i = 1; i < pending.size() && any; i++) {
            bdd_t* next = bdd_or(any, variables[pending[i]], 1, 1);
            bdd_free(any);
            any = next;
        }
        if (any) {
            bdd = bdd_or(core, any, 1, 1);
            bdd_free(any);
        }
        return bdd;
    }
};

// The variables of one selection call: node <-> index, the variables' BDDs
// and their selection records.
struct variables_t {
    bdd_manager_t* manager = nullptr;
    st_table_t* map = nullptr; // node -> index and index -> node
    std::vector<node_t*> nodes;
    std::vector<bdd_t*> bdds;
    std::vector<select_record_t> records;

    int index_of(node_t* node) const {
        char* value;
        return st_lookup(map, (char*)node, &value) ? (int)(intptr_t)value : -1;
    }
    select_record_t* record(node_t* node) {
        int index = index_of(node);
        return index >= 0 ? &records[index] : nullptr;
    }
};

// The edge slack of fanin j of a node: required time at the wire less the
// fanin's arrival, the smaller edge; false without a required time.
bool edge_slack(node_t* node, int j, delay_model_t model, double* slack) {
    delay_time_t required;
    if (!delay_wire_required_time(node, j, model, &required))
        return false;
    delay_time_t arrival = delay_arrival_time(node_get_fanin(node, j));
    *slack = std::min(required.rise - arrival.rise, required.fall - arrival.fall);
    return true;
}

bool critical_edge(node_t* node, int j, speed_options_t* options, double* slack) {
    return edge_slack(node, j, options->model, slack) && *slack < options->crit_slack - 1e-6;
}

/* ---- numbering and minimum-cost assignment ---- */

struct numbering_t {
    st_table_t* numbers; // regular node -> int[2]
    st_table_t* nodes;   // number -> bdd_t
};

// A numbered edge on the way to the cheapest paths: its distance from the
// root and the edge it is reached by. Kept from call to call (the selection
// numbers one large diagram after another) and released when a selection
// ends.
struct path_step_t {
    long long distance = UNREACHED;
    int predecessor = -1;
    bool through_then = false;
};
std::vector<path_step_t> path_steps;

int dfs_number(bdd_t* f, st_table_t* numbers, st_table_t* nodes, int* next) {
    if (bdd_is_tautology(f, 0))
        return -1;
    int complemented;
    bdd_node_t* regular = bdd_get_node(f, &complemented);
    char* value;
    if (!st_lookup(numbers, (char*)regular, &value)) {
        int* pair = ALLOC(int, 2);
        pair[0] = pair[1] = -1;
        value = (char*)pair;
        st_insert(numbers, (char*)regular, value);
    }
    int* pair = (int*)value;
    if (pair[complemented ? 1 : 0] >= 0)
        return pair[complemented ? 1 : 0];
    if (!bdd_is_tautology(f, 1)) {
        bdd_t* then_child = bdd_then(f);
        dfs_number(then_child, numbers, nodes, next);
        bdd_free(then_child);
        bdd_t* else_child = bdd_else(f);
        dfs_number(else_child, numbers, nodes, next);
        bdd_free(else_child);
    }
    int number = (*next)++;
    pair[complemented ? 1 : 0] = number;
    st_insert(nodes, (char*)(intptr_t)number, (char*)bdd_dup(f));
    return number;
}

int free_stored_block(char*, char* value, char*) {
    FREE(value);
    return 2; // delete the entry
}

int free_stored_bdd(char*, char* value, char*) {
    bdd_free((bdd_t*)value);
    return 2; // delete the entry
}

/* ---- selection functions ---- */

// The critical cone below an output's driver, each node before its fanins.
std::vector<node_t*> critical_cone(network_t* network, node_t* driver, speed_options_t* options,
                                   st_table_t* weights) {
    std::set<node_t*> cone = {driver};
    std::vector<node_t*> work = {driver};
    while (!work.empty()) {
        node_t* node = work.back();
        work.pop_back();
        for (int j = 0; j < node_num_fanin(node); j++) {
            node_t* fanin = node_get_fanin(node, j);
            double slack;
            if (cone.count(fanin) || !record_of(weights, fanin) ||
                !critical_edge(node, j, options, &slack))
                continue;
            cone.insert(fanin);
            work.push_back(fanin);
        }
    }
    std::vector<node_t*> ordered;
    array_t* order = network_dfs_from_input(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (cone.count(node))
            ordered.push_back(node);
    }
    array_free(order);
    return ordered;
}

// What is required of each node of the cone: its own transformation, or
// its critical fanins sped up by what their guaranteed savings allow.
void distribute_needs(const std::vector<node_t*>& cone, variables_t& vars, speed_options_t* options,
                      st_table_t* weights) {
    std::set<node_t*> in_cone(cone.begin(), cone.end());
    for (node_t* x : cone) {
        select_record_t* r = vars.record(x);
        if (options->debug > 2)
            fprintf(quorout, "SAVING %s = %.2f: ", node_name(x), r->need);
        r->children.clear();
        if (r->need < 1e-6) {
            if (options->debug > 2)
                fprintf(quorout, "\n");
            continue;
        }
        if (r->need <= best_saving(record_of(weights, x))) {
            r->sel = 1;
            if (options->debug > 2)
                fprintf(quorout, "SEL ");
        }

        /* the critical fanins inside the cone */
        std::vector<std::pair<node_t*, double>> fanins;
        double mins = 10000.0;
        for (int j = 0; j < node_num_fanin(x); j++) {
            node_t* fanin = node_get_fanin(x, j);
            double s;
            if (!in_cone.count(fanin) || !critical_edge(x, j, options, &s))
                continue;
            fanins.push_back({fanin, s});
            mins = std::min(mins, s);
        }
        if (options->debug > 2)
            fprintf(quorout, "%d CRIT ", (int)fanins.size());
        if (fanins.empty()) {
            if (options->debug > 2)
                fprintf(quorout, "\n");
            continue;
        }
        bool dead_end = false;
        for (const auto& [g, s] : fanins)
            dead_end = dead_end || record_of(weights, g)->eps + s - mins < r->need;
        if (dead_end) {
            if (options->debug > 2)
                fprintf(quorout, " --- DEAD END\n");
            continue;
        }
        for (const auto& [g, s] : fanins) {
            select_record_t* gr = vars.record(g);
            double eps = record_of(weights, g)->eps;
            double ng = r->need - (s - mins);
            if (eps <= 1e-6 || eps < ng) {
                gr->need = -10000.0;
                if (options->debug > 2)
                    fprintf(quorout, " %s(END)", node_name(g));
            } else if (ng >= 1e-6) {
                gr->need = std::max(gr->need, ng);
                r->children.push_back(g);
                if (options->debug > 2)
                    fprintf(quorout, " %s(%.2f)", node_name(g), ng);
            } else if (options->debug > 2) {
                fprintf(quorout, " %s(OFF)", node_name(g));
            }
        }
        if (options->debug > 2)
            fprintf(quorout, "\n");
    }
}

// The selection functions of the cone, fanins first: a node's function is
// the conjunction of its children's functions (0 without children), or'ed
// with its own variable when it may be selected. A child's function is
// given back as soon as the last node taking it is built, so that the
// cone's functions are not all held at once; the root's stays. False when
// the manager's node limit is reached (the cone's records then hold what
// was built).
bool build_functions(const std::vector<node_t*>& cone, variables_t& vars) {
    /* how many nodes of the cone still take each function */
    std::vector<int> takers(vars.records.size(), 0);
    for (node_t* x : cone) {
        select_record_t* r = vars.record(x);
        if (r->need >= 1e-6)
            for (node_t* child : r->children)
                takers[vars.index_of(child)]++;
    }
    for (auto x = cone.rbegin(); x != cone.rend(); ++x) {
        select_record_t* r = vars.record(*x);
        if (r->need < 1e-6)
            continue;
        int own = vars.index_of(*x);
        r->reset_function();

        /* the children that matter: a child implied by another adds nothing */
        std::vector<std::pair<int, select_record_t*>> parts;
        bool zero = r->children.empty();
        for (node_t* child : r->children) {
            select_record_t* cr = vars.record(child);
            zero = zero || !cr->built();
            parts.push_back({vars.index_of(child), cr});
        }
        if (zero) {
            r->core = bdd_zero(vars.manager);
        } else {
            std::vector<bool> dropped(parts.size(), false);
            int left = (int)parts.size();
            for (size_t i = 0; i < parts.size(); i++)
                for (size_t j = 0; j < parts.size() && !dropped[i]; j++)
                    if (j != i && !dropped[j] && parts[i].second->implied_by(parts[j].first)) {
                        dropped[i] = true;
                        left--;
                    }
            if (left == 1) {
                for (size_t i = 0; i < parts.size(); i++) {
                    if (dropped[i])
                        continue;
                    select_record_t* only = parts[i].second;
                    r->core = bdd_dup(only->core);
                    r->pending = only->pending;
                    r->below = only->below;
                }
            } else {
                /* what implies every child implies their conjunction */
                bdd_t* g = bdd_one(vars.manager);
                bool first = true;
                for (size_t i = 0; i < parts.size(); i++) {
                    if (dropped[i])
                        continue;
                    select_record_t* part = parts[i].second;
                    bdd_t* part_function = part->whole(vars.bdds);
                    bdd_t* next = part_function ? bdd_and(g, part_function, 1, 1) : nullptr;
                    bdd_free(g);
                    g = next;
                    if (!g)
                        return false;
                    if (first) {
                        r->below = part->below;
                    } else {
                        std::vector<int> common;
                        std::set_intersection(r->below.begin(), r->below.end(), part->below.begin(),
                                              part->below.end(), std::back_inserter(common));
                        r->below.swap(common);
                    }
                    first = false;
                }
                r->core = g;
            }
        }
        if (r->sel)
            r->pending.push_back(own);
        r->below.insert(std::lower_bound(r->below.begin(), r->below.end(), own), own);

        /* the children no other node takes */
        for (const auto& [index, child] : parts)
            if (--takers[index] == 0)
                child->reset_function();
    }
    return true;
}

// The conjunction of the outputs' functions, the two smallest first: the
// result is the same diagram in any order, but a large function met early
// is carried through every later conjunction. Takes the functions; null
// when the manager's node limit is reached.
bdd_t* conjoin_smallest_first(const std::vector<bdd_t*>& functions, bdd_manager_t* manager) {
    if (functions.empty())
        return bdd_one(manager);
    using sized_t = std::pair<int, bdd_t*>;
    auto smaller = [](const sized_t& a, const sized_t& b) { return a.first < b.first; };
    std::vector<sized_t> sized;
    for (bdd_t* g : functions)
        sized.push_back({bdd_size(g), g});
    std::stable_sort(sized.begin(), sized.end(), smaller);
    while (sized.size() > 1) {
        bdd_t* both = bdd_and(sized[0].second, sized[1].second, 1, 1);
        bdd_free(sized[0].second);
        bdd_free(sized[1].second);
        sized.erase(sized.begin(), sized.begin() + 2);
        if (!both) {
            for (const sized_t& left : sized)
                bdd_free(left.second);
            return nullptr;
        }
        /* after the functions of its size, as a stable sort would place it */
        sized_t entry{bdd_size(both), both};
        sized.insert(std::upper_bound(sized.begin(), sized.end(), entry, smaller), entry);
    }
    return sized[0].second;
}

void print_function(bdd_t* f, variables_t& vars) {
    array_t* names = array_make(char*, (int)vars.nodes.size());
    for (node_t* node : vars.nodes)
        array_store_last(char*, names, node_long_name(node));
    network_t* shown = ntbdd_bdd_single_to_network(f, "bdd_out", names);
    array_free(names);
    if (!shown)
        return;
    network_collapse(shown);
    simplify_network(shown, nullptr, SIM_METHOD_SNOCOMP, SIM_DCTYPE_SUB_FANIN, SIM_FILTER_EXACT);
    speed_print_network(shown);
    network_free(shown);
}

// The admissible cutsets of every critical output, conjoined, and with
// `allowed`: the last conjunction is the largest diagram, and a further one
// would hold two such diagrams at once. Null when the manager's node limit
// is reached.
bdd_t* selection_function(network_t* network, speed_options_t* options, st_table_t* weights,
                          variables_t& vars, double limit, bdd_t* allowed) {
    std::vector<bdd_t*> functions = {bdd_dup(allowed)};
    bool zero = false;
    std::set<node_t*> handled;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        node_t* driver = node_get_fanin(output, 0);
        if (!speed_critical(output, options) || handled.count(driver))
            continue;
        handled.insert(driver);
        double need = limit - 1e-6 - min_edge(delay_slack_time(output));
        if (need < 1e-6) {
            if (options->debug > 1)
                fprintf(quorout, "Ignoring PO %s\n", node_name(output));
            continue;
        }
        if (options->debug > 1)
            fprintf(quorout, "Target improvement for %s = %.2f\n", node_name(output), need);
        select_record_t* dr = vars.record(driver);
        if (!dr)
            continue;
        dr->need = need;
        std::vector<node_t*> cone = critical_cone(network, driver, options, weights);
        distribute_needs(cone, vars, options, weights);
        bool over_limit = !build_functions(cone, vars);
        bdd_t* driver_function = nullptr;
        if (!over_limit && dr->built()) {
            driver_function = dr->whole(vars.bdds);
            over_limit = !driver_function;
        }
        if (over_limit) {
            lsFinish(gen);
            for (node_t* node : cone)
                vars.record(node)->reset();
            for (bdd_t* g : functions)
                bdd_free(g);
            return nullptr;
        }
        if (options->debug > 3 && driver_function) {
            fprintf(quorout, "SELECTION FUNCTION for %s\n", node_name(output));
            print_function(driver_function, vars);
        }
        if (driver_function && !zero)
            functions.push_back(bdd_dup(driver_function));
        zero = zero || !driver_function;
        for (node_t* node : cone)
            vars.record(node)->reset();
    }
    if (zero) {
        for (bdd_t* g : functions)
            bdd_free(g);
        return bdd_zero(vars.manager);
    }
    return conjoin_smallest_first(functions, vars.manager);
}

/* ---- trials ---- */

int cutset_cost(array_t* cut, variables_t& vars, const std::vector<int>& costs) {
    int total = 0;
    for (int i = 0; i < array_length(cut); i++)
        total += costs[vars.index_of(array_item(node_t*, cut, i))];
    return total;
}

// The conjunction of the cutset's variables; null when the manager's node
// limit is reached.
bdd_t* cutset_cube(array_t* cut, variables_t& vars) {
    bdd_t* cube = bdd_one(vars.manager);
    for (int i = 0; i < array_length(cut) && cube; i++) {
        bdd_t* next = bdd_and(cube, vars.bdds[vars.index_of(array_item(node_t*, cut, i))], 1, 1);
        bdd_free(cube);
        cube = next;
    }
    return cube;
}

// The network's measure: smallest output slack with required times, else
// latest arrival (as a number that grows with the improvement: negated).
double measure(network_t* network, speed_options_t* options) {
    double value;
    if (options->req_times_set) {
        sp_minimum_slack(network, &value);
        return value;
    }
    delay_latest_output(network, &value);
    return -value;
}

// The network after cutting the cutset's regions out of a copy and
// splicing their best transformations back: its measure.
double trial_measure(network_t* network, array_t* cut, speed_options_t* options,
                     st_table_t* weights) {
    network_t* copy = speed_network_dup(network);
    array_t* trial = array_dup(cut);
    st_table_t* chosen;
    sp_expand_selection(options, trial, weights, &chosen);
    speed_reorder_cutset(options, weights, &trial);
    for (int i = 0; i < array_length(trial); i++) {
        node_t* node = array_item(node_t*, trial, i);
        weight_info_t* w = record_of(weights, node);
        local_trans_t* row = sp_local_trans_from_index(options, w->best);
        network_t* region = sp_weight_region(w, row);
        if (!w->best_net) {
            int debug = options->debug;
            double crit_slack = options->crit_slack;
            options->debug = 0;
            options->crit_slack = w->crit_slack;
            w->best_net = row->optimize(region, row, options);
            options->debug = debug;
            options->crit_slack = crit_slack;
        }
        sp_delete_network(options, copy, node, region, chosen, weights, nullptr);
    }
    array_t* roots = array_make(node_t*, 0);
    for (int i = 0; i < array_length(trial); i++) {
        weight_info_t* w = record_of(weights, array_item(node_t*, trial, i));
        if (w->best_net)
            sp_append_network(options, copy, w->best_net,
                              sp_local_trans_from_index(options, w->best), nullptr, roots);
    }
    array_free(roots);
    delay_trace(copy, options->model);
    double value = measure(copy, options);
    network_free(copy);
    array_free(trial);
    st_free_table(chosen);
    return value;
}

// The cheapest selection of f, the same nodes in the same order as
// nsp_best_selection finds them: the BDD engine's search keeps the
// diagram's costs to the constant 1 from cutset to cutset and numbers the
// diagram only when two paths tie.
array_t* cheapest_selection(bdd_t* f, variables_t& vars, const std::vector<int>& costs,
                            int* total) {
    if (!bdd_is_tautology(f, 0) && !bdd_is_tautology(f, 1)) {
        std::vector<int> then_indices(costs.size() + 1);
        int steps =
            dd_cheapest_path_kept(bdd_get_manager(f), (dd_edge_t)(std::uintptr_t)bdd_pointer(f),
                                  costs.data(), (int)costs.size(), 0, then_indices.data());
        if (steps >= 0) {
            *total = 0;
            array_t* chosen = array_make(node_t*, 0);
            for (int i = 0; i < steps; i++) {
                int var = then_indices[i];
                char* node;
                if (st_lookup(vars.map, (char*)(intptr_t)var, &node))
                    array_store_last(node_t*, chosen, (node_t*)node);
                *total += costs[var];
            }
            return chosen;
        }
    }
    return nsp_best_selection(f, vars.map, (int*)costs.data(), 0, total);
}

} // namespace

int sp_selection_cost(int area, int amax, int variables, int objective) {
    return objective ? area + amax * variables : area * variables + 1;
}

void nsp_dfs_bdd(bdd_t* f, st_table_t* numbers, st_table_t* nodes, int next, int* count) {
    dfs_number(f, numbers, nodes, &next);
    *count = next;
}

array_t* nsp_best_selection(bdd_t* f, st_table_t* variables, int costs[], int else_cost,
                            int* total) {
    *total = 0;
    if (bdd_is_tautology(f, 0))
        return nullptr;
    if (bdd_is_tautology(f, 1))
        return array_make(node_t*, 0);

    /* the BDD's nodes numbered, every node above its children, in memory
       the manager keeps: the selection numbers one large diagram after
       another */
    const dd_numbered_edge_t* nodes = nullptr;
    int count =
        dd_number_edges_kept(bdd_get_manager(f), (dd_edge_t)(std::uintptr_t)bdd_pointer(f), &nodes);

    /* cheapest paths from the root, then-edges costing their variable */
    std::vector<path_step_t>& steps = path_steps;
    steps.assign(count, path_step_t{});
    steps[count - 1].distance = 0;
    int one = -1;
    for (int u = count - 1; u >= 0; u--) {
        const dd_numbered_edge_t& node = nodes[u];
        if (node.index == DD_CONSTANT_INDEX) {
            one = u;
            continue;
        }
        long long at = steps[u].distance;
        if (at >= UNREACHED)
            continue;
        for (int side = 0; side < 2; side++) {
            int child = side == 0 ? node.then_number : node.else_number;
            if (child < 0)
                continue;
            long long through = at + (side == 0 ? costs[node.index] : else_cost);
            path_step_t& next = steps[child];
            if (through < next.distance) {
                next.distance = through;
                next.predecessor = u;
                next.through_then = side == 0;
            }
        }
    }

    /* back from the constant 1 */
    array_t* chosen = array_make(node_t*, 0);
    for (int at = one; at >= 0 && steps[at].predecessor >= 0; at = steps[at].predecessor) {
        if (!steps[at].through_then)
            continue;
        int var = nodes[steps[at].predecessor].index;
        char* node;
        if (st_lookup(variables, (char*)(intptr_t)var, &node))
            array_store_last(node_t*, chosen, (node_t*)node);
        *total += costs[var];
    }
    return chosen;
}

int free_stbddt(char* key, char* value, char* arg) { return free_stored_bdd(key, value, arg); }

int free_starray(char* key, char* value, char* arg) { return free_stored_block(key, value, arg); }

network_t* sp_weight_region(weight_info_t* w, local_trans_t* row) {
    if (!row)
        return nullptr;
    return row->type == 0 ? w->collapse_net : (row->type == 1 ? w->fanout_net : w->dual_net);
}

void sp_expand_selection(speed_options_t* options, array_t* selection, st_table_t* weights,
                         st_table_t** set) {
    *set = st_init_table(st_ptrcmp, st_ptrhash);
    for (int i = 0; i < array_length(selection); i++)
        st_insert(*set, (char*)array_item(node_t*, selection, i), nullptr);
    if (options->model == DELAY_MODEL_MAPPED)
        return;

    /* nodes whose best transformation saves delay and area alike, in the
       order of their ids */
    std::vector<node_t*> added;
    st_generator_t* walk = st_init_gen(weights);
    char *key, *value;
    while (st_gen(walk, &key, &value)) {
        weight_info_t* w = (weight_info_t*)value;
        if (w->best >= 0 && w->saving[w->best] > 1e-6 && w->area[w->best] < 0 &&
            !st_lookup(*set, key, nullptr))
            added.push_back((node_t*)key);
    }
    st_free_gen(walk);
    std::sort(added.begin(), added.end(), [](node_t* a, node_t* b) { return a->id < b->id; });
    for (node_t* node : added) {
        st_insert(*set, (char*)node, nullptr);
        array_store_last(node_t*, selection, node);
    }
    if (!added.empty())
        fprintf(quorout, "INFO: Added %d nodes for area saving\n", (int)added.size());
}

void speed_reorder_cutset(speed_options_t* options, st_table_t* weights, array_t** selection) {
    std::vector<node_t*> kept;
    for (int i = 0; i < array_length(*selection); i++)
        kept.push_back(array_item(node_t*, *selection, i));
    std::vector<bool> dropped(kept.size(), false);
    int spurious = 0;

    /* from the last to the first: no saving, or wholly inside another
       chosen node's region */
    for (int i = (int)kept.size() - 1; i >= 0; i--) {
        if (dropped[i])
            continue;
        node_t* a = kept[i];
        double a_saving = best_saving(record_of(weights, a));
        if (a_saving < 1e-6) {
            dropped[i] = true;
            spurious++;
            continue;
        }
        st_table_t* levels = st_init_table(st_ptrcmp, st_ptrhash);
        array_t* region = new_speed_collapse_bfs(a, options, levels);
        array_free(region);
        for (size_t j = 0; j < kept.size(); j++) {
            node_t* b = kept[j];
            if ((int)j == i || dropped[j] || !st_lookup(levels, (char*)b, nullptr))
                continue;
            /* every path forward from b stays in the region until a */
            bool inside = true;
            std::set<node_t*> seen;
            std::vector<node_t*> work = {b};
            while (!work.empty() && inside) {
                node_t* node = work.back();
                work.pop_back();
                for (node_t* fanout : node_fanouts(node)) {
                    if (fanout == a || seen.count(fanout))
                        continue;
                    if (!st_lookup(levels, (char*)fanout, nullptr)) {
                        inside = false;
                        break;
                    }
                    seen.insert(fanout);
                    work.push_back(fanout);
                }
            }
            if (!inside)
                continue;
            if (options->debug)
                fprintf(quorout, "%s (%.2f) in TFI of %s (%.2f)\n", node_name(b),
                        best_saving(record_of(weights, b)), node_name(a), a_saving);
            dropped[j] = true;
            spurious++;
        }
        st_free_table(levels);
    }

    /* the rest, last to first, in the cutset order */
    array_t* remaining = array_make(node_t*, 0);
    for (int i = (int)kept.size() - 1; i >= 0; i--)
        if (!dropped[i])
            array_store_last(node_t*, remaining, kept[i]);
    array_t* ordered = sp_generate_revised_order(remaining, options, weights);
    array_free(remaining);
    array_free(*selection);
    *selection = ordered;
    if (options->debug && spurious > 0)
        fprintf(quorout, "NOTE: %d spurious nodes deleted from cut\n", spurious);
}

// About 2 GB with the manager's tables. Selections that pass it tend to
// keep growing from attempt to attempt, each attempt taking minutes.
long new_speed_selection_node_limit = 1L << 24;

array_t* new_speed_select_xform(network_t* network, speed_options_t* options, st_table_t* weights,
                                double target) {
    /* a variable per node, inputs first */
    variables_t vars;
    int count = network_num_internal(network) + network_num_pi(network);
    vars.manager = bdd_start(count > 0 ? count : 1);
    /* a conjunction of two outputs' functions can meet far more pairs of
       nodes than the diagrams hold: a cache held to the live nodes keeps
       missing and repeats whole sub-conjunctions */
    dd_set_cache_entries_per_node(vars.manager, SELECTION_CACHE_PER_NODE);
    dd_set_live_node_limit(vars.manager, new_speed_selection_node_limit);
    vars.map = st_init_table(st_ptrcmp, st_ptrhash);
    double minslack = 10000.0;
    array_t* order = network_dfs_from_input(network);
    for (int i = array_length(order) - 1; i >= 0; i--) {
        node_t* node = array_item(node_t*, order, i);
        if (node->type == NODE_PO) {
            minslack = std::min(minslack, min_edge(delay_slack_time(node)));
            continue;
        }
        int index = (int)vars.nodes.size();
        st_insert(vars.map, (char*)node, (char*)(intptr_t)index);
        st_insert(vars.map, (char*)(intptr_t)index, (char*)node);
        vars.nodes.push_back(node);
        vars.bdds.push_back(bdd_get_variable(vars.manager, (unsigned int)index));
    }
    array_free(order);
    vars.records.resize(vars.nodes.size());

    /* costs: area of the best transformation, and the number of nodes */
    int n = (int)vars.nodes.size();
    std::vector<int> costs(n, 10000);
    std::vector<int> areas(n, 0);
    int amax = -10000;
    for (int v = 0; v < n; v++) {
        weight_info_t* w = record_of(weights, vars.nodes[v]);
        if (!w)
            continue;
        areas[v] = w->best >= 0 ? (int)std::ceil(w->area[w->best]) : 10000;
        amax = std::max(amax, areas[v]);
    }
    for (int v = 0; v < n; v++) {
        if (record_of(weights, vars.nodes[v]))
            costs[v] = sp_selection_cost(areas[v], amax, n, options->objective);
    }

    /* attempts at a lower target each */
    bdd_t* tried = bdd_zero(vars.manager);
    array_t* result = nullptr;
    bool evaluated = false, accepted = false, passed = false, failed = false, over_limit = false;
    while (true) {
        bdd_t* not_tried = bdd_not(tried);
        bdd_t* open =
            selection_function(network, options, weights, vars, minslack + target, not_tried);
        bdd_free(not_tried);
        if (!open) {
            over_limit = true;
            break;
        }
        if (bdd_is_tautology(open, 0)) {
            if (options->debug)
                fprintf(quorout, "REVERTING TO ORIGINAL SOLUTION\n");
            bdd_free(open);
            if (result)
                array_free(result);
            result = array_make(node_t*, 0);
            break;
        }
        int cost;
        array_t* sol = cheapest_selection(open, vars, costs, &cost);
        if (!sol) {
            fprintf(quorout, "ERROR: no solution found\n");
            bdd_free(open);
            failed = true;
            break;
        }
        if (options->debug > 1) {
            fprintf(quorout, "SOLUTION (%d node) = ", array_length(sol));
            for (int i = 0; i < array_length(sol); i++)
                fprintf(quorout, " %s ", node_name(array_item(node_t*, sol, i)));
            fprintf(quorout, "\n");
        }
        if (options->model == DELAY_MODEL_UNIT) {
            bdd_free(open);
            if (result)
                array_free(result);
            result = sol;
            break;
        }

        /* evaluate cutsets in cost order on copies of the network */
        double ref = measure(network, options);
        double threshold = ref + 0.2 * target;
        int tries = 1;
        while (sol) {
            double value = trial_measure(network, sol, options, weights);
            double improvement = value - ref;
            bool pass = value >= threshold;
            bool worse = value < ref;
            if (options->debug > 1)
                fprintf(quorout, "%s check; IMPROVEMENT = %.3f, area = %d\n",
                        pass ? "PASSED" : "FAILED", improvement, cost);
            if (!evaluated) {
                evaluated = true;
                if (result)
                    array_free(result);
                result = array_dup(sol);
                best_area = 1 << 30;
                best_delay = 10000.0;
            }
            if (!pass && !passed && cost < best_area) {
                if (options->debug > 1)
                    fprintf(quorout, "Accepting (1) D= %.3f, cost = %d\n", improvement, cost);
                array_free(result);
                result = array_dup(sol);
                best_area = cost;
                best_delay = improvement;
            } else if (pass && (!passed || improvement / cost > best_delay / best_area)) {
                if (options->debug)
                    fprintf(quorout, "Accepting (2) D= %.3f, cost = %d\n", improvement, cost);
                array_free(result);
                result = array_dup(sol);
                best_area = cost;
                best_delay = improvement;
                passed = accepted = true;
            }

            /* the next cutset, this one excluded */
            if (tries > options->num_cuts) {
                array_free(sol);
                break;
            }
            if (options->debug > 2) {
                fprintf(quorout, "Just evaluated ## ");
                for (int i = 0; i < array_length(sol); i++)
                    fprintf(quorout, " %s", node_name(array_item(node_t*, sol, i)));
                fprintf(quorout, " ## Cost = %d\n", cutset_cost(sol, vars, costs));
            }
            bdd_t* cube = cutset_cube(sol, vars);
            bdd_t* without = cube ? bdd_and(open, cube, 1, 0) : nullptr;
            if (without) {
                bdd_free(open);
                open = without;
            }
            bdd_t* more = without && worse ? bdd_or(tried, cube, 1, 1) : nullptr;
            if (more) {
                bdd_free(tried);
                tried = more;
            }
            if (cube)
                bdd_free(cube);
            array_free(sol);
            if (!without || (worse && !more)) {
                over_limit = true;
                break;
            }
            sol = cheapest_selection(open, vars, costs, &cost);
            tries++;
        }
        bdd_free(open);
        if (accepted || over_limit)
            break;
        if (options->debug > 1)
            fprintf(quorout, "\tREJECTING %.3f AFTER %d SETS\n", target, tries);
        target /= 2;
        if (options->debug > 1)
            fprintf(quorout, "REDUCING THRESHOLD TO %.2f\n", target);
        if (target <= 0.01)
            break;
    }

    if (over_limit && options->debug)
        fprintf(quorout, "SELECTION OVER %ld BDD NODES: SEARCH ENDED\n",
                new_speed_selection_node_limit);

    /* the manager and everything in it */
    for (select_record_t& r : vars.records)
        r.reset();
    for (bdd_t* var : vars.bdds)
        bdd_free(var);
    bdd_free(tried);
    st_free_table(vars.map);
    bdd_end(vars.manager);
    std::vector<path_step_t>().swap(path_steps);
    if (failed) {
        if (result)
            array_free(result);
        return nullptr;
    }
    return result ? result : array_make(node_t*, 0);
}
