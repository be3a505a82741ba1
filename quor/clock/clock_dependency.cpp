// Dependency classes of clock edges: edges that occur together. Within one
// setting every edge of a class lists every other edge of it.
#include <cmath>

#include "clock/clock_internal.h"
#include "list/list.h"
#include "network/network.h"

namespace {

// The list of an edge reference in the current setting of its network.
lsList_t* list_of(clock_edge_t* edge) {
    return clock_dependency_list(edge->clock, edge->transition, clock_setting_of(edge->clock));
}

// The item of `edge` in `list`, or null.
lsHandle_t* find_edge(lsList_t* list, clock_edge_t* edge) {
    for (lsHandle_t* item = list->first; item; item = item->next)
        if (item->data == (lsGeneric)edge)
            return item;
    return nullptr;
}

// Makes the two edges list each other unless they do already.
void link(clock_edge_t* a, clock_edge_t* b) {
    if (find_edge(list_of(a), b))
        return;
    lsNewEnd(list_of(a), (lsGeneric)b, nullptr);
    lsNewEnd(list_of(b), (lsGeneric)a, nullptr);
}

} // namespace

int clock_add_dependency(clock_rec_t* clock1, int edge1, clock_rec_t* clock2, int edge2) {
    /* edges of different networks, an edge and itself, unequal positions */
    if (clock1->network != clock2->network)
        return 0;
    if (clock1 == clock2 && edge1 == edge2)
        return 1;
    clock_setting_of(clock1); /* stops for edges outside any network */
    if (std::fabs(clock_get_parameter(clock1, edge1, CLOCK_NOMINAL) -
                  clock_get_parameter(clock2, edge2, CLOCK_NOMINAL)) > 1e-12)
        return 0;
    clock_edge_t* e1 = &clock1->edges[edge1];
    clock_edge_t* e2 = &clock2->edges[edge2];
    if (find_edge(list_of(e1), e2))
        return 1;

    /* the pair, then each side joins the other's class */
    lsNewEnd(list_of(e1), (lsGeneric)e2, nullptr);
    lsNewEnd(list_of(e2), (lsGeneric)e1, nullptr);
    for (lsHandle_t* x = list_of(e1)->first; x; x = x->next)
        if (x->data != (lsGeneric)e2)
            link((clock_edge_t*)x->data, e2);
    for (lsHandle_t* y = list_of(e2)->first; y; y = y->next)
        if (y->data != (lsGeneric)e1)
            link((clock_edge_t*)y->data, e1);

    /* the two former classes join each other */
    for (lsHandle_t* y = list_of(e2)->first; y; y = y->next) {
        if (y->data == (lsGeneric)e1)
            continue;
        for (lsHandle_t* x = list_of(e1)->first; x; x = x->next)
            if (x->data != (lsGeneric)e2 && x->data != y->data)
                link((clock_edge_t*)x->data, (clock_edge_t*)y->data);
    }
    return 1;
}

void clock_remove_dependency(clock_rec_t* clock1, int edge1, clock_rec_t* clock2, int edge2) {
    if (clock1 == clock2 && edge1 == edge2)
        return;
    clock_edge_t* e1 = &clock1->edges[edge1];
    clock_edge_t* e2 = &clock2->edges[edge2];
    lsHandle_t* in1 = find_edge(list_of(e1), e2);
    lsHandle_t* in2 = find_edge(list_of(e2), e1);
    if ((in1 == nullptr) != (in2 == nullptr))
        clock_fail(__LINE__, "SERIOUS ERROR: asymmetric dependency lists\n");
    lsGeneric data;
    if (in1) {
        lsRemoveItem(in1, &data);
        lsRemoveItem(in2, &data);
    }
}

lsGen_t* clock_gen_dependency(clock_rec_t* clock, int edge) {
    return lsStart(clock_dependency_list(clock, edge, clock_setting_of(clock)));
}

int clock_num_dependent_edges(clock_rec_t* clock, int edge) {
    if (!clock->network)
        return 0;
    return lsLength(clock_dependency_list(clock, edge, clock_setting_of(clock)));
}
