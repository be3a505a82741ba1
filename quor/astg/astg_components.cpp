// Connected components, the depth-first finishing order and strongly
// connected components of a graph's places and transitions. The walks keep
// their own stacks and visit in the order of a recursive depth-first search.
#include <vector>

#include "astg/astg_internal.h"

namespace {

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

// Finishing numbers from `counter` on for the vertices reached forwards
// from `start` through unvisited vertices.
void finish_from(astg_vertex_t* start, int* counter) {
    struct frame {
        astg_vertex_t* vertex;
        astg_edge_t* next;
    };
    std::vector<frame> stack;
    astg_set_mark(start, ASTG_UNVISITED, false);
    stack.push_back({start, start->out_arcs});
    while (!stack.empty()) {
        frame& top = stack.back();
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

} // namespace

int astg_connected_comp(astg_graph_t* graph, astg_comp_fn callback, void* data, int subset) {
    if (!subset)
        for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
            astg_set_mark(v, ASTG_UNVISITED, true);
    int count = 0;
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next) {
        if (!astg_has_mark(v, ASTG_UNVISITED))
            continue;
        array_t* component = array_make(astg_vertex_t*, 0);
        collect(v, count, component, false);
        if (callback)
            callback(component, count, data);
        array_free(component);
        count++;
    }
    return count;
}

array_t* astg_top_sort(astg_graph_t* graph, int subset) {
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next) {
        v->number = 0;
        if (!subset)
            astg_set_mark(v, ASTG_SUBSET, true);
        astg_set_mark(v, ASTG_UNVISITED, astg_has_mark(v, ASTG_SUBSET));
    }
    int counter = 0;
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        if (astg_has_mark(v, ASTG_UNVISITED))
            finish_from(v, &counter);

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
    array_t* order = astg_top_sort(graph, subset);
    int count = 0;
    for (int i = array_length(order) - 1; i >= 0; i--) {
        astg_vertex_t* v = array_item(astg_vertex_t*, order, i);
        if (!v || !astg_has_mark(v, ASTG_UNVISITED))
            continue;
        array_t* component = array_make(astg_vertex_t*, 0);
        collect(v, count, component, true);
        if (callback)
            callback(component, count, data);
        array_free(component);
        count++;
    }
    array_free(order);
    return count;
}
