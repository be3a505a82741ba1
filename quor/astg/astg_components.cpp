// Connected components, the depth-first finishing order and strongly
// connected components of a graph's places and transitions. The walks keep
// their own stacks and visit in the order of a recursive depth-first search.
#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

#include "astg/astg_internal.h"

namespace {

// Numbers the component of `start` when nobody asks for its vertices: the
// set reached through unvisited vertices does not depend on the order of
// the walk, so a plain stack of vertices does.
void number_only(astg_vertex_t* start, int number, std::vector<astg_vertex_t*>& stack) {
    auto enter = [&](astg_vertex_t* v) {
        v->number = number;
        astg_set_mark(v, ASTG_UNVISITED, false);
        stack.push_back(v);
    };
    enter(start);
    while (!stack.empty()) {
        astg_vertex_t* v = stack.back();
        stack.pop_back();
        for (astg_edge_t* in = v->in_arcs; in; in = in->next_in)
            if (astg_has_mark(in->tail, ASTG_UNVISITED))
                enter(in->tail);
        for (astg_edge_t* out = v->out_arcs; out; out = out->next_out)
            if (astg_has_mark(out->head, ASTG_UNVISITED))
                enter(out->head);
    }
}

// Collects the component of `start` into `component`, numbering it: each
// vertex still unvisited is entered, then the tails of its incoming arcs
// and (unless `backwards`) the heads of its outgoing arcs are visited in
// list order.
void collect(astg_vertex_t* start, int number, array_t* component, bool backwards) {
    struct frame {
        astg_vertex_t* vertex;
        astg_edge_t* next;
        bool incoming;
    };
    std::vector<frame> stack;
    auto enter = [&](astg_vertex_t* v) {
        v->number = number;
        astg_set_mark(v, ASTG_UNVISITED, false);
        array_store_last(astg_vertex_t*, component, v);
        stack.push_back({v, v->in_arcs, true});
    };
    enter(start);
    while (!stack.empty()) {
        frame& top = stack.back();
        if (top.incoming && top.next) {
            astg_vertex_t* tail = top.next->tail;
            top.next = top.next->next_in;
            if (astg_has_mark(tail, ASTG_UNVISITED))
                enter(tail);
        } else if (top.incoming && !backwards) {
            top.incoming = false;
            top.next = top.vertex->out_arcs;
        } else if (!top.incoming && top.next) {
            astg_vertex_t* head = top.next->head;
            top.next = top.next->next_out;
            if (astg_has_mark(head, ASTG_UNVISITED))
                enter(head);
        } else {
            stack.pop_back();
        }
    }
}

// The frames of the finishing-order walk: a vertex and its next arc.
struct finish_frame {
    astg_vertex_t* vertex;
    astg_edge_t* next;
};

// Finishing numbers from `counter` on for the vertices reached forwards
// from `start` through unvisited vertices.
void finish_from(astg_vertex_t* start, int* counter, std::vector<finish_frame>& stack) {
    astg_set_mark(start, ASTG_UNVISITED, false);
    stack.push_back({start, start->out_arcs});
    while (!stack.empty()) {
        finish_frame& top = stack.back();
        if (top.next) {
            astg_vertex_t* head = top.next->head;
            top.next = top.next->next_out;
            if (astg_has_mark(head, ASTG_UNVISITED)) {
                astg_set_mark(head, ASTG_UNVISITED, false);
                stack.push_back({head, head->out_arcs});
            }
        } else {
            top.vertex->number = (*counter)++;
            stack.pop_back();
        }
    }
}

// The marks and numbers every finishing-order walk starts from: numbers 0,
// the subset (all vertices unless `subset`) unvisited.
void reset_for_finishing(astg_graph_t* graph, int subset) {
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next) {
        v->number = 0;
        if (!subset)
            astg_set_mark(v, ASTG_SUBSET, true);
        astg_set_mark(v, ASTG_UNVISITED, astg_has_mark(v, ASTG_SUBSET));
    }
}

// Numbers the strong components of the subset without collecting them, in
// one forward walk that follows the finishing-order walk arc for arc and
// keeps low links. A component is complete when its first vertex finishes,
// so the components come out in increasing finishing number of their first
// vertex: exactly the reverse of the order in which the backward walks over
// the finishing order find them.
//
// The walk keeps little besides the vertices: a vertex on the path holds
// the arc it follows next in `path_arc` (null once it is finished) and its
// low link in `number` (its discovery number until a lower one is found).
// The path and the finished vertices whose component is not out yet share
// one array of n_vertex entries from its two ends, as no vertex is in both;
// a path entry's lowest bit records that its low link was lowered. Once its
// component is out, the k-th, a vertex holds -(k + 1), and a last pass turns
// that into count - 1 - k. Vertices outside the subset keep the number 0
// and are never followed.
int number_strong_only(astg_graph_t* graph, int subset) {
    reset_for_finishing(graph, subset);
    std::unique_ptr<uintptr_t[]> space(new uintptr_t[graph->n_vertex]);
    uintptr_t* path = space.get();                      // grows upwards
    uintptr_t* waiting = space.get() + graph->n_vertex; // grows downwards
    size_t on_path = 0;
    int discovered = 0, out = 0;
    const uintptr_t lowered = 1;
    auto vertex_of = [](uintptr_t entry) { return (astg_vertex_t*)(entry & ~(uintptr_t)1); };
    auto open = [](astg_vertex_t* w) { return astg_has_mark(w, ASTG_SUBSET) && w->number >= 0; };

    /* lowers the low link of the vertex on top of the path */
    auto lower_top = [&](int low) {
        uintptr_t& top = path[on_path - 1];
        if (low < vertex_of(top)->number) {
            vertex_of(top)->number = low;
            top |= lowered;
        }
    };
    auto discover = [&](astg_vertex_t* v) {
        astg_set_mark(v, ASTG_UNVISITED, false);
        v->number = discovered++;
        v->path_arc = v->out_arcs;
        path[on_path++] = (uintptr_t)v;
    };
    /* v leaves the path: its component is out when it is the first vertex */
    auto finish = [&](uintptr_t entry) {
        astg_vertex_t* v = vertex_of(entry);
        if (entry & lowered) {
            *--waiting = (uintptr_t)v;
            return;
        }
        out++;
        while (waiting < space.get() + graph->n_vertex &&
               ((astg_vertex_t*)*waiting)->number >= v->number)
            ((astg_vertex_t*)*waiting++)->number = -out;
        v->number = -out;
    };

    for (astg_vertex_t* start = graph->first_vertex; start; start = start->next) {
        if (!astg_has_mark(start, ASTG_UNVISITED))
            continue;
        discover(start);
        while (on_path) {
            astg_vertex_t* v = vertex_of(path[on_path - 1]);
            if (astg_edge_t* arc = v->path_arc) {
                /* follow the next arc */
                v->path_arc = arc->next_out;
                astg_vertex_t* head = arc->head;
                if (astg_has_mark(head, ASTG_UNVISITED))
                    discover(head);
                else if (open(head))
                    lower_top(head->number);
                continue;
            }
            /* v is finished; its parent learns its low link */
            finish(path[--on_path]);
            if (on_path && v->number >= 0)
                lower_top(v->number);
        }
    }

    /* the components in the order the backward walks number them */
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        if (astg_has_mark(v, ASTG_SUBSET))
            v->number += out;
    return out;
}

} // namespace

int astg_connected_comp(astg_graph_t* graph, astg_comp_fn callback, void* data, int subset) {
    if (!subset)
        for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
            astg_set_mark(v, ASTG_UNVISITED, true);
    int count = 0;
    std::vector<astg_vertex_t*> stack;
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next) {
        if (!astg_has_mark(v, ASTG_UNVISITED))
            continue;
        if (callback) {
            array_t* component = array_make(astg_vertex_t*, 0);
            collect(v, count, component, false);
            callback(component, count, data);
            array_free(component);
        } else {
            number_only(v, count, stack);
        }
        count++;
    }
    return count;
}

array_t* astg_top_sort(astg_graph_t* graph, int subset) {
    reset_for_finishing(graph, subset);
    int counter = 0;
    std::vector<finish_frame> stack;
    stack.reserve(graph->n_vertex); // a long path holds every vertex at once
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        if (astg_has_mark(v, ASTG_UNVISITED))
            finish_from(v, &counter, stack);

    /* the subset again unvisited, each vertex at its finishing number */
    array_t* order = array_make(astg_vertex_t*, graph->n_vertex);
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next) {
        astg_set_mark(v, ASTG_UNVISITED, astg_has_mark(v, ASTG_SUBSET));
        if (astg_has_mark(v, ASTG_SUBSET))
            array_store(astg_vertex_t*, order, v->number, v);
    }
    return order;
}

int astg_strong_comp(astg_graph_t* graph, astg_comp_fn callback, void* data, int subset) {
    if (!callback)
        return number_strong_only(graph, subset);
    array_t* order = astg_top_sort(graph, subset);
    int count = 0;
    for (int i = array_length(order) - 1; i >= 0; i--) {
        astg_vertex_t* v = array_item(astg_vertex_t*, order, i);
        if (!v || !astg_has_mark(v, ASTG_UNVISITED))
            continue;
        array_t* component = array_make(astg_vertex_t*, 0);
        collect(v, count, component, true);
        callback(component, count, data);
        array_free(component);
        count++;
    }
    array_free(order);
    return count;
}

int astg_strong_and_connected(astg_graph_t* graph, int* connected) {
    int strong = number_strong_only(graph, 0);
    *connected = strong;
    if (strong <= 1)
        return strong;

    /* the connected components join strong ones linked by an arc */
    std::vector<int> parent(strong);
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int c) {
        while (parent[c] != c)
            c = parent[c] = parent[parent[c]];
        return c;
    };
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        for (astg_edge_t* out = v->out_arcs; out; out = out->next_out) {
            int a = root(v->number), b = root(out->head->number);
            if (a != b) {
                parent[a] = b;
                (*connected)--;
            }
        }
    return strong;
}
