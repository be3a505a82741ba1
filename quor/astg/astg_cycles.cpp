// Simple cycles of a graph reported to a callback, the cycle test and the
// reachability marks. The walks keep their own stacks and visit in the
// order of a recursive depth-first search.
#include <cstdio>
#include <vector>

#include "astg/astg_internal.h"

namespace {

// The cycle closing at `start`: its vertices marked while the callback
// sees it.
int report_cycle(astg_graph_t* graph, astg_vertex_t* start) {
    graph->path_start = start;
    astg_generator gen;
    astg_vertex_t* v;
    astg_foreach_path_vertex(graph, gen, v) astg_set_mark(v, ASTG_ON_CYCLE, true);
    int result = graph->cycle_fn(graph, graph->cycle_data);
    astg_foreach_path_vertex(graph, gen, v) astg_set_mark(v, ASTG_ON_CYCLE, false);
    return result;
}

// The sum of the callback's results over the cycles met from `start`: a
// vertex on the path closes a cycle when it may still start one; a vertex
// of the subset goes on the path, its arcs are followed in list order, and
// it leaves the path unable to start a cycle.
int visit(astg_graph_t* graph, astg_vertex_t* start) {
    struct frame {
        astg_vertex_t* vertex;
        astg_edge_t* next;
        int sum;
    };
    std::vector<frame> stack;
    const int entered = -1;
    auto step = [&](astg_vertex_t* v) {
        if (astg_has_mark(v, ASTG_ON_PATH))
            return astg_has_mark(v, ASTG_UNVISITED) ? report_cycle(graph, v) : 0;
        if (!astg_has_mark(v, ASTG_SUBSET))
            return 0;
        astg_set_mark(v, ASTG_ON_PATH, true);
        stack.push_back({v, v->out_arcs, 0});
        return entered;
    };
    int result = step(start);
    if (result != entered)
        return result;
    while (true) {
        frame& top = stack.back();
        if (top.next) {
            astg_edge_t* arc = top.next;
            top.next = arc->next_out;
            top.vertex->path_arc = arc;
            int value = step(arc->head);
            if (value != entered)
                stack.back().sum += value;
            continue;
        }
        astg_set_mark(top.vertex, ASTG_ON_PATH, false);
        astg_set_mark(top.vertex, ASTG_UNVISITED, false);
        int sum = top.sum;
        stack.pop_back();
        if (stack.empty())
            return sum;
        stack.back().sum += sum;
    }
}

} // namespace

int astg_simple_cycles(astg_graph_t* graph, astg_vertex_t* start, astg_cycle_fn callback,
                       void* data, int subset) {
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next) {
        v->number = 0;
        astg_set_mark(v, ASTG_ON_PATH | ASTG_ON_CYCLE, false);
        if (!subset)
            astg_set_mark(v, ASTG_SUBSET, true);
        astg_set_mark(v, ASTG_UNVISITED, start ? v == start : astg_has_mark(v, ASTG_SUBSET));
    }
    graph->cycle_fn = callback;
    graph->cycle_data = data;
    if (start)
        return visit(graph, start);
    int sum = 0;
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        if (astg_has_mark(v, ASTG_UNVISITED))
            sum += visit(graph, v);
    return sum;
}

void astg_print_path(astg_graph_t* graph, FILE* file) {
    fprintf(file, "Path:");
    astg_generator gen;
    astg_vertex_t* v;
    astg_foreach_path_vertex(graph, gen, v) fprintf(file, " %s", astg_v_name(v));
    fprintf(file, "\n");
}

int astg_has_cycles(astg_graph_t* graph) {
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next) {
        astg_set_mark(v, ASTG_ON_PATH, false);
        astg_set_mark(v, ASTG_UNVISITED, true);
    }
    struct frame {
        astg_vertex_t* vertex;
        astg_edge_t* next;
    };
    std::vector<frame> stack;
    for (astg_vertex_t* root = graph->first_vertex; root; root = root->next) {
        if (!astg_has_mark(root, ASTG_UNVISITED))
            continue;
        astg_set_mark(root, ASTG_ON_PATH, true);
        stack.push_back({root, root->out_arcs});
        while (!stack.empty()) {
            frame& top = stack.back();
            if (!top.next) {
                astg_set_mark(top.vertex, ASTG_ON_PATH | ASTG_UNVISITED, false);
                stack.pop_back();
                continue;
            }
            astg_vertex_t* head = top.next->head;
            top.next = top.next->next_out;
            if (astg_has_mark(head, ASTG_ON_PATH)) {
                /* a cycle: the path unwinds */
                for (frame& f : stack)
                    astg_set_mark(f.vertex, ASTG_ON_PATH, false);
                return 1;
            }
            if (astg_has_mark(head, ASTG_UNVISITED)) {
                astg_set_mark(head, ASTG_ON_PATH, true);
                stack.push_back({head, head->out_arcs});
            }
        }
    }
    return 0;
}

int astg_choose_path(astg_graph_t* graph, astg_vertex_t* vertex, int value) {
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        astg_set_mark(v, ASTG_UNVISITED, true);
    std::vector<astg_vertex_t*> stack{vertex};
    astg_set_mark(vertex, ASTG_UNVISITED, false);
    while (!stack.empty()) {
        astg_vertex_t* v = stack.back();
        stack.pop_back();
        for (astg_edge_t* out = v->out_arcs; out; out = out->next_out)
            if (astg_has_mark(out->head, ASTG_UNVISITED)) {
                astg_set_mark(out->head, ASTG_UNVISITED, false);
                stack.push_back(out->head);
            }
    }
    return 0;
}
