// Analyses over the simple cycles: redundant places (an ordering another
// path already imposes), and the selection of all, one or the longest of
// the cycles.
#include <cstdio>

#include "astg/astg_internal.h"

namespace {

// One candidate place p with the transition before it, t1, and the one after it, t2, handed
// through the walk's void pointer to check_redundant.
struct redundancy_probe {
    astg_vertex_t* t1;
    astg_vertex_t* t2;
    astg_vertex_t* p;
};

struct cycle_choice {
    int mode;  // 0 select by index, else find the longest
    int index; // the cycle wanted, 0 for all
    // Counts the cycles reported in this walk, so the first cycle has index 1.
    int seen;
    // Null until a longest-mode walk meets its first cycle; whoever started the walk frees it.
    array_t* path;
    float delay;
};

// Only transitions add delay. The path it follows is the walk's current one, so it must be called
// from within a cycle callback.
float cycle_delay(astg_graph_t* graph) {
    float sum = 0;
    astg_generator gen;
    astg_vertex_t* v;
    astg_foreach_path_vertex(graph, gen, v) if (v->kind == ASTG_TRANS) sum += v->delay;
    return sum;
}

void print_cycle(astg_graph_t* graph) {
    astg_generator gen;
    astg_vertex_t* v;
    astg_foreach_path_vertex(graph, gen, v) printf(" %s", astg_v_name(v));
    printf("\n");
}

} // namespace

int check_redundant(astg_graph_t* graph, void* data) {
    redundancy_probe* probe = (redundancy_probe*)data;
    // The walk sets ASTG_ON_CYCLE just while this callback runs, so the marks tell whether the
    // cycle holds both transitions but bypasses the place.
    if (!astg_has_mark(probe->t1, ASTG_ON_CYCLE) || !astg_has_mark(probe->t2, ASTG_ON_CYCLE) ||
        astg_has_mark(probe->p, ASTG_ON_CYCLE))
        return 0;
    if (astg_debug_flag > 2) {
        printf("%s:", "alt");
        print_cycle(graph);
    }
    return 1;
}

int astg_irred(astg_graph_t* graph, int delete_places) {
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        if (v->kind == ASTG_PLACE)
            astg_set_mark(v, ASTG_SUBSET, true);

    int count = 0;
    for (astg_vertex_t *p = graph->first_vertex, *next; p; p = next) {
        // Read before p may be deleted below.
        next = p->next;
        if (p->kind != ASTG_PLACE || astg_in_degree(p) != 1 || astg_out_degree(p) != 1)
            continue;
        redundancy_probe probe{p->in_arcs->tail, p->out_arcs->head, p};
        // The final 1 makes the walk keep to the ASTG_SUBSET marks, so a place already found
        // redundant can't justify dropping another, even when nothing is deleted. Of two parallel
        // places between t1 and t2, the first goes because of the second; the second then stays
        // unless a further path exists.
        if (astg_simple_cycles(graph, probe.t1, check_redundant, &probe, 1) == 0)
            continue;
        /* another path orders t1 before t2: the place goes */
        if (astg_debug_flag > 0) {
            printf("  %s -> ", astg_trans_name(probe.t1));
            printf("%s is redundant\n", astg_trans_name(probe.t2));
        }
        astg_set_mark(p, ASTG_SUBSET, false);
        count++;
        if (delete_places)
            astg_delete_place(p);
    }
    if (astg_debug_flag > 0)
        printf("%s %d redundant constraints\n", delete_places ? "Deleted" : "Found", count);
    return count;
}

int check_cycles(astg_graph_t* graph, void* data) {
    cycle_choice* choice = (cycle_choice*)data;
    choice->seen++;
    astg_generator gen;
    astg_vertex_t* v;
    if (choice->mode == 0) {
        // The walk can't be stopped early, so cycles before and after the wanted one return 0. An
        // index beyond the last cycle gives a sum of 0.
        if (choice->index > 0 && choice->seen != choice->index)
            return 0;
        astg_foreach_path_vertex(graph, gen, v) astg_sel_vertex(v, 1);
        return 1;
    }

    /* the longest so far; ties keep the first */
    float sum = cycle_delay(graph);
    // Testing path first lets a first cycle of delay 0 be kept. With delays 5, 8, 8 the second
    // replaces the first and the third is turned away.
    if (choice->path && sum <= choice->delay)
        return 1;
    if (choice->path)
        array_free(choice->path);
    choice->path = array_make(astg_vertex_t*, 0);
    // The vertices are copied because the walk overwrites its path as it goes on.
    astg_foreach_path_vertex(graph, gen, v) array_store_last(astg_vertex_t*, choice->path, v);
    choice->delay = sum;
    return 1;
}

int astg_select_cycle(astg_graph_t* graph, astg_vertex_t* trans, int index, int longest,
                      int append) {
    cycle_choice choice{longest ? 1 : 0, index, 0, nullptr, 0.0f};
    int found;
    if (longest) {
        found = astg_simple_cycles(graph, trans, check_cycles, &choice, 0);
        // Without a cycle there is no path, and no new selection is started.
        if (choice.path) {
            char message[180];
            snprintf(message, sizeof message, "longest cycle %.1f", (double)choice.delay);
            astg_sel_new(graph, message, 0);
            for (int i = 0; i < array_length(choice.path); i++)
                astg_sel_vertex(array_item(astg_vertex_t*, choice.path, i), 1);
            array_free(choice.path);
        }
    } else {
        if (!append) {
            char message[180];
            if (index == 0)
                snprintf(message, sizeof message, "simple cycles");
            else
                snprintf(message, sizeof message, "simple cycle %d", index);
            // The selection must be opened before the walk, since the callback adds vertices
            // during it.
            astg_sel_new(graph, message, 0);
        }
        found = astg_simple_cycles(graph, trans, check_cycles, &choice, 0);
    }
    if (astg_debug_flag > 0)
        printf("Selected %d %s.\n", found, found == 1 ? "cycle" : "cycles");
    return astg_sel_show(graph);
}

float astg_longest_cycle(astg_graph_t* graph) {
    cycle_choice choice{1, 0, 0, nullptr, 0.0f};
    // A null start lets cycles begin at any vertex; with no cycles the delay stays 0.
    astg_simple_cycles(graph, nullptr, check_cycles, &choice, 0);
    if (choice.path)
        array_free(choice.path);
    return choice.delay;
}

// Returning 1 per cycle makes the sum from astg_simple_cycles the number of cycles.
int astg_count_cycles(astg_graph_t*, void*) { return 1; }
