// Connected components, the depth-first finishing order and strongly
// connected components of a graph's places and transitions. The walks keep
// their own stacks and visit in the order of a recursive depth-first search.
#include <vector>

#include "astg/astg_internal.h"

namespace {

// Numbers the component of `start` when nobody asks for its vertices: the
// set reached through unvisited vertices does not depend on the order of
// the walk, so a plain stack of vertices does.
void number_only(astg_vertex_t* start, int number, bool backwards,
                 std::vector<astg_vertex_t*>& stack) {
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
        if (!backwards)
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
            number_only(v, count, false, stack);
        }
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
    array_t* order = astg_top_sort(graph, subset);
    int count = 0;
    std::vector<astg_vertex_t*> stack;
    for (int i = array_length(order) - 1; i >= 0; i--) {
        astg_vertex_t* v = array_item(astg_vertex_t*, order, i);
        if (!v || !astg_has_mark(v, ASTG_UNVISITED))
            continue;
        if (callback) {
            array_t* component = array_make(astg_vertex_t*, 0);
            collect(v, count, component, true);
            callback(component, count, data);
            array_free(component);
        } else {
            number_only(v, count, true, stack);
        }
        count++;
    }
    array_free(order);
    return count;
}
