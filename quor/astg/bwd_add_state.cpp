// State-signal insertion: for every marking pair of the last partition, a
// burst of new state-signal transitions between two dummy transitions where
// the marking passes from one class into the other, so that the classes'
// codes become distinguishable in the signal transition graph.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "astg/astg_internal.h"
#include "astg/bwd_internal.h"
#include "quor.h"
#include "stg/stg.h"
#include "util/util.h"

namespace {

// The dummy signal of the running insertion and its next copy number.
astg_signal_t* dum_sig = nullptr;
// Each marking pair takes two numbers, so the first pair uses 1 and 2 and the next 3 and 4;
// bwd_add_state sets the start value.
int dum_i = 0;

// The working sets of one insertion.
struct insertion {
    astg_graph_t* astg;
    std::set<astg_vertex_t*> initial;    // initially marked places
    std::set<astg_vertex_t*> new_places; // places this insertion made
    std::vector<astg_signal_t*> signals; // signal j stands for code bit j
};

// A transition counts as enabled when astg_disabled_count is zero for at least one of the
// markings. An empty array gives false.
bool enabled_in_some(astg_vertex_t* trans, array_t* markings) {
    for (int i = 0; i < array_length(markings); i++)
        if (astg_disabled_count(trans, array_item(astg_marking_t*, markings, i)) == 0)
            return true;
    return false;
}

// Until the first pair has created the dummy signal this is false for all transitions.
bool of_dummy(astg_vertex_t* trans) { return dum_sig && trans->signal == dum_sig; }

void print_marked_places(astg_graph_t* astg, array_t* markings) {
    for (int i = 0; i < array_length(markings); i++) {
        astg_marking_t* marking = array_item(astg_marking_t*, markings, i);
        for (astg_vertex_t* v = astg->first_vertex; v; v = v->next)
            if (v->kind == ASTG_PLACE && astg_get_marked(marking, v))
                fprintf(quorerr, " %s", astg_place_name(v));
        fprintf(quorerr, "\n");
    }
}

void print_markings(const char* title, array_t* markings) {
    fprintf(quorout, "%s", title);
    for (int i = 0; i < array_length(markings); i++)
        fprintf(quorout, " s%s", bwd_marking_string(array_item(astg_marking_t*, markings, i)));
}

/* step 3: the places marked on the to side only, whose output the to side enables */
std::vector<astg_vertex_t*> new_marked_places(insertion& work, bwd_marking_pair_t* pair) {
    std::vector<astg_vertex_t*> places;
    if (astg_debug_flag > 1)
        fprintf(quorout, "new marked places:");
    for (astg_vertex_t* q = work.astg->first_vertex; q; q = q->next) {
        // Places made for earlier pairs are passed over, so a burst is not itself split by a later
        // one.
        if (q->kind != ASTG_PLACE || work.new_places.count(q))
            continue;
        // The first flag must hold for all the to markings, the second for one from marking at
        // least. A place marked in both to markings and in one of two from markings therefore
        // qualifies. With no from markings the second flag stays false and no place is found.
        bool in_all_to = true, out_of_some_from = false, feeds = false;
        for (int i = 0; i < array_length(pair->to_markings); i++)
            in_all_to = in_all_to &&
                        astg_get_marked(array_item(astg_marking_t*, pair->to_markings, i), q);
        for (int i = 0; i < array_length(pair->from_markings); i++)
            out_of_some_from =
                out_of_some_from ||
                !astg_get_marked(array_item(astg_marking_t*, pair->from_markings, i), q);
        for (astg_edge_t* out = q->out_arcs; out && !feeds; out = out->next_out)
            feeds = !of_dummy(out->head) && enabled_in_some(out->head, pair->to_markings);
        if (in_all_to && out_of_some_from && feeds) {
            places.push_back(q);
            if (astg_debug_flag > 1)
                fprintf(quorout, " %s", astg_place_name(q));
        }
    }
    if (astg_debug_flag > 1)
        fprintf(quorout, "\n");
    return places;
}

/* step 5: the transitions enabled on the from side that mark such a place */
std::vector<astg_vertex_t*> from_transitions(insertion& work, bwd_marking_pair_t* pair,
                                             const std::vector<astg_vertex_t*>& places) {
    std::vector<astg_vertex_t*> transitions;
    if (astg_debug_flag > 1)
        fprintf(quorout, "from transitions:");
    for (astg_vertex_t* t = work.astg->first_vertex; t; t = t->next) {
        // Dummy transitions of earlier pairs are left out, so the rerouting applies to arcs from
        // the signals' own transitions.
        if (t->kind != ASTG_TRANS || of_dummy(t) || !enabled_in_some(t, pair->from_markings))
            continue;
        bool marks = false;
        for (astg_edge_t* out = t->out_arcs; out && !marks; out = out->next_out)
            for (astg_vertex_t* q : places)
                marks = marks || out->head == q;
        if (marks) {
            transitions.push_back(t);
            if (astg_debug_flag > 1)
                fprintf(quorout, " %s", astg_trans_name(t));
        }
    }
    if (astg_debug_flag > 1)
        fprintf(quorout, "\n");
    return transitions;
}

/* step 6: the dummy signal (made once) and two new dummy transitions */
void dummy_pair(astg_graph_t* astg, astg_vertex_t** d1, astg_vertex_t** d2) {
    if (!dum_sig) {
        // The name grows by an underscore until no signal of the graph has it: "dummy", then
        // "dummy_", then "dummy__".
        std::string name = "dummy";
        while (astg_find_named_signal(astg, name.c_str()))
            name += "_";
        dum_sig = astg_find_signal(astg, name.c_str(), ASTG_DUMMY_SIG, 1);
    }
    *d1 = astg_find_trans(astg, dum_sig->name, ASTG_DUMMY_X, dum_i, 1);
    *d2 = astg_find_trans(astg, dum_sig->name, ASTG_DUMMY_X, dum_i + 1, 1);
    dum_i += 2;
}

// The output place of t that leads to d.
astg_vertex_t* place_between(astg_vertex_t* t, astg_vertex_t* d) {
    // The place is found by its arc to d, so the constraint between t and d has to exist before
    // this is called.
    for (astg_edge_t* out = t->out_arcs; out; out = out->next_out)
        if (astg_find_edge(out->head, d, 0))
            return out->head;
    return nullptr;
}

/* step 7: the arcs into each new marked place go through d1 and d2 */
void reroute(insertion& work, const std::vector<astg_vertex_t*>& places,
             const std::vector<astg_vertex_t*>& transitions, astg_vertex_t* d1,
             astg_vertex_t* d2) {
    // All transitions that marked q now share one place k before d1. With t1 and t2 both leading
    // to q, the result is t1 -> k, t2 -> k, k -> d1 and d2 -> q, so whichever of them fires starts
    // the burst, and q is marked after d2. Separate places would make d1 wait for both
    // transitions.
    for (astg_vertex_t* q : places) {
        astg_vertex_t* k = nullptr;
        for (astg_vertex_t* t : transitions) {
            astg_edge_t* arc = astg_find_edge(t, q, 0);
            if (!arc)
                continue;
            if (astg_debug_flag > 0)
                fprintf(quorout, "replacing %s %s with\n", astg_trans_name(t), astg_place_name(q));
            astg_delete_edge(arc);
            astg_find_edge(d2, q, 1);
            if (astg_debug_flag > 0)
                fprintf(quorout, "             %s %s and\n", astg_trans_name(d2),
                        astg_place_name(q));
            // The first replaced arc creates k through the constraint from t to d1; the following
            // ones find k set and get an arc into it.
            if (!k) {
                astg_add_constraint(t, d1, 1);
                k = place_between(t, d1);
                if (k)
                    work.new_places.insert(k);
            } else {
                astg_find_edge(t, k, 1);
            }
            if (astg_debug_flag > 0)
                fprintf(quorout, "             %s %s %s\n", astg_trans_name(t),
                        k ? astg_place_name(k) : "", astg_trans_name(d1));
        }
        // An initial token on q moves to k, in front of d1, so the burst has to fire before q is
        // marked. If no arc into q was replaced, k is null and the token stays where it is.
        if (k && !work.new_places.count(q) && work.initial.count(q)) {
            work.initial.insert(k);
            work.initial.erase(q);
        }
    }
}

/* step 8: a transition of every state signal whose bit differs, between d1 and d2 */
void state_signal_burst(insertion& work, const char* from_code, const char* to_code, int copy,
                        astg_vertex_t* d1, astg_vertex_t* d2) {
    // Going from code "01" to "10", signal 0 gets a rising and signal 1 a falling transition. Both
    // lie between d1 and d2 with no order between them; bits that agree get no transition.
    for (int j = 0; j < (int)work.signals.size(); j++) {
        if (from_code[j] == to_code[j])
            continue;
        int type = from_code[j] == '0' ? ASTG_POS_X : ASTG_NEG_X;
        // The copy number tells this pair's transition from those of the same signal and direction
        // in other pairs.
        astg_vertex_t* it = astg_find_trans(work.astg, work.signals[j]->name, type, copy, 1);
        // The places made by the two constraints are recorded so that new_marked_places skips them
        // for later pairs.
        for (astg_vertex_t* place : {astg_add_constraint(d1, it, 1), astg_add_constraint(it, d2, 1)})
            if (place)
                work.new_places.insert(place);
    }
}

// Null stands both for a name that is no state of the graph and for a state without an encoding;
// insert_pair treats the two alike.
const char* state_code(stg_t* stg, const char* name) {
    vertex_t* state = stg_get_state_by_name(stg, name);
    return state ? (const char*)g_get_v_slot_static(state, STG_STATE_ENCODING) : nullptr;
}

void insert_pair(insertion& work, stg_t* stg, bwd_marking_pair_t* pair, int* copy) {
    /* 1. */
    if (astg_debug_flag > 1) {
        fprintf(quorout, "marking pair from %s to %s\n", pair->from_name, pair->to_name);
        print_markings("from", pair->from_markings);
        print_markings("\nto", pair->to_markings);
        fprintf(quorout, "\n");
    }
    /* 2. the codes; a pair naming no state of the graph is passed over */
    const char* from_code = state_code(stg, pair->from_name);
    const char* to_code = state_code(stg, pair->to_name);
    size_t length = work.signals.size();
    // state_signal_burst reads one character per state signal from both codes, so a code shorter
    // than that is refused here.
    if (!from_code || !to_code || strlen(from_code) < length || strlen(to_code) < length)
        return;

    /* 3-4. the new marked places */
    std::vector<astg_vertex_t*> places = new_marked_places(work, pair);
    // This return comes before the dummies are created and before the copy number advances, so the
    // pair leaves the graph as it was.
    if (places.empty()) {
        fprintf(quorerr, "internal error: the STG will not be live:\n");
        fprintf(quorerr, "there is no place marked in all\n");
        print_marked_places(work.astg, pair->to_markings);
        fprintf(quorerr, "that is not marked in some\n");
        print_marked_places(work.astg, pair->from_markings);
        return;
    }

    /* 5. the from-transitions */
    std::vector<astg_vertex_t*> transitions = from_transitions(work, pair, places);
    if (transitions.empty())
        fprintf(quorerr, "internal error: no from transitions\n");

    /* 6-9. */
    astg_vertex_t *d1, *d2;
    // The dummies come first because both following steps attach arcs to them: reroute leads into
    // d1 and out of d2, and the burst fills the space between.
    dummy_pair(work.astg, &d1, &d2);
    reroute(work, places, transitions, d1, d2);
    state_signal_burst(work, from_code, to_code, *copy, d1, d2);
    (*copy)++;
}

/* step 5 of the whole: the kept marking */
void mark_places(insertion& work, int preserve) {
    // The tokens were already set to zero in bwd_add_state, so dropping the flag is enough to
    // leave the graph without a marking.
    if (!preserve) {
        work.astg->has_marking = 0;
        return;
    }
    // By now `initial` holds the places k in place of the rerouted q. Places absent from it keep
    // the zero they were given before the insertion.
    for (astg_vertex_t* place = work.astg->first_vertex; place; place = place->next) {
        if (place->kind != ASTG_PLACE || !work.initial.count(place))
            continue;
        place->tokens = 1;
        if (astg_debug_flag > 0) {
            fprintf(quorout, "marking place");
            for (astg_edge_t* in = place->in_arcs; in; in = in->next_in)
                fprintf(quorout, " %s", astg_trans_name(in->tail));
            fprintf(quorout, " ->");
            for (astg_edge_t* out = place->out_arcs; out; out = out->next_out)
                fprintf(quorout, " %s", astg_trans_name(out->head));
            fprintf(quorout, "\n");
        }
    }
    work.astg->has_marking = 1;
}

} // namespace

void bwd_add_state(stg_t* stg, astg_graph_t* astg, int preserve) {
    /* 1. the state codes */
    dum_sig = nullptr;
    dum_i = 1;
    vertex_t* start = (vertex_t*)g_get_g_slot_static(stg, STG_START_STATE);
    const char* start_code =
        start ? (const char*)g_get_v_slot_static(start, STG_STATE_ENCODING) : nullptr;
    // Without a start code the number of state signals is unknown, so the function returns before
    // it has touched the graph.
    if (!start_code) {
        fprintf(quorerr, "No state encoding: define it with astg_encode\n");
        return;
    }
    int length = (int)strlen(start_code);

    /* 2. the initially marked places; the graph's own tokens are cleared */
    insertion work{astg, {}, {}, {}};
    astg_reset_state_graph(astg);
    // The marking is taken before the loop clears the tokens, and it is deleted once the set holds
    // its places. The insertion then moves tokens in the set alone, and mark_places writes them
    // back at the end.
    astg_marking_t* initial = astg_initial_marking(astg);
    for (astg_vertex_t* place = astg->first_vertex; place; place = place->next)
        if (place->kind == ASTG_PLACE) {
            if (astg_get_marked(initial, place))
                work.initial.insert(place);
            place->tokens = 0;
        }
    astg_delete_marking(initial);

    /* 3. one new state signal per code bit */
    for (int j = 0; j < length; j++)
        work.signals.push_back(astg_new_sig(astg, ASTG_OUTPUT_SIG));

    /* 4. every marking pair */
    int copy = 1;
    // marking_pairs may be null when no partition has been made; the state signals are then still
    // added, but without transitions.
    for (int i = 0; marking_pairs && i < array_length(marking_pairs); i++)
        insert_pair(work, stg, array_item(bwd_marking_pair_t*, marking_pairs, i), &copy);

    /* 5-6. */
    mark_places(work, preserve);
    // The pointer belongs to this graph and must not be carried into a run on another one.
    dum_sig = nullptr;
    dum_i = 0;
}
