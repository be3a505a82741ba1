// The lock graph of a marked graph: signals whose transitions interleave on
// some simple cycle are locked; its components (lock classes), distances,
// and the joining of classes by ordering constraints.
#include <cstdio>
#include <vector>

#include "astg/astg_internal.h"
#include "util/util.h"

namespace {

struct lock_class {
    array_t* signals;
    int diff;
};

// The interlock matrix of one pass: a flag per ordered pair of signal
// indices.
struct interlock_data {
    std::vector<char> locked;
    std::vector<astg_signal_t*> signals;
};

void add_lock(astg_signal_t* a, astg_signal_t* b) {
    if (!a->lock_list)
        a->lock_list = array_make(astg_signal_t*, 0);
    if (!b->lock_list)
        b->lock_list = array_make(astg_signal_t*, 0);
    array_store_last(astg_signal_t*, a->lock_list, b);
    array_store_last(astg_signal_t*, b->lock_list, a);
}

// Takes back the latest add_lock(a, b).
void remove_last_lock(astg_signal_t* a, astg_signal_t* b) {
    a->lock_list->count--;
    b->lock_list->count--;
}

int lock_count(astg_signal_t* s) { return s->lock_list ? array_length(s->lock_list) : 0; }

void free_classes(std::vector<lock_class>& classes) {
    for (lock_class& c : classes)
        array_free(c.signals);
    classes.clear();
}

// Each signal needs exactly one rising and one falling transition; else
// the refusal is printed and false returned. Empties the lock lists.
bool unique_transitions(astg_graph_t* graph) {
    for (astg_signal_t* s = graph->first_signal; s; s = s->next) {
        if (s->lock_list)
            s->lock_list->count = 0;
        int rising = 0, falling = 0;
        for (astg_vertex_t* t = s->first_trans; t; t = t->next_of_signal) {
            rising += t->trans_type == ASTG_POS_X;
            falling += t->trans_type == ASTG_NEG_X;
        }
        if (s->trans_count != 2 || rising != 1 || falling != 1) {
            printf("%s has %d transitions of signal %s.\n", graph->name, s->trans_count, s->name);
            printf("Lock graph only applies for unique transitions.\n");
            return false;
        }
    }
    return true;
}

// Builds the lock lists afresh from every simple cycle.
void build_lock_lists(astg_graph_t* graph) {
    interlock_data data;
    int index = 0;
    for (astg_signal_t* s = graph->first_signal; s; s = s->next) {
        if (s->lock_list)
            s->lock_list->count = 0;
        s->lock_index = index++;
        data.signals.push_back(s);
    }
    data.locked.assign((size_t)index * (size_t)index, 0);
    astg_simple_cycles(graph, nullptr, find_interlocks, &data, 0);
    for (int j = 1; j < index; j++)
        for (int i = 0; i < j; i++)
            if (data.locked[(size_t)j * (size_t)index + (size_t)i])
                add_lock(data.signals[(size_t)i], data.signals[(size_t)j]);
}

// t1 and t2 may be locked and every trigger their four constraints need
// exists.
bool lockable(astg_vertex_t* t1, astg_vertex_t* t2) {
    if (!t2 || !can_lock_trans(t1, t2))
        return false;
    astg_vertex_t* needed[] = {t2, t1->opposite, t2->opposite, t1};
    for (astg_vertex_t* t : needed)
        if (!t || !astg_noninput_trigger(t))
            return false;
    return true;
}

// A rising transition u of b (or its opposite) that the rising transition
// t of a locks to; null when there is none.
astg_vertex_t* lock_partner(astg_vertex_t* t, astg_signal_t* b) {
    astg_generator gen;
    astg_vertex_t* u;
    astg_foreach_sig_trans(b, ASTG_POS_X, gen, u) {
        if (lockable(t, u))
            return u;
        if (lockable(t, u->opposite))
            return u->opposite;
    }
    return nullptr;
}

bool signals_lockable(astg_signal_t* a, astg_signal_t* b) {
    astg_generator gen;
    astg_vertex_t* t;
    astg_foreach_sig_trans(a, ASTG_POS_X, gen, t) if (lock_partner(t, b)) return true;
    return false;
}

// The cost of locking a to b: the lock-graph distances between every pair
// of signals where one triggers the other, with the a-b edge in place.
int lock_cost(astg_graph_t* graph, astg_signal_t* a, astg_signal_t* b) {
    add_lock(a, b);
    int cost = 0;
    for (astg_signal_t* x = graph->first_signal; x; x = x->next) {
        astg_lock_graph_shortest_path(graph, x);
        for (astg_signal_t* y = graph->first_signal; y; y = y->next)
            if (!y->lock_unvisited && (astg_is_trigger(x, y) || astg_is_trigger(y, x)))
                cost += y->lock_distance;
    }
    remove_last_lock(a, b);
    return cost;
}

// The four constraints that lock t to w.
void lock_transitions(astg_vertex_t* t, astg_vertex_t* w) {
    if (astg_debug_flag > 0)
        printf("locking %s to %s\n", astg_trans_name(t), astg_trans_name(w));
    astg_vertex_t* t_opp = t->opposite;
    astg_vertex_t* w_opp = w->opposite;
    astg_add_constraint(t, astg_noninput_trigger(w), 1);
    astg_add_constraint(w, astg_noninput_trigger(t_opp), 1);
    astg_add_constraint(t_opp, astg_noninput_trigger(w_opp), 1);
    astg_add_constraint(w_opp, astg_noninput_trigger(t), 1);
}

// Locks the cheapest lockable pair of signals of the first class and of
// the first other class (smaller classes first) that has one; false when
// no class has one.
bool lock_two_classes(astg_graph_t* graph, std::vector<lock_class>& classes) {
    if (astg_debug_flag > 0)
        printf("select two signals\n");
    array_t* first = classes[0].signals;
    array_t* order = array_make(lock_class*, 0);
    for (lock_class& c : classes) {
        c.diff = array_length(first) - array_length(c.signals);
        array_store_last(lock_class*, order, &c);
    }
    classes[0].diff = 0;
    array_sort(order, cmp_lc);

    astg_signal_t *best_a = nullptr, *best_b = nullptr;
    for (int k = 0; k < array_length(order) && !best_a; k++) {
        lock_class* m = array_item(lock_class*, order, k);
        if (m->signals == first)
            continue;
        if (astg_debug_flag > 1)
            printf("checking LC %d\n", k);
        int best_cost = 0;
        for (int i = array_length(first) - 1; i >= 0; i--)
            for (int j = array_length(m->signals) - 1; j >= 0; j--) {
                astg_signal_t* a = array_item(astg_signal_t*, first, i);
                astg_signal_t* b = array_item(astg_signal_t*, m->signals, j);
                if (!signals_lockable(a, b))
                    continue;
                int cost = lock_cost(graph, a, b);
                if (astg_debug_flag > 1)
                    printf("  cost = %d (min=%d)\n", cost, best_cost);
                if (!best_a || cost < best_cost) {
                    best_a = a;
                    best_b = b;
                    best_cost = cost;
                }
            }
    }
    array_free(order);
    if (astg_debug_flag > 0)
        printf("exit select two sig %d\n", best_a ? 1 : 0);
    if (!best_a)
        return false;

    astg_generator gen;
    astg_vertex_t* t;
    astg_foreach_sig_trans(best_a, ASTG_POS_X, gen, t) {
        astg_vertex_t* w = lock_partner(t, best_b);
        if (w) {
            lock_transitions(t, w);
            break;
        }
    }
    return true;
}

// A new internal signal with its two transitions, standing for the state
// signal that could not be found among the existing ones.
void add_lock_signal(astg_graph_t* graph) {
    printf("Could not find two signals to lock.\n");
    astg_signal_t* s = astg_new_sig(graph, ASTG_INTERNAL_SIG);
    astg_vertex_t* rise = astg_find_trans(graph, s->name, ASTG_POS_X, 0, 1);
    astg_vertex_t* fall = astg_find_trans(graph, s->name, ASTG_NEG_X, 0, 1);
    if (rise && fall && astg_debug_flag > 0)
        printf("How to lock these?\n");
}

void print_lock_lists(astg_graph_t* graph) {
    for (astg_signal_t* s = graph->first_signal; s; s = s->next) {
        printf("%s:", s->name);
        for (int i = 0; i < lock_count(s); i++)
            printf(" %s", array_item(astg_signal_t*, s->lock_list, i)->name);
        printf("\n");
    }
}

// The position of each transition on the reported cycle, -1 off it.
int cycle_position(astg_vertex_t* t) { return astg_has_mark(t, ASTG_ON_CYCLE) ? t->work : -1; }

// The numbers of a signal's rising and falling transitions on the cycle;
// false when one of its transitions is off the cycle.
bool on_cycle_numbers(astg_signal_t* s, int* rise, int* fall) {
    for (astg_vertex_t* t = s->first_trans; t; t = t->next_of_signal) {
        if (cycle_position(t) < 0)
            return false;
        if (t->trans_type == ASTG_POS_X)
            *rise = t->work;
        else if (t->trans_type == ASTG_NEG_X)
            *fall = t->work;
        else
            fail("astg/astg_lkgraph.c", 230, "bad trans");
    }
    return true;
}

} // namespace

int find_interlocks(astg_graph_t* graph, void* data) {
    interlock_data* matrix = (interlock_data*)data;
    size_t n = matrix->signals.size();
    /* number the cycle's vertices in path order */
    int position = 0;
    astg_generator gen;
    astg_vertex_t* v;
    astg_foreach_path_vertex(graph, gen, v) v->work = position++;

    int r = 0, l = 0, r2 = 0, l2 = 0;
    for (astg_signal_t* a = graph->first_signal; a; a = a->next) {
        if (!on_cycle_numbers(a, &r, &l))
            continue;
        int lo = r < l ? r : l, hi = r < l ? l : r;
        for (astg_signal_t* b = graph->first_signal; b; b = b->next) {
            if (!on_cycle_numbers(b, &r2, &l2))
                continue;
            bool r_in = lo < r2 && r2 < hi, l_in = lo < l2 && l2 < hi;
            char& entry = matrix->locked[(size_t)a->lock_index * n + (size_t)b->lock_index];
            if (r_in == l_in || entry)
                continue;
            if (a->lock_index < b->lock_index && astg_debug_flag > 2) {
                printf("%s SL %s because:", a->name, b->name);
                astg_foreach_path_vertex(graph, gen, v) if (v->kind == ASTG_TRANS)
                    printf(" %s", astg_trans_name(v));
                printf("\n");
            }
            entry = 1;
        }
    }
    return 1;
}

void astg_lg_comp(astg_signal_t* signal, array_t* component) {
    /* depth first, the neighbours from the last to the first */
    struct frame {
        astg_signal_t* signal;
        int next;
    };
    if (!signal->lock_unvisited)
        return;
    signal->lock_unvisited = 0;
    array_store_last(astg_signal_t*, component, signal);
    std::vector<frame> stack{{signal, lock_count(signal) - 1}};
    while (!stack.empty()) {
        frame& top = stack.back();
        if (top.next < 0) {
            stack.pop_back();
            continue;
        }
        astg_signal_t* next = array_item(astg_signal_t*, top.signal->lock_list, top.next--);
        if (!next->lock_unvisited)
            continue;
        next->lock_unvisited = 0;
        array_store_last(astg_signal_t*, component, next);
        stack.push_back({next, lock_count(next) - 1});
    }
}

int astg_lock_graph_components(astg_graph_t* graph, astg_comp_fn callback, void* data) {
    for (astg_signal_t* s = graph->first_signal; s; s = s->next)
        s->lock_unvisited = 1;
    int count = 0;
    for (astg_signal_t* s = graph->first_signal; s; s = s->next) {
        if (!s->lock_unvisited)
            continue;
        array_t* component = array_make(astg_signal_t*, 0);
        astg_lg_comp(s, component);
        if (callback)
            callback(component, count, data);
        array_free(component);
        count++;
    }
    return count;
}

int save_lock_classes(array_t* component, int, void* classes) {
    ((std::vector<lock_class>*)classes)->push_back({array_dup(component), 0});
    return 0;
}

int cmp_lc(const void* a, const void* b) {
    const lock_class* x = *(lock_class* const*)a;
    const lock_class* y = *(lock_class* const*)b;
    return y->diff - x->diff;
}

void astg_lock_graph_shortest_path(astg_graph_t* graph, astg_signal_t* source) {
    for (astg_signal_t* s = graph->first_signal; s; s = s->next) {
        s->lock_unvisited = 1;
        s->lock_queue_item = nullptr;
        s->lock_next = nullptr;
    }
    source->lock_unvisited = 0;
    source->lock_distance = 0;

    /* a queue kept in distance order */
    lsList_t* queue = lsCreate();
    lsNewEnd(queue, (lsGeneric)source, &source->lock_queue_item);
    lsGeneric item;
    while (lsDelBegin(queue, &item) == LS_OK) {
        astg_signal_t* u = (astg_signal_t*)item;
        u->lock_queue_item = nullptr;
        for (int i = lock_count(u) - 1; i >= 0; i--) {
            astg_signal_t* v = array_item(astg_signal_t*, u->lock_list, i);
            int d = u->lock_distance + 1;
            bool unvisited = v->lock_unvisited != 0;
            if (unvisited)
                v->lock_unvisited = 0;
            if (!unvisited && d >= v->lock_distance)
                continue;
            if (v->lock_queue_item)
                lsRemoveItem(v->lock_queue_item, &item);
            v->lock_next = u;
            v->lock_distance = d;

            /* before the first queued signal not nearer than d */
            lsGen_t* walk = lsStart(queue);
            lsHandle_t* handle;
            while (lsNext(walk, &item, &handle) == LS_OK) {
                if (((astg_signal_t*)item)->lock_distance >= d) {
                    lsPrev(walk, &item, &handle);
                    break;
                }
            }
            lsInBefore(walk, (lsGeneric)v, &v->lock_queue_item);
            lsFinish(walk);
        }
    }
    lsDestroy(queue, nullptr);
}

int can_lock_trans(astg_vertex_t* t1, astg_vertex_t* t2) {
    auto trig = [](astg_vertex_t* t) { return t ? astg_noninput_trigger(t) : nullptr; };
    astg_vertex_t* o1 = t1->opposite;
    astg_vertex_t* o2 = t2->opposite;
    int result = !(astg_is_rel(trig(t2), t1) || astg_is_rel(trig(o1), t2) ||
                   astg_is_rel(trig(o2), o1) || astg_is_rel(trig(t1), o2));
    if (astg_debug_flag > 2)
        printf("can_lock %s %s = %d\n", astg_trans_name(t1), astg_trans_name(t2), result);
    return result;
}

int astg_state_coding(astg_graph_t* graph, int lock) {
    if (!astg_is_marked_graph(graph)) {
        printf("Sorry, lock graphs only work for marked graph STGs.\n");
        return 1;
    }
    if (astg_set_opp(graph, 0) != 0)
        return 1;
    if (!unique_transitions(graph))
        return 1;

    /* build, and join two classes, until one class is left or none can be
       joined */
    std::vector<lock_class> classes;
    int result = 1;
    while (true) {
        free_classes(classes);
        build_lock_lists(graph);
        int count = astg_lock_graph_components(graph, save_lock_classes, &classes);
        if (astg_debug_flag > 0)
            printf("lock graph has %d componen%s\n", count, count == 1 ? "t" : "ts");
        if (count < 2 || !lock)
            break;
        if (!lock_two_classes(graph, classes)) {
            add_lock_signal(graph);
            result = 0;
            break;
        }
    }
    free_classes(classes);
    print_lock_lists(graph);
    return result;
}
