// A signal transition graph from a state transition graph with the single
// cube restriction: every move becomes input, state-signal and output
// changes between dummy transitions.
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "astg/astg_internal.h"
#include "astg/bwd_internal.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "stg/stg.h"
#include "util/util.h"

namespace {

// Numbers every transition made here, across all graphs.
int idx = 0;

bool is_self_loop(edge_t* transition) { return g_e_source(transition) == g_e_dest(transition); }

void print_transition(edge_t* transition) {
    fprintf(quorerr, "%s %s %s %s\n", bwd_cube(transition), bwd_state_name(g_e_source(transition)),
            bwd_state_name(g_e_dest(transition)), bwd_output(transition));
}

edge_t* first_entering_from_other(vertex_t* state) {
    for (lsHandle_t* item = g_get_in_edges(state)->first; item; item = item->next)
        if (!is_self_loop((edge_t*)item->data))
            return (edge_t*)item->data;
    return nullptr;
}

lsHandle_t* leaving_to_other(lsHandle_t* item) {
    while (item && is_self_loop((edge_t*)item->data))
        item = item->next;
    return item;
}

const char* state_code(vertex_t* state) {
    return (const char*)g_get_v_slot_static(state, STG_STATE_ENCODING);
}

// The offset of the input part of a name ending in "_input_output" (the
// field between the last two "_"), or npos when the name has no such end.
size_t input_part(const std::string& name, size_t n_inputs, size_t n_outputs) {
    size_t last = name.rfind('_');
    if (last == std::string::npos || last == 0)
        return std::string::npos;
    size_t before = name.rfind('_', last - 1);
    if (before == std::string::npos || last - before - 1 != n_inputs ||
        name.size() - last - 1 != n_outputs)
        return std::string::npos;
    return before + 1;
}

// Every state reached from the start through moves to other states is
// entered from another state, all with one input cube, leaves for another
// state and is named "..._input_output"; the first state outside that
// form, or null.
vertex_t* outside_form(stg_t* stg, vertex_t* start) {
    size_t n_inputs = (size_t)bwd_int_slot(stg, STG_NUM_INPUTS);
    size_t n_outputs = (size_t)bwd_int_slot(stg, STG_NUM_OUTPUTS);
    std::unordered_set<vertex_t*> seen{start};
    std::vector<vertex_t*> todo{start};
    while (!todo.empty()) {
        vertex_t* state = todo.back();
        todo.pop_back();
        edge_t* entering = first_entering_from_other(state);
        if (!entering || !leaving_to_other(g_get_out_edges(state)->first) ||
            input_part(bwd_state_name(state), n_inputs, n_outputs) == std::string::npos)
            return state;
        for (lsHandle_t* item = g_get_in_edges(state)->first; item; item = item->next) {
            edge_t* other = (edge_t*)item->data;
            if (!is_self_loop(other) && strcmp(bwd_cube(other), bwd_cube(entering)) != 0)
                return state;
        }
        for (lsHandle_t* item = g_get_out_edges(state)->first; item; item = item->next) {
            vertex_t* next = g_e_dest((edge_t*)item->data);
            if (seen.insert(next).second)
                todo.push_back(next);
        }
    }
    return nullptr;
}

// The minterms of a cube, the first "-" the most significant position.
struct minterms {
    std::string cube, value;
    std::vector<size_t> dashes;
    unsigned long long index = 0;

    void reset(const char* text) {
        cube = text;
        dashes.clear();
        for (size_t k = 0; k < cube.size(); k++)
            if (cube[k] == '-')
                dashes.push_back(k);
        index = 0;
        fill();
    }
    void fill() {
        value = cube;
        size_t n = dashes.size();
        for (size_t j = 0; j < n; j++)
            value[dashes[j]] = (index >> (n - 1 - j)) & 1 ? '1' : '0';
    }
    bool next() {
        if (dashes.size() >= 64 || ++index >> dashes.size())
            return false;
        fill();
        return true;
    }
};

// One state being unfolded: its entering transition, the minterm of the
// entering cube, the leaving transition and the minterm of its cube; the
// place of the move and whether the destination is being unfolded first.
struct unfold_frame {
    vertex_t* state;
    edge_t* entering;
    minterms a;
    lsHandle_t* leaving; // null when every move is made
    minterms b;
    astg_vertex_t* place = nullptr;
    bool waiting = false;
};

struct conversion {
    astg_graph_t* astg;
    stg_t* stg;
    size_t n_inputs, n_outputs;
    std::vector<std::string> inputs, outputs, state_signals;
    // The states with a frame on the unfolding stack.
    std::unordered_multiset<vertex_t*> unfolding;

    // The place of the state with its input part replaced by the minterm.
    astg_vertex_t* place(vertex_t* state, const std::string& minterm, int create) {
        std::string name = bwd_state_name(state);
        size_t at = input_part(name, n_inputs, n_outputs);
        if (at != std::string::npos)
            name.replace(at, minterm.size(), minterm);
        return astg_find_place(astg, name.c_str(), create);
    }

    astg_vertex_t* transition(const std::string& signal, int type) {
        return astg_find_trans(astg, signal.c_str(), type, ++idx, 1);
    }

    void start_frame(std::vector<unfold_frame>& frames, vertex_t* state, edge_t* entering) {
        unfolding.insert(state);
        frames.push_back({state, entering, {}, nullptr, {}});
        unfold_frame& f = frames.back();
        f.a.reset(bwd_cube(entering));
        f.leaving = leaving_to_other(g_get_out_edges(state)->first);
        if (f.leaving)
            f.b.reset(bwd_cube((edge_t*)f.leaving->data));
    }

    // The next (entering minterm, leaving transition, leaving minterm).
    void advance(unfold_frame& f) {
        if (f.b.next())
            return;
        f.leaving = leaving_to_other(f.leaving->next);
        if (!f.leaving && f.a.next())
            f.leaving = leaving_to_other(g_get_out_edges(f.state)->first);
        if (f.leaving)
            f.b.reset(bwd_cube((edge_t*)f.leaving->data));
    }

    void make_move(unfold_frame& f, astg_vertex_t* p2);
    astg_vertex_t* unfold(vertex_t* start, edge_t* entering);
};

// The transitions of one move between the places of its two states.
void conversion::make_move(unfold_frame& f, astg_vertex_t* p2) {
    edge_t* leaving = (edge_t*)f.leaving->data;
    vertex_t* next = g_e_dest(leaving);
    astg_vertex_t* p1 = f.place;
    const std::string& a = f.a.value;
    const std::string& b = f.b.value;
    if (astg_debug_flag > 1)
        fprintf(quorout, "(%s %s) %s -> (%s %s) %s\n", bwd_state_name(f.state), a.c_str(),
                astg_v_name(p1), bwd_state_name(next), b.c_str(), astg_v_name(p2));

    /* the dummy frame of the move */
    astg_vertex_t* t1 = transition("dummy", ASTG_DUMMY_X);
    astg_find_edge(p1, t1, 1);
    astg_vertex_t* t2 = transition("dummy", ASTG_DUMMY_X);
    astg_find_edge(t2, p2, 1);
    astg_vertex_t* t3 = transition("dummy", ASTG_DUMMY_X);
    astg_vertex_t* t4 = state_signals.empty() ? t3 : transition("dummy", ASTG_DUMMY_X);
    astg_add_constraint(t1, t3, 0);
    astg_add_constraint(t4, t2, 0);
    if (astg_debug_flag > 0)
        fprintf(quorout, "%s -> %s -> %s -> %s -> %s -> %s\n", astg_v_name(p1), astg_v_name(t1),
                astg_v_name(t3), astg_v_name(t4), astg_v_name(t2), astg_v_name(p2));

    /* the inputs that change */
    const char* cube = bwd_cube(leaving);
    for (size_t k = 0; k < a.size() && k < b.size() && k < inputs.size(); k++) {
        if (a[k] == b[k])
            continue;
        astg_vertex_t* t = transition(inputs[k], a[k] == '0' ? ASTG_POS_X : ASTG_NEG_X);
        astg_add_constraint(t1, t, 0);
        astg_add_constraint(t, cube[k] == '-' ? t2 : t3, 0);
    }

    /* the state signals that change */
    if (!state_signals.empty()) {
        const char* from = state_code(f.state);
        const char* to = state_code(next);
        if (from && to && strcmp(from, to) != 0) {
            for (size_t k = 0; from[k] && to[k] && k < state_signals.size(); k++) {
                if (from[k] == to[k])
                    continue;
                astg_vertex_t* t =
                    transition(state_signals[k], from[k] == '0' ? ASTG_POS_X : ASTG_NEG_X);
                astg_add_constraint(t3, t, 0);
                astg_add_constraint(t, t4, 0);
            }
        } else {
            astg_add_constraint(t3, t4, 0);
        }
    }

    /* the outputs that change */
    const char* old_out = bwd_output(f.entering);
    const char* new_out = bwd_output(leaving);
    for (size_t k = 0; new_out[k] && old_out[k] && k < outputs.size(); k++) {
        if (new_out[k] == '-') {
            fprintf(quorerr, "illegal output don't care value\n");
            print_transition(leaving);
        }
        if (new_out[k] == old_out[k])
            continue;
        astg_vertex_t* t = transition(outputs[k], old_out[k] == '0' ? ASTG_POS_X : ASTG_NEG_X);
        astg_add_constraint(t4, t, 0);
        astg_add_constraint(t, t2, 0);
        if (astg_debug_flag > 0)
            fprintf(quorout, "%s -> %s -> %s\n", astg_v_name(t4), astg_v_name(t), astg_v_name(t2));
    }
}

// Every move from the state entered by the transition, for every minterm
// of both cubes; a destination without its place is unfolded first. The
// place of the last entering minterm.
astg_vertex_t* conversion::unfold(vertex_t* start, edge_t* entering) {
    std::vector<unfold_frame> frames;
    start_frame(frames, start, entering);
    astg_vertex_t* result = nullptr;
    while (!frames.empty()) {
        unfold_frame& f = frames.back();
        if (!f.leaving) {
            if (frames.size() == 1)
                result = f.place;
            unfolding.erase(unfolding.find(f.state));
            frames.pop_back();
            continue;
        }
        vertex_t* next = g_e_dest((edge_t*)f.leaving->data);

        /* the two places, the destination unfolded when its place is
           missing. A destination already being unfolded has made the place
           of its current entering minterm only; the place of another one
           is made here, as that frame would make it later: unfolding the
           destination again would only repeat the same descent, without
           end on a ring of states entered with "-" in their cubes. */
        if (!f.waiting) {
            f.place = place(f.state, f.a.value, 1);
            if (!place(next, f.b.value, 0)) {
                if (unfolding.count(next)) {
                    place(next, f.b.value, 1);
                } else {
                    f.waiting = true;
                    start_frame(frames, next, first_entering_from_other(next));
                    continue;
                }
            }
        }
        f.waiting = false;
        astg_vertex_t* p2 = place(next, f.b.value, 0);
        if (p2)
            make_move(f, p2);
        advance(f);
    }
    return result;
}

// The signal names: the network's when their number fits, else numbered.
std::vector<std::string> signal_names(network_t* network, int n, bool inputs) {
    std::vector<std::string> names;
    int available = !network ? -1 : inputs ? network_num_pi(network) : network_num_po(network);
    for (int i = 0; i < n; i++) {
        if (available == n)
            names.push_back(
                node_long_name(inputs ? network_get_pi(network, i) : network_get_po(network, i)));
        else
            names.push_back(std::string(inputs ? "I" : "O") + std::to_string(i));
    }
    return names;
}

} // namespace

astg_graph_t* bwd_stg_to_astg(stg_t* stg, network_t* network) {
    /* a start state in the restricted form */
    vertex_t* start = (vertex_t*)g_get_g_slot_static(stg, STG_START_STATE);
    if (!start) {
        fprintf(quorerr, "the state transition graph needs an initial state\n");
        return nullptr;
    }
    if (vertex_t* state = outside_form(stg, start)) {
        fprintf(quorerr,
                "the state transition graph is not in single cube restriction form (state %s)\n",
                bwd_state_name(state));
        return nullptr;
    }

    /* the graph and its signals */
    const char* name = network ? network_name(network) : "";
    conversion work;
    work.stg = stg;
    work.astg = astg_new(name);
    FREE(work.astg->file_name);
    work.astg->file_name = util_strsav(name);
    work.n_inputs = (size_t)bwd_int_slot(stg, STG_NUM_INPUTS);
    work.n_outputs = (size_t)bwd_int_slot(stg, STG_NUM_OUTPUTS);
    work.inputs = signal_names(network, (int)work.n_inputs, true);
    work.outputs = signal_names(network, (int)work.n_outputs, false);
    for (const std::string& signal : work.inputs)
        astg_find_signal(work.astg, signal.c_str(), ASTG_INPUT_SIG, 1);
    for (const std::string& signal : work.outputs)
        astg_find_signal(work.astg, signal.c_str(), ASTG_OUTPUT_SIG, 1);
    if (const char* code = state_code(start)) {
        for (size_t k = 0; code[k]; k++) {
            work.state_signals.push_back("S" + std::to_string(k));
            astg_find_signal(work.astg, work.state_signals.back().c_str(), ASTG_INTERNAL_SIG, 1);
        }
    }
    astg_find_signal(work.astg, "dummy", ASTG_DUMMY_SIG, 1);

    /* the moves, from the start's first entering transition; its place is marked */
    astg_vertex_t* marked = work.unfold(start, first_entering_from_other(start));
    if (marked)
        marked->tokens = 1;
    work.astg->has_marking = 1;
    work.astg->saved_change_count = work.astg->change_count;
    return work.astg;
}
