// Contraction of a marked graph onto one non-input signal: every signal
// that neither triggers it nor lies on a lock-graph path from a trigger is
// removed by eliminating its transitions, when the structural tests allow.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "astg/astg_internal.h"

namespace {

// Numbers the places made by eliminations, across the whole process, so
// their names stay unique.
int contracted_places = 0;

// Marks the vertices of the cycles through one vertex for the 6.8b test
// (a bit of its own: the cycle walk keeps its path in ASTG_ON_PATH).
constexpr int ASTG_ON_NEIGHBOUR_CYCLE = 0x10;

std::vector<astg_vertex_t*> in_vertices(astg_vertex_t* v) {
    std::vector<astg_vertex_t*> result;
    for (astg_edge_t* e = v->in_arcs; e; e = e->next_in)
        result.push_back(e->tail);
    return result;
}

std::vector<astg_vertex_t*> out_vertices(astg_vertex_t* v) {
    std::vector<astg_vertex_t*> result;
    for (astg_edge_t* e = v->out_arcs; e; e = e->next_out)
        result.push_back(e->head);
    return result;
}

bool one_in_one_out(astg_vertex_t* v) { return astg_in_degree(v) == 1 && astg_out_degree(v) == 1; }

// The signals that trigger the target, and every signal on the lock-graph
// path from each of them to the target, lose their contractible flag.
void keep_context(astg_graph_t* graph, astg_signal_t* target) {
    for (astg_signal_t* s = graph->first_signal; s; s = s->next)
        s->user_flag = 1;
    target->user_flag = 0;
    astg_lock_graph_shortest_path(graph, target);
    for (astg_vertex_t* t = target->first_trans; t; t = t->next_of_signal)
        for (astg_vertex_t* p : in_vertices(t))
            for (astg_vertex_t* u : in_vertices(p)) {
                if (!u->signal)
                    continue;
                if (astg_debug_flag > 1)
                    printf("%s is a trigger signal\n", u->signal->name);
                for (astg_signal_t* s = u->signal; s; s = s->lock_next) {
                    if (astg_debug_flag > 1)
                        printf("%s is a context signal\n", s->name);
                    s->user_flag = 0;
                }
            }
}

// Tests 6.2a and 6.2b: no place around t may close a cycle through one
// transition once t is gone.
bool passes_62(astg_graph_t* graph, astg_vertex_t* t) {
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        astg_set_mark(v, ASTG_SCRATCH, false);
    for (astg_vertex_t* p : in_vertices(t)) {
        astg_set_mark(p, ASTG_SCRATCH, true);
        for (astg_vertex_t* u : in_vertices(p))
            astg_set_mark(u, ASTG_SCRATCH, true);
    }
    for (astg_vertex_t* q : out_vertices(t))
        for (astg_vertex_t* u : out_vertices(q)) {
            if (astg_has_mark(u, ASTG_SCRATCH)) {
                if (astg_debug_flag > 1) {
                    printf("%s fails 6.2a:", astg_v_name(q));
                    printf(" it's an input place for %s.\n", astg_trans_name(u));
                    printf("cycle includes: %s -> ", astg_trans_name(t));
                    printf("%s -> ", astg_v_name(q));
                    printf("%s -> ...\n", astg_trans_name(u));
                }
                return false;
            }
            for (astg_vertex_t* r : out_vertices(u))
                if (astg_has_mark(r, ASTG_SCRATCH)) {
                    if (astg_debug_flag > 1) {
                        printf("%s fails 6.2b:", astg_v_name(r));
                        printf(" it's an output place for %s.\n", astg_trans_name(u));
                        printf("cycle is: %s -> ", astg_trans_name(t));
                        printf("%s -> ", astg_v_name(q));
                        printf("%s -> ", astg_trans_name(u));
                        printf("%s ->...\n", astg_v_name(r));
                    }
                    return false;
                }
        }
    return true;
}

// Test 6.8a: a choice input place together with a merge output place.
bool passes_68a(astg_vertex_t* t) {
    astg_vertex_t* choice = nullptr;
    for (astg_vertex_t* p : in_vertices(t))
        if (astg_out_degree(p) > 1) {
            choice = p;
            break;
        }
    if (!choice)
        return true;
    if (astg_debug_flag > 1)
        printf("6.8a1 violated by %s\n", astg_v_name(choice));
    for (astg_vertex_t* q : out_vertices(t))
        if (astg_in_degree(q) > 1) {
            if (astg_debug_flag > 1) {
                printf("6.8a2 violated by %s\n", astg_v_name(q));
                printf("%s fails 6.8a\n", astg_trans_name(t));
            }
            return false;
        }
    return true;
}

bool contractible_trans(astg_graph_t* graph, astg_vertex_t* t, int free_choice) {
    if (free_choice && !passes_62(graph, t))
        return false;
    return passes_68a(t) && check_68b(graph, t);
}

bool contractible(astg_graph_t* graph, astg_signal_t* s, int free_choice) {
    if (!s->user_flag)
        return false;
    for (astg_vertex_t* t = s->first_trans; t; t = t->next_of_signal)
        if (!contractible_trans(graph, t, free_choice))
            return false;
    return true;
}

// A place that only repeats its input transition's other one-in one-out
// place to the same output transition.
astg_vertex_t* parallel_place(astg_vertex_t* place) {
    astg_vertex_t* from = place->in_arcs->tail;
    astg_vertex_t* to = place->out_arcs->head;
    for (astg_vertex_t* r : out_vertices(from))
        if (r != place && one_in_one_out(r) && r->out_arcs->head == to)
            return r;
    return nullptr;
}

// The place joining input place p with output place q of the transition
// being eliminated; dropped when it is a self-loop or parallel place.
void join_places(astg_graph_t* graph, astg_vertex_t* p, astg_vertex_t* q) {
    std::string name = "pc_" + std::to_string(++contracted_places);
    astg_vertex_t* place = astg_new_place(graph, name.c_str(), 0);
    if (p->tokens > 0 || q->tokens > 0)
        place->tokens = 1;
    for (astg_vertex_t* u : in_vertices(p))
        astg_find_edge(u, place, 1);
    for (astg_vertex_t* w : out_vertices(q))
        astg_find_edge(place, w, 1);

    if (one_in_one_out(place)) {
        if (place->in_arcs->tail == place->out_arcs->head) {
            if (astg_debug_flag > 2) {
                printf("not pure: ");
                print_place_info(place);
            }
            astg_delete_place(place);
            return;
        }
        if (astg_vertex_t* other = parallel_place(place)) {
            if (astg_debug_flag > 2) {
                printf("not place simple by %s: ", astg_v_name(other));
                print_place_info(place);
            }
            astg_delete_place(place);
            return;
        }
    }
    if (astg_debug_flag > 1)
        print_place_info(place);
}

// Eliminates the transitions of one type of a signal.
void elim_signal_trans(astg_graph_t* graph, astg_signal_t* s, int type) {
    std::vector<astg_vertex_t*> doomed;
    for (astg_vertex_t* t = s->first_trans; t; t = t->next_of_signal)
        if (t->trans_type == type)
            doomed.push_back(t);
    for (astg_vertex_t* t : doomed)
        elim_trans(graph, t);
}

} // namespace

void print_place_info(astg_vertex_t* place) {
    for (astg_vertex_t* t : in_vertices(place))
        printf(" %s", astg_trans_name(t));
    printf(" > %s:%d >", astg_v_name(place), place->tokens);
    for (astg_vertex_t* t : out_vertices(place))
        printf(" %s", astg_trans_name(t));
    printf("\n");
}

int mark_flag1(astg_graph_t* graph, void*) {
    astg_generator gen;
    astg_vertex_t* v;
    astg_foreach_path_vertex(graph, gen, v) astg_set_mark(v, ASTG_ON_NEIGHBOUR_CYCLE, true);
    return 0;
}

int check_flag1(astg_graph_t* graph, void*) {
    astg_generator gen;
    astg_vertex_t* v;
    int found = 0;
    astg_foreach_path_vertex(graph, gen, v) if (astg_has_mark(v, ASTG_ON_NEIGHBOUR_CYCLE)) found =
        1;
    return found;
}

int check_68b(astg_graph_t* graph, astg_vertex_t* trans) {
    if (astg_in_degree(trans) <= 1 || astg_out_degree(trans) <= 1)
        return 1;
    /* each transition before t against each transition after it: they must
       share a cycle, or eliminating t would order them */
    for (astg_vertex_t* p : in_vertices(trans))
        for (astg_vertex_t* u : in_vertices(p)) {
            for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
                astg_set_mark(v, ASTG_ON_NEIGHBOUR_CYCLE, false);
            astg_simple_cycles(graph, u, mark_flag1, nullptr, 0);
            for (astg_vertex_t* q : out_vertices(trans))
                for (astg_vertex_t* w : out_vertices(q))
                    if (astg_simple_cycles(graph, w, check_flag1, nullptr, 0) == 0) {
                        if (astg_debug_flag > 1) {
                            printf("6.8b violated for %s:", astg_trans_name(trans));
                            printf(" %s and", astg_trans_name(u));
                            printf(" %s would become sequential.\n", astg_trans_name(w));
                        }
                        return 0;
                    }
        }
    return 1;
}

void elim_trans(astg_graph_t* graph, astg_vertex_t* trans) {
    if (astg_debug_flag > 1)
        printf("elim_trans %s\n", astg_trans_name(trans));
    std::vector<astg_vertex_t*> inputs = in_vertices(trans), outputs = out_vertices(trans);
    for (astg_vertex_t* p : inputs)
        for (astg_vertex_t* q : outputs)
            join_places(graph, p, q);
    std::vector<astg_vertex_t*> deleted;
    for (astg_vertex_t* p : inputs)
        if (astg_out_degree(p) == 1) {
            deleted.push_back(p);
            astg_delete_place(p);
        }
    /* a self-loop place of t may be gone already */
    for (astg_vertex_t* q : outputs)
        if (std::find(deleted.begin(), deleted.end(), q) == deleted.end() &&
            astg_in_degree(q) == 1)
            astg_delete_place(q);
    astg_delete_trans(trans);
}

astg_graph_t* astg_contract(astg_graph_t* graph, astg_signal_t* target, int free_choice) {
    if (astg_debug_flag > 1)
        printf("\ncontract net for %s...\n", target->name);
    keep_context(graph, target);

    /* the copy, in which only the target is an output */
    std::string name = std::string("net_") + target->name;
    astg_graph_t* copy = astg_duplicate(graph, name.c_str());
    for (astg_signal_t* s = copy->first_signal; s; s = s->next)
        s->type = ASTG_INPUT_SIG;
    astg_find_named_signal(copy, target->name)->type = ASTG_OUTPUT_SIG;
    copy->n_noninput = 1;

    /* remove every contractible signal */
    for (astg_signal_t *s = copy->first_signal, *next; s; s = next) {
        next = s->next;
        if (!contractible(copy, s, free_choice)) {
            if (astg_debug_flag > 1)
                printf("...cannot contract signal %s.\n", s->name);
            continue;
        }
        elim_signal_trans(copy, s, ASTG_POS_X);
        elim_signal_trans(copy, s, ASTG_NEG_X);
        astg_detach_sig(copy, s);
    }
    return copy;
}
