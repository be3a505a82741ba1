// State-machine and marked-graph components by allocation: for each choice
// of one input place per join transition (SM) or one output transition per
// choice place (MG) the unchosen vertices are deleted with what depends on
// them, and the connected pieces left are components, cached in the graph.
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "astg/astg_internal.h"
#include "util/util.h"

namespace {

int n_tried = 0; // candidate components examined since the last computation

bool deleted(astg_vertex_t* v) { return (v->mark_flags & ASTG_DELETED) != 0; }
void mark_deleted(astg_vertex_t* v) { v->mark_flags |= ASTG_DELETED; }
bool allocated(astg_vertex_t* v) { return (v->walk_flags & ASTG_SCRATCH) == 0; }

// The two families differ only in the direction of the arcs they follow.
struct direction {
    const char* word; // "SM" or "MG"
    bool backwards;   // SM: choices are joins, deletions run against the arcs
    astg_edge_t* first(astg_vertex_t* v) const { return backwards ? v->in_arcs : v->out_arcs; }
    astg_edge_t* next(astg_edge_t* e) const { return backwards ? e->next_in : e->next_out; }
    astg_vertex_t* far(astg_edge_t* e) const { return backwards ? e->tail : e->head; }
    // The arcs on the other side of a vertex.
    astg_edge_t* first_back(astg_vertex_t* v) const { return backwards ? v->out_arcs : v->in_arcs; }
    astg_edge_t* next_back(astg_edge_t* e) const { return backwards ? e->next_out : e->next_in; }
    astg_vertex_t* far_back(astg_edge_t* e) const { return backwards ? e->head : e->tail; }
};

const direction sm_direction{"SM", true};
const direction mg_direction{"MG", false};

// The deletion cascade from a vertex `start` (a place for SM, a transition
// for MG): it is deleted; each neighbour across whose every arc on the
// other side leads to deleted vertices passes its own neighbours on, and
// is deleted after them. The order and the deleted set are those of the
// recursive form, without its depth.
void delete_cascade(const direction& d, astg_vertex_t* start) {
    struct frame {
        astg_vertex_t* vertex;
        astg_edge_t* next;
        bool middle; // a vertex deleted when its frame ends
    };
    std::vector<frame> stack;
    auto enter = [&](astg_vertex_t* v) {
        if (!v || deleted(v))
            return;
        mark_deleted(v);
        stack.push_back({v, d.first(v), false});
    };
    auto left_alone = [&](astg_vertex_t* m) {
        for (astg_edge_t* e = d.first_back(m); e; e = d.next_back(e))
            if (!deleted(d.far_back(e)))
                return false;
        return true;
    };
    enter(start);
    while (!stack.empty()) {
        frame& top = stack.back();
        if (!top.next) {
            if (top.middle)
                mark_deleted(top.vertex);
            stack.pop_back();
            continue;
        }
        astg_vertex_t* neighbour = d.far(top.next);
        top.next = d.next(top.next);
        if (top.middle)
            enter(neighbour);
        else if (!deleted(neighbour) && left_alone(neighbour))
            stack.push_back({neighbour, d.first(neighbour), true});
    }
}

// A join transition (SM) or a choice place (MG).
bool is_choice(const direction& d, astg_vertex_t* v) {
    if (v->kind != (d.backwards ? ASTG_TRANS : ASTG_PLACE))
        return false;
    return (d.backwards ? astg_in_degree(v) : astg_out_degree(v)) > 1;
}

// A copy of the component in the order of cmp_vertex (decreasing `work`,
// equal ones in their order), sorted on the `work` values read once.
array_t* sorted_by_work(array_t* component) {
    int n = array_length(component);
    std::vector<std::pair<int, astg_vertex_t*>> keyed(n);
    for (int i = 0; i < n; i++) {
        astg_vertex_t* v = array_item(astg_vertex_t*, component, i);
        keyed[i] = {v->work, v};
    }
    auto before = [](const auto& a, const auto& b) { return a.first > b.first; };
    if (!std::is_sorted(keyed.begin(), keyed.end(), before))
        std::stable_sort(keyed.begin(), keyed.end(), before);
    array_t* copy = array_make(astg_vertex_t*, n);
    for (const auto& [work, v] : keyed)
        array_store_last(astg_vertex_t*, copy, v);
    return copy;
}

// The connected pieces of the vertices left, numbered as the component
// search numbers them, to add_component in their order. add_component sorts
// a piece by decreasing `work` (the list position), so the order inside a
// piece does not matter: each is handed over in reverse list order, already
// sorted, instead of being collected along the walk.
void add_pieces(astg_graph_t* graph, array_t* family) {
    int count = astg_connected_comp(graph, nullptr, nullptr, 1);
    std::vector<int> sizes(count, 0);
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        if (!deleted(v))
            sizes[v->number]++;
    std::vector<array_t*> pieces(count);
    for (int i = 0; i < count; i++)
        pieces[i] = array_make(astg_vertex_t*, sizes[i]);
    for (astg_vertex_t* v = graph->last_vertex; v; v = v->prev)
        if (!deleted(v))
            array_store_last(astg_vertex_t*, pieces[v->number], v);
    for (int i = 0; i < count; i++) {
        add_component(pieces[i], i, family);
        array_free(pieces[i]);
    }
}

// One complete allocation: the reduced net's connected pieces join the
// family.
void add_allocation(astg_graph_t* graph, const direction& d, array_t* family) {
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        v->mark_flags &= ~ASTG_DELETED;
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next) {
        if (deleted(v))
            continue;
        for (astg_edge_t* e = d.first(v); e; e = d.next(e))
            if (!deleted(d.far(e)) && !allocated(d.far(e)))
                delete_cascade(d, d.far(e));
    }
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next) {
        if (deleted(v))
            v->walk_flags &= ~ASTG_UNVISITED;
        else
            v->walk_flags |= ASTG_UNVISITED;
    }
    add_pieces(graph, family);
}

// Every allocation of the first `count` choices, in order.
void gen_allocation(astg_graph_t* graph, const direction& d, array_t* family, array_t* choices,
                    int count) {
    if (count == 0) {
        add_allocation(graph, d, family);
        return;
    }
    astg_vertex_t* choice = array_item(astg_vertex_t*, choices, count - 1);
    for (astg_edge_t* e = d.first(choice); e; e = d.next(e)) {
        astg_vertex_t* chosen = d.far(e);
        chosen->walk_flags &= ~ASTG_SCRATCH;
        gen_allocation(graph, d, family, choices, count - 1);
        chosen->walk_flags |= ASTG_SCRATCH;
    }
}

int get_components(astg_graph_t* graph, const direction& d, array_t** cache, int* cache_count,
                   int warn) {
    int kind = d.backwards ? 2 : 1;
    if (graph->change_count == *cache_count)
        return check_reductions(graph, kind, warn);

    /* vertices numbered, nothing deleted or left out yet */
    n_tried = 0;
    int number = 0;
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next) {
        v->work = number++;
        v->walk_flags &= ~ASTG_SCRATCH;
        v->mark_flags &= ~ASTG_DELETED;
    }
    if (astg_debug_flag > 2)
        printf("generating %s components\n", d.word);

    /* the choices: joins for SM, choice places for MG; their unallocated
       alternatives are marked */
    array_t* choices = array_make(astg_vertex_t*, 0);
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next) {
        if (!is_choice(d, v))
            continue;
        array_store_last(astg_vertex_t*, choices, v);
        for (astg_edge_t* e = d.first(v); e; e = d.next(e))
            d.far(e)->walk_flags |= ASTG_SCRATCH;
    }
    long long bound = astg_allocation_bound(graph, d.backwards);
    if (astg_debug_flag > 0)
        printf("bound of %lld components\n", bound);

    array_t* family = array_make(array_t*, 0);
    gen_allocation(graph, d, family, choices, array_length(choices));
    astg_free_components(*cache);
    *cache = family;
    array_free(choices);
    if (astg_debug_flag > 1)
        printf("%d %s components (%lld maximum) in %s\n", array_length(family), d.word, bound,
               graph->name);
    *cache_count = graph->change_count;
    return check_reductions(graph, kind, warn);
}

} // namespace

long long astg_allocation_bound(astg_graph_t* graph, int sm) {
    const direction& d = sm ? sm_direction : mg_direction;
    const long long limit = 1LL << 62;
    long long bound = 1;
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next) {
        if (!is_choice(d, v))
            continue;
        long long degree = sm ? astg_in_degree(v) : astg_out_degree(v);
        bound = bound > limit / degree ? limit : bound * degree;
    }
    return bound;
}

int get_sm_comp(astg_graph_t* graph, int warn) {
    return get_components(graph, sm_direction, &graph->sm_components, &graph->sm_change_count,
                          warn);
}

int get_mg_comp(astg_graph_t* graph, int warn) {
    return get_components(graph, mg_direction, &graph->mg_components, &graph->mg_change_count,
                          warn);
}

int cmp_vertex(const void* a, const void* b) {
    return (*(astg_vertex_t* const*)b)->work - (*(astg_vertex_t* const*)a)->work;
}

int add_component(array_t* component, int number, void* data) {
    array_t* family = (array_t*)data;
    array_t* copy = sorted_by_work(component);
    if (++n_tried % 25000 == 0 && astg_debug_flag > 0)
        printf("checking component %d/%d\n", n_tried, array_length(family));

    /* an equal component found earlier */
    for (int i = array_length(family) - 1; i >= 0; i--) {
        array_t* other = array_item(array_t*, family, i);
        if (array_length(other) != array_length(copy))
            continue;
        int same = 1;
        for (int j = 0; j < array_length(copy) && same; j++)
            same = array_item(astg_vertex_t*, other, j) == array_item(astg_vertex_t*, copy, j);
        if (same) {
            array_free(copy);
            return 0;
        }
    }
    if (astg_debug_flag > 2)
        astg_print_component(array_length(family), copy, stdout);
    array_store_last(array_t*, family, copy);
    return 0;
}

int check_reductions(astg_graph_t* graph, int kind, int warn) {
    array_t* family = kind == 2 ? graph->sm_components : graph->mg_components;
    int result = 0, n_broken = 0;
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        v->mark_flags &= ~ASTG_COVERED;

    /* every component must be strongly connected */
    for (int i = 1; family && i <= array_length(family); i++) {
        array_t* component = array_item(array_t*, family, i - 1);
        for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
            v->walk_flags &= ~ASTG_SUBSET;
        for (int j = 0; j < array_length(component); j++) {
            astg_vertex_t* v = array_item(astg_vertex_t*, component, j);
            v->walk_flags |= ASTG_SUBSET;
            v->mark_flags |= ASTG_COVERED;
        }
        if (astg_debug_flag > 3)
            astg_print_component(i - 1, component, stdout);
        if (astg_strong_comp(graph, nullptr, nullptr, 1) != 1) {
            if (warn && n_broken == 0)
                printf("warning: %s component(s)", kind == 2 ? "state machine" : "marked graph");
            if (warn)
                printf(" %d", i);
            n_broken++;
            result = 10;
        }
    }
    if (n_broken > 0 && warn)
        printf(" %s not strongly connected.\n", n_broken == 1 ? "is" : "are");

    /* every vertex must be covered */
    astg_sel_new(graph, "uncovered vertices", 0);
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next) {
        if (v->mark_flags & ASTG_COVERED)
            continue;
        astg_sel_vertex(v, 1);
        if (astg_debug_flag > 0)
            printf("warning: %s not covered by reductions\n", astg_v_name(v));
        result = 10;
    }
    return result;
}

void astg_print_component(int number, array_t* component, FILE* file) {
    fprintf(file, "   %d)", number);
    for (int i = 0; i < array_length(component); i++)
        fprintf(file, " %s", astg_v_name(array_item(astg_vertex_t*, component, i)));
    fprintf(file, "\n");
}

void free_components(array_t* components) { astg_free_components(components); }
