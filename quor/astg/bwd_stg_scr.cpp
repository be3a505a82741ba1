// The single cube restriction of a state transition graph: every state is
// split by the labels of the transition that enters it.
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "astg/astg_internal.h"
#include "astg/bwd_internal.h"
#include "quor.h"
#include "stg/stg.h"

namespace {

bool is_self_loop(edge_t* transition) { return g_e_source(transition) == g_e_dest(transition); }

void print_transition(FILE* file, edge_t* transition) {
    fprintf(file, "%s %s %s %s\n", bwd_cube(transition), bwd_state_name(g_e_source(transition)),
            bwd_state_name(g_e_dest(transition)), bwd_output(transition));
}

// Two cubes meet when no position holds 0 in one and 1 in the other.
bool cubes_meet(const char* a, const char* b) {
    for (; *a && *b; a++, b++)
        if ((*a == '0' && *b == '1') || (*a == '1' && *b == '0'))
            return false;
    return true;
}

// The graph can be restricted: no output don't care, and no state left by
// two transitions whose different cubes overlap (unless both are
// self-loops), which would make the result non-deterministic.
bool check_restrictable(stg_t* stg) {
    for (lsHandle_t* item = g_get_vertices(stg)->first; item; item = item->next) {
        for (lsHandle_t* out = g_get_out_edges((vertex_t*)item->data)->first; out;
             out = out->next) {
            edge_t* transition = (edge_t*)out->data;
            if (strchr(bwd_output(transition), '-')) {
                fprintf(quorerr, "invalid output don't care:\n");
                print_transition(quorerr, transition);
                return false;
            }
        }
    }
    for (lsHandle_t* item = g_get_vertices(stg)->first; item; item = item->next) {
        vertex_t* state = (vertex_t*)item->data;
        for (lsHandle_t* one = g_get_out_edges(state)->first; one; one = one->next) {
            for (lsHandle_t* two = one->next; two; two = two->next) {
                edge_t* t1 = (edge_t*)one->data;
                edge_t* t2 = (edge_t*)two->data;
                if ((is_self_loop(t1) && is_self_loop(t2)) ||
                    strcmp(bwd_cube(t1), bwd_cube(t2)) == 0 ||
                    !cubes_meet(bwd_cube(t1), bwd_cube(t2)))
                    continue;
                fprintf(quorerr, "overlapping transitions leave state %s\n", bwd_state_name(state));
                return false;
            }
        }
    }
    return true;
}

// The restriction under way: the new graph and one new state per (old
// state name, input cube, output string).
struct restriction {
    stg_t* result;
    vertex_t* old_start;
    vertex_t* new_start = nullptr; // the first state made for the old start
    std::unordered_map<std::string, vertex_t*> records;

    // The new state for the old state entered with these labels; `made`
    // tells whether it was made now.
    vertex_t* state_for(vertex_t* old, edge_t* entering, bool* made) {
        std::string key = std::string(bwd_cube(entering)) + ' ' + bwd_output(entering) + ' ' +
                          bwd_state_name(old);
        auto found = records.find(key);
        *made = found == records.end();
        if (!*made)
            return found->second;
        std::string name = std::string(bwd_state_name(old)) + '_' + bwd_cube(entering) + '_' +
                           bwd_output(entering);
        vertex_t* state = stg_create_state(
            result, name.c_str(), (const char*)g_get_v_slot_static(old, STG_STATE_ENCODING));
        if (old == old_start && !new_start)
            new_start = state;
        records.emplace(std::move(key), state);
        return state;
    }

    // The copy of an old transition from `from` to `to`, unless it is there.
    void connect(vertex_t* from, vertex_t* to, edge_t* old) {
        if (!duplicate(result, from, to, bwd_cube(old), bwd_output(old)))
            stg_create_transition(from, to, bwd_cube(old), bwd_output(old));
    }
};

// One level of the walk: the old state, its next entering transition, the
// new state of the entering transition being followed and the leaving
// transition being copied (with the new state it leads to while the walk
// runs from its destination).
struct walk_frame {
    vertex_t* old;
    lsHandle_t* entering;
    vertex_t* state;
    lsHandle_t* leaving;
    vertex_t* pending;
};

// From every entering transition of a state, the new state it makes and its
// copies of the leaving transitions; a destination met for the first time
// is walked before the transition to it is made.
void restrict_from(restriction& work, vertex_t* start) {
    std::vector<walk_frame> frames;
    frames.push_back({start, g_get_in_edges(start)->first, nullptr, nullptr, nullptr});
    while (!frames.empty()) {
        walk_frame& f = frames.back();

        /* the transition whose destination was just walked */
        if (f.pending) {
            work.connect(f.state, f.pending, (edge_t*)f.leaving->data);
            f.pending = nullptr;
            f.leaving = f.leaving->next;
        }

        /* the next transition entering from another state */
        if (!f.state) {
            while (f.entering && is_self_loop((edge_t*)f.entering->data))
                f.entering = f.entering->next;
            if (!f.entering) {
                frames.pop_back();
                continue;
            }
            bool made;
            f.state = work.state_for(f.old, (edge_t*)f.entering->data, &made);
            f.entering = f.entering->next;
            f.leaving = g_get_out_edges(f.old)->first;
        }

        /* its copies of the leaving transitions */
        vertex_t* descend = nullptr;
        for (; f.leaving; f.leaving = f.leaving->next) {
            edge_t* old = (edge_t*)f.leaving->data;
            if (is_self_loop(old)) {
                work.connect(f.state, f.state, old);
                continue;
            }
            bool made;
            vertex_t* next = work.state_for(g_e_dest(old), old, &made);
            if (made) {
                f.pending = next;
                descend = g_e_dest(old);
                break;
            }
            work.connect(f.state, next, old);
        }
        if (descend)
            frames.push_back({descend, g_get_in_edges(descend)->first, nullptr, nullptr, nullptr});
        else
            f.state = nullptr;
    }
}

edge_t* first_entering_from_other(vertex_t* state) {
    for (lsHandle_t* item = g_get_in_edges(state)->first; item; item = item->next)
        if (!is_self_loop((edge_t*)item->data))
            return (edge_t*)item->data;
    return nullptr;
}

// Whether some position has the old input value in t2 and another value in
// t1, so that the old input tells the two apart.
bool distinguished(const char* old, const char* t1, const char* t2) {
    for (size_t k = 0; old[k] && t1[k] && t2[k]; k++)
        if (old[k] != '-' && t1[k] != '-' && t2[k] != '-' && t1[k] != old[k] && t2[k] == old[k])
            return true;
    return false;
}

// The warnings on the new graph: states entered only by self-loops, and
// leaving transitions that the old input values do not tell apart.
void warn_restricted(stg_t* stg) {
    for (lsHandle_t* item = g_get_vertices(stg)->first; item; item = item->next) {
        vertex_t* state = (vertex_t*)item->data;
        edge_t* entering = first_entering_from_other(state);
        if (!entering) {
            fprintf(quorerr, "state %s has only self loops ?\n", bwd_state_name(state));
            continue;
        }
        const char* old = bwd_cube(entering);
        for (lsHandle_t* one = g_get_out_edges(state)->first; one; one = one->next) {
            edge_t* t1 = (edge_t*)one->data;
            if (is_self_loop(t1))
                continue;
            for (lsHandle_t* two = g_get_out_edges(state)->first; two; two = two->next) {
                edge_t* t2 = (edge_t*)two->data;
                if (t2 == t1 || is_self_loop(t2) || distinguished(old, bwd_cube(t1), bwd_cube(t2)))
                    continue;
                fprintf(quorerr, "warning: changing input signals of transition\n");
                print_transition(quorerr, t1);
                fprintf(quorerr, "are a subset of transition\n");
                print_transition(quorerr, t2);
                fprintf(quorerr, "(old input signal values %s)\n", old);
            }
        }
    }
}

} // namespace

stg_t* bwd_stg_scr(stg_t* stg) {
    /* graphs that cannot be restricted */
    if (!check_restrictable(stg))
        return nullptr;

    /* the new graph, walked from the start state */
    restriction work;
    work.result = stg_alloc();
    work.old_start = (vertex_t*)g_get_g_slot_static(stg, STG_START_STATE);
    work.records.reserve((size_t)lsLength(g_get_edges(stg)));
    bwd_set_int_slot(work.result, STG_NUM_INPUTS, bwd_int_slot(stg, STG_NUM_INPUTS));
    bwd_set_int_slot(work.result, STG_NUM_OUTPUTS, bwd_int_slot(stg, STG_NUM_OUTPUTS));
    if (work.old_start)
        restrict_from(work, work.old_start);
    work.records.clear();

    /* warnings, then the start: the first state made for the old start */
    warn_restricted(work.result);
    if (work.new_start) {
        stg_set_start(work.result, work.new_start);
        stg_set_current(work.result, work.new_start);
    }
    bwd_set_int_slot(work.result, STG_NUM_STATES, lsLength(g_get_vertices(work.result)));
    bwd_set_int_slot(work.result, STG_NUM_TRANSITIONS, lsLength(g_get_edges(work.result)));
    return work.result;
}
