// Hazard removal by linear programming: the delays to add to the signals so
// that the environment never answers before the circuit settled, for every
// recorded hazard, as one linear program over the marked-graph components.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "array/array.h"
#include "astg/astg.h"
#include "astg/astg_internal.h"
#include "espresso/espresso.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "sim/sim.h"
#include "st/st.h"
#include "util/util.h"

namespace {

// Marks of walk_flags used by the search.
const unsigned char in_region = 1, unexpanded = 2, in_subset = 4, on_path = 8;

// Owns the three arrays that make up the linear program. A variable is known by its index in
// names, and the objective and the constraints refer to it by that number. The destructor frees
// the constraints and the name copies before the arrays that hold them, so no pointer into them
// may outlive the program.
struct lp_program {
    array_t* constraints = array_make(lp_constraint_t*, 0);
    array_t* objective = array_make(int, 0);
    array_t* names = array_make(char*, 0);
    // Number of the next group of alternatives. Constraints that share a level of 0 or more form
    // one group, in which write_lp_recur makes one member at a time an equality; a level of -1
    // keeps a constraint outside the groups.
    int level = 0;

    int new_variable(const std::string& name) {
        array_store_last(char*, names, util_strsav(name.c_str()));
        return array_length(names) - 1;
    }
    // The vectors run in parallel, coefs[i] belonging to vars[i]. The new constraint is handed
    // over to add_constr, which frees it at once when an equal one is already stored.
    void add(std::vector<int> vars, std::vector<int> coefs, double rhs, int type, int level_of) {
        add_constr(constraints,
                   lp_new_constr((int)vars.size(), vars.data(), coefs.data(), rhs, type, level_of));
    }
    ~lp_program() {
        for (int i = 0; i < array_length(constraints); i++)
            lp_free_constr(array_item(lp_constraint_t*, constraints, i));
        for (int i = 0; i < array_length(names); i++) {
            char* name = array_item(char*, names, i);
            FREE(name);
        }
        array_free(constraints);
        array_free(objective);
        array_free(names);
    }
};

// 1 when the search from v reaches t1 through unexpanded region vertices.
int find_astg_subset(astg_vertex_t* v) {
    if (!(v->walk_flags & in_region) || (v->walk_flags & on_path))
        return 0;
    // This test has to come before the one on unexpanded: t1 carries in_subset but has lost
    // unexpanded together with the rest of its signal, and would otherwise count as a dead end. It
    // also answers for vertices already found to reach t1.
    if (v->walk_flags & in_subset)
        return 1;
    if (!(v->walk_flags & unexpanded))
        return 0;
    v->walk_flags &= ~unexpanded;
    v->walk_flags |= on_path;
    int reached = 0;
    // The loop goes on after a successful branch, because the other branches to t1 must get their
    // in_subset marks too.
    for (astg_edge_t* e = v->out_arcs; e; e = e->next_out)
        if (find_astg_subset(e->head))
            reached = 1;
    v->walk_flags &= ~on_path;
    if (reached)
        v->walk_flags |= in_subset;
    return reached;
}

// Numbers the transitions reachable through marked vertices in depth-first
// finishing order.
void ts_dfs(astg_vertex_t* v, int* count) {
    if (!(v->walk_flags & unexpanded))
        return;
    v->walk_flags &= ~unexpanded;
    for (astg_edge_t* e = v->out_arcs; e; e = e->next_out)
        ts_dfs(e->head, count);
    // The number is given after the successors are done, so later finishers get higher numbers.
    // Places are walked through but take no number, which keeps the numbers dense over the
    // transitions.
    if (v->kind == ASTG_TRANS)
        v->number = (*count)++;
}

// The transitions of the subset in order from t2, or empty when none was numbered.
std::vector<astg_vertex_t*> subset_order(astg_graph_t* graph, astg_vertex_t* t1,
                                         astg_vertex_t* t2) {
    /* the subset: vertices between t2 and t1, t1's signal not passed */
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        v->walk_flags = (unsigned char)((v->walk_flags | unexpanded) & ~in_subset);
    // Transitions of t1's signal are closed to the walk, so a path that meets another one of them
    // ends there. t1 itself is then marked as in the subset, which is what stops the walk with
    // success.
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        if (v->kind == ASTG_TRANS && v->signal == t1->signal)
            v->walk_flags &= ~unexpanded;
    t1->walk_flags |= in_subset;
    find_astg_subset(t2);

    /* its transitions in topological order */
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next) {
        v->number = 0;
        // The unexpanded mark is reused for the second walk: set on subset vertices alone, it
        // keeps ts_dfs inside the subset. If t2 did not reach t1, t2 stays unmarked, nothing is
        // numbered and count remains 0.
        v->walk_flags = (unsigned char)((v->walk_flags & ~unexpanded) |
                                        ((v->walk_flags & in_subset) ? unexpanded : 0));
    }
    int count = 0;
    ts_dfs(t2, &count);
    std::vector<astg_vertex_t*> order(count, nullptr);
    if (count == 0)
        return order;
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        if (v->kind == ASTG_TRANS && (v->walk_flags & in_subset)) {
            // Turns the finishing order round. With three transitions, numbers 0, 1 and 2 go to
            // order[2], order[1] and order[0]; t2, where the walk began, finishes last and so
            // comes first.
            order[count - 1 - v->number] = v;
            v->work_time = 0.0f;
        }
    return order;
}

// Predecessor transitions of y (through its input places) within the subset.
template <typename F> void foreach_subset_predecessor(astg_vertex_t* y, F visit) {
    // Goes two arcs back, from y to an input place and on to the transitions feeding it. A
    // transition joined to y by two places is visited twice.
    for (astg_edge_t* e = y->in_arcs; e; e = e->next_in)
        for (astg_edge_t* f = e->tail->in_arcs; f; f = f->next_in)
            if (f->tail->walk_flags & in_subset)
                visit(f->tail);
}

// State kept over the whole run: program, its level counter and pair go on growing from hazard to
// hazard. The result is a single program in which the hazards share the X_ variable of a signal
// while each constrained pair has its own D_ variables.
struct hazard_search {
    astg_graph_t* graph;
    network_t* network;
    st_table_t* external;
    st_table_t* index;
    // d is the delay min_del falls back on when a signal pair has no record; m is passed on to
    // subnet_delay.
    double d, m;
    hazard_search(astg_graph_t* g, network_t* n, st_table_t* e, st_table_t* i, double d_, double m_)
        : graph(g), network(n), external(e), index(i), d(d_), m(m_) {}
    lp_program program;
    st_table_t* x_of = st_init_table(strcmp, st_strhash); // signal name -> X_ variable
    int pair = 0;

    ~hazard_search() { st_free_table(x_of); }

    // Simulates one transition and collects the subnet behind the output.
    st_table_t* switching_subnet(node_t* output, array_t* nodes, set_t on, set_t off,
                                 const char* signal, char sense, const char* label) {
        for (int i = 0; i < array_length(nodes); i++)
            sim_set_value(array_item(node_t*, nodes, i), 4);
        set_t state = new_cube();
        consensus(state, on, off);
        if (astg_debug_flag > 2)
            fprintf(quorout, "simulating %s under %s\n", node_long_name(output), pc1(state));
        int s = -1;
        st_lookup_int(index, signal, &s);
        // The signal is simulated at its old value first and at its new value afterwards: 0 then 1
        // for '+', 1 then 0 for '-'. The subnet must be collected after the second run and before
        // the next call resets the node values.
        sim_network(network->pi, nodes, index, state, s, sense == '-' ? 1 : 0);
        if (astg_debug_flag > 2)
            fprintf(quorout, "simulating %s under %s with %s%c\n", node_long_name(output),
                    pc1(state), signal, sense);
        sim_network(network->pi, nodes, index, state, s, sense == '+' ? 1 : 0);
        set_free(state);
        st_table_t* subnet = st_init_table(st_ptrcmp, st_ptrhash);
        if (astg_debug_flag > 2)
            fprintf(quorout, "%s:", label);
        find_subnet(output, subnet);
        if (astg_debug_flag > 2)
            fprintf(quorout, "\n");
        return subnet;
    }

    // The constraints of one transition pair, when the environment may be too fast.
    void constrain_pair(astg_vertex_t* t1, astg_vertex_t* t2, double diff) {
        if (astg_debug_flag > 2)
            fprintf(quorout, "exploring %s -> %s\n", astg_v_name(t2), astg_v_name(t1));
        std::vector<astg_vertex_t*> order = subset_order(graph, t1, t2);
        if (order.empty())
            return;

        /* environment times along the subset */
        if (astg_debug_flag > 3)
            fprintf(quorout, "subset:");
        // Longest path over the subset: a transition waits for its latest predecessor. With
        // predecessors at 2 and 5 and delays of 1, y gets 6. The order matters, as a predecessor's
        // time must be final before it is used.
        for (astg_vertex_t* y : order) {
            foreach_subset_predecessor(y, [&](astg_vertex_t* x) {
                double time = x->work_time + min_del(x, y, external, d);
                if (time > y->work_time)
                    y->work_time = (float)time;
            });
            if (astg_debug_flag > 3)
                fprintf(quorout, " %s %f", astg_v_name(y), y->work_time);
        }
        if (astg_debug_flag > 3)
            fprintf(quorout, "\n");
        // The environment is already slow enough without added delay, so the pair needs no
        // variables. The comparison is strict: with diff 3, a time of 3.5 returns here, while
        // exactly 3 still produces constraints.
        if (t1->work_time > diff) {
            if (astg_debug_flag > 2)
                fprintf(quorout, "%s -> %s trivially satisfied (%f > %f)\n", astg_v_name(t2),
                        astg_v_name(t1), t1->work_time, diff);
            return;
        }

        /* D_ variables: t2 at 0, t1 late enough, each transition after its predecessors */
        pair++;
        if (astg_debug_flag > 2)
            fprintf(quorout, "%s -> %s produces constraint\n", astg_v_name(t2), astg_v_name(t1));
        st_table_t* d_of = st_init_table(st_ptrcmp, st_ptrhash);
        for (size_t i = 0; i < order.size(); i++) {
            astg_vertex_t* y = order[i];
            int dy = program.new_variable("D_" + std::string(astg_v_name(y)) + "_" +
                                          std::to_string(pair));
            st_insert(d_of, (char*)y, (char*)(intptr_t)dy);
            if (i == 0) {
                program.add({dy}, {1}, 0.0, 0, -1);
                continue;
            }
            // Both this bound and the start at 0 have level -1, so they hold in every choice the
            // search makes.
            if (i + 1 == order.size())
                program.add({dy}, {1}, diff, 1, -1);
            int xy = -1;
            st_lookup_int(x_of, astg_trans_sig(y)->name, &xy);
            // Each predecessor x gives D_y - D_x - X_y >= min_del(x, y), where X_y is the delay
            // added to y's signal. All of them share one level, since y fires at the latest of
            // these times and one of them must hold with equality. The same x met through a second
            // place gives an equal constraint, which add_constr drops.
            foreach_subset_predecessor(y, [&](astg_vertex_t* x) {
                int dx;
                // A predecessor that comes later in the order has no D_ variable yet and gives no
                // constraint.
                if (st_lookup_int(d_of, (char*)x, &dx))
                    program.add({dy, dx, xy}, {1, -1, -1}, min_del(x, y, external, d), 1,
                                program.level);
            });
            // Moves to a new group for the next transition. Because a group is added in one go,
            // its members lie side by side in the array, as write_lp_recur requires.
            program.level++;
        }
        st_free_table(d_of);
    }

    // Every transition pair of the hazard over the growing marked-graph region.
    void constrain_hazard(bwd_hazard_t* hazard, double diff) {
        astg_signal_t* sig1 = astg_find_named_signal(graph, bwd_po_name(hazard->signal1));
        astg_signal_t* sig2 = astg_find_named_signal(graph, bwd_po_name(hazard->signal2));
        // Removes the region left by the previous hazard; without this the first component would
        // be searched together with old ones.
        for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
            v->walk_flags &= ~(in_region | on_path);
        int type1 = hazard->sense1 == '+' ? ASTG_POS_X : ASTG_NEG_X;
        int type2 = hazard->sense2 == '+' ? ASTG_POS_X : ASTG_NEG_X;
        array_t* components = graph->mg_components;
        // in_region is not cleared between components, so the region is the union of those seen so
        // far. A pair inside the first of three components is tried three times, each time over a
        // region at least as large, which can open further paths.
        for (int c = 0; components && c < array_length(components); c++) {
            array_t* component = array_item(array_t*, components, c);
            for (int i = 0; i < array_length(component); i++)
                array_item(astg_vertex_t*, component, i)->walk_flags |= in_region;
            for (astg_vertex_t* t1 = graph->first_vertex; t1; t1 = t1->next) {
                if (t1->kind != ASTG_TRANS || !(t1->walk_flags & in_region) || t1->signal != sig1 ||
                    t1->trans_type != type1)
                    continue;
                for (astg_vertex_t* t2 = graph->first_vertex; t2; t2 = t2->next)
                    if (t2->kind == ASTG_TRANS && (t2->walk_flags & in_region) &&
                        t2->signal == sig2 && t2->trans_type == type2)
                        constrain_pair(t1, t2, diff);
            }
        }
    }

    // d1 and d2 of one hazard at the output, then its constraints.
    void evaluate_hazard(node_t* output, const char* name, bwd_hazard_t* hazard) {
        array_t* nodes = network_dfs(network);
        std::string s1 = bwd_po_name(hazard->signal1), s2 = bwd_po_name(hazard->signal2);
        st_table_t* subnet1 = switching_subnet(output, nodes, hazard->on_cube1, hazard->off_cube1,
                                               s1.c_str(), hazard->sense1, "subnet 1");
        st_table_t* subnet2 = switching_subnet(output, nodes, hazard->on_cube2, hazard->off_cube2,
                                               s2.c_str(), hazard->sense2, "subnet 2");
        if (astg_debug_flag > 3)
            fprintf(quorout, "computing d1\n");
        double d1 = subnet_delay(nodes, output, subnet1, subnet2, 0, m);
        if (astg_debug_flag > 3)
            fprintf(quorout, "computing d2\n");
        double d2 = subnet_delay(nodes, output, subnet2, subnet1, 1, m);
        st_free_table(subnet1);
        st_free_table(subnet2);
        array_free(nodes);
        if (astg_debug_flag > 2)
            fprintf(quorout, "d1 %f d2 %f\n", d1, d2);

        // A negative delay from either side makes the difference -1, which the test below takes as
        // satisfied. Plain subtraction would turn d1 = -1 and d2 = 3 into a demand of 4. With d1 =
        // 2 and d2 = 5, t1 has to come at least 3 after t2.
        double diff = d1 < 0 || d2 < 0 ? -1.0 : d2 - d1;
        if (astg_debug_flag > 2)
            fprintf(quorout, "%s%c -> %s%c for %s d2 - d1 %f\n", s2.c_str(), hazard->sense2,
                    s1.c_str(), hazard->sense1, name, diff);
        if (diff < 0) {
            if (astg_debug_flag > 2)
                fprintf(quorout, "trivially satisfied (%f < 0)\n", diff);
            return;
        }
        constrain_hazard(hazard, diff);
    }
};

} // namespace

// A transition that neither rises nor falls (a toggle, a dummy) takes the
// smallest of the four values, which is still a lower bound.
double min_del(astg_vertex_t* x, astg_vertex_t* y, st_table_t* external, double d) {
    bwd_min_delay_t* record =
        bwd_delay_table_find(external, astg_trans_sig(x)->name, astg_trans_sig(y)->name);
    if (!record)
        return d;
    int tx = astg_trans_type(x), ty = astg_trans_type(y);
    bool x_known = tx == ASTG_POS_X || tx == ASTG_NEG_X;
    bool y_known = ty == ASTG_POS_X || ty == ASTG_NEG_X;
    if (!x_known || !y_known) {
        double least = record->delay[0];
        for (double value : record->delay)
            least = value < least ? value : least;
        return least;
    }
    // The four delays are indexed by direction, x first: rising-rising 0, rising-falling 1,
    // falling-rising 2, falling-falling 3.
    return record->delay[(tx == ASTG_NEG_X ? 2 : 0) + (ty == ASTG_NEG_X ? 1 : 0)];
}

void bwd_lp_slow(astg_graph_t* graph, network_t* network, st_table_t* hazards, st_table_t* external,
                 st_table_t* index, double tolerance, double d, double m, int bounding, int lindo) {
    (void)tolerance; // the program needs no margin
    /* set up: the cube space, the components, the environment's delays */
    define_cube_size(index->num_entries);
    get_mg_comp(graph, 0);
    bwd_external_delay_update(network, external, m, 1);

    /* the X_ variables and each node's work record */
    hazard_search search(graph, network, external, index, d, m);
    astg_signal_t* signal;
    astg_generator gen;
    // The X_ variables have to be created before any D_ variable. They then take the numbers 0 to
    // n-1, equal to their positions in the objective, and the final report relies on that when it
    // looks up names by objective position.
    astg_foreach_signal(graph, gen, signal) {
        int x = search.program.new_variable(std::string("X_") + signal->name);
        array_store_last(int, search.program.objective, x);
        st_insert(search.x_of, signal->name, (char*)(intptr_t)x);
    }
    // Sized once and not resized afterwards, since the nodes keep pointers into it. The vector is
    // local, so the slots are set back to null after the last hazard.
    std::vector<bwd_lp_node_t> records(lsLength(network->nodes));
    {
        int i = 0;
        lsGen_t* node_gen;
        node_t* node;
        foreach_node(network, node_gen, node) { node->astg_slot = &records[i++]; }
    }

    /* every hazard of every output */
    lsGen_t* po_gen;
    node_t* output;
    foreach_primary_output(network, po_gen, output) {
        // A real output fed directly by a primary input is skipped.
        if (network_is_real_po(network, output) && node_get_fanin(output, 0)->type == NODE_PI)
            continue;
        std::string name = bwd_po_name(node_long_name(output));
        char* value;
        if (!hazards || !st_lookup(hazards, name.c_str(), &value))
            continue;
        array_t* list = (array_t*)value;
        for (int i = 0; i < array_length(list); i++) {
            bwd_hazard_t hazard = array_item(bwd_hazard_t, list, i);
            search.evaluate_hazard(output, name.c_str(), &hazard);
        }
    }
    {
        lsGen_t* node_gen;
        node_t* node;
        foreach_node(network, node_gen, node) { node->astg_slot = nullptr; }
    }
    lp_program& program = search.program;
    if (astg_debug_flag > 0)
        fprintf(quorout, "%d constraints %d variables\n", array_length(program.constraints),
                array_length(program.names));

    /* the search for the cheapest choice */
    double best = 0.0;
    int boundings = 0, evaluations = 0;
    if (array_length(program.constraints) > 0) {
        // A negative cost tells write_lp_recur that no solution is known yet. Without constraints
        // the search is skipped and the reported cost stays 0.
        best = -1.0;
        int n = array_length(program.objective);
        std::vector<double> values(n, 0.0), best_values(n, 0.0);
        write_lp_recur(program.constraints, program.objective, program.names, values.data(),
                       best_values.data(), 0, bounding, lindo, &boundings, &evaluations, &best);
        for (int i = 0; i < n; i++)
            if (best_values[i] > 0)
                fprintf(quorout, "slowing %s by %f\n", array_item(char*, program.names, i) + 2,
                        best_values[i]);
    }
    fprintf(quorout, "final BEST slow down %f %d boundings %d evaluations\n", best, boundings,
            evaluations);
}
