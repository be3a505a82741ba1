// Utilities of multiplexer DAGs: the marked walk, the allocators, the
// structural check and the trace printers.
#include <cstdio>

#include "pld/act_internal.h"
#include "util/util.h"

// Walks, allocates, checks and prints multiplexer DAGs. The two marking walks flip a vertex's mark
// and enter only children whose mark still differs, so they need one uniform mark over the whole
// DAG on entry and leave the opposite one behind. The structural check records visited vertices in
// a table instead and leaves the marks alone. The final check takes each internal node of a
// network through the trace, the structural check and then delete_act.
int ACT_DEBUG = 0;
int MAXOPTIMAL = 6;
// These two tell unvisited from visited vertices in walks that compare against them. Their values
// can swap between walks, which saves clearing the marks.
int MARK_VALUE = 0;
int MARK_COMPLEMENT_VALUE = 1;
array_t* vertex_name_array = nullptr;

// With all marks 0 the root becomes 1 and a child still at 0 is entered. A child shared by two
// parents is already 1 at the second meeting and is skipped, so visit runs once per vertex.
void traverse(act_vertex_t* vertex, void (*visit)(act_vertex_t*)) {
    vertex->mark = vertex->mark ? 0 : 1;
    visit(vertex);
    // The terminal test is index against size, not value, and it must come before low and high are
    // read.
    if (vertex->index == vertex->size)
        return;
    if (vertex->low->mark != vertex->mark)
        traverse(vertex->low, visit);
    if (vertex->high->mark != vertex->mark)
        traverse(vertex->high, visit);
}

/* allocation */

act_vertex_t* act_allocate_act_vertex(int mark) {
    // ALLOC gives raw storage, so the whole vertex is value-initialised before single fields are
    // set.
    act_vertex_t* vertex = ALLOC(act_vertex_t, 1);
    *vertex = act_vertex_t{};
    vertex->mark = mark;
    // No pattern is chosen yet; real pattern numbers start at 0.
    vertex->pattern_num = -1;
    return vertex;
}

// The record keeps the node and act pointers as given and copies neither structure.
act_cost_t* act_allocate_cost_node(node_t* node, int cost, double arrival_time,
                                   double required_time, double slack, int is_critical,
                                   double area_weight, double cost_and_arrival_time,
                                   act_vertex_t* act) {
    act_cost_t* record = ALLOC(act_cost_t, 1);
    *record = act_cost_t{};
    record->cost = cost;
    record->act = act;
    record->node = node;
    record->arrival_time = arrival_time;
    record->required_time = required_time;
    record->slack = slack;
    record->is_critical = is_critical;
    record->area_weight = area_weight;
    record->cost_and_arrival_time = cost_and_arrival_time;
    return record;
}

act_vertex_node_t* act_allocate_vertex_node_struct(act_vertex_t* vertex, node_t* node) {
    act_vertex_node_t* pair = ALLOC(act_vertex_node_t, 1);
    pair->vertex = vertex;
    pair->node = node;
    return pair;
}

// With 0 on low and 1 on high the vertex computes its own variable, the shape that
// act_new_act_get_function turns into a plain literal without a block.
void act_add_terminal_vertices(act_vertex_t* vertex) {
    vertex->low = act_allocate_act_vertex(MARK_COMPLEMENT_VALUE);
    vertex->low->value = ACT_ZERO;
    vertex->high = act_allocate_act_vertex(MARK_COMPLEMENT_VALUE);
    vertex->high->value = ACT_ONE;
}

/* structural check */

int act_free_check_table(char* key, char* value, char* arg) {
    (void)key;
    (void)value;
    (void)arg;
    return 2;
}

void act_check_vertex(act_vertex_t* vertex, st_table_t* seen) {
    char* found;
    if (st_lookup(seen, (char*)vertex, &found))
        return;
    // Entered before the descent, so a shared vertex is checked once and even a cycle would end.
    st_insert(seen, (char*)vertex, nullptr);
    if (vertex->value != ACT_DECISION) {
        if (vertex->low)
            fail("pld/act_util", 155, " vertex low not nil");
        if (vertex->high)
            fail("pld/act_util", 156, " vertex high not nil");
        return;
    }
    if (!vertex->low)
        fail("pld/act_util", 157, " vertex low nil");
    if (!vertex->high)
        fail("pld/act_util", 158, " vertex high nil");
    act_check_vertex(vertex->low, seen);
    act_check_vertex(vertex->high, seen);
}

void act_check(act_vertex_t* root) {
    st_table_t* seen = st_init_table(st_ptrcmp, st_ptrhash);
    act_check_vertex(root, seen);
    // The callback ignores its key, so this sweep does not free the vertices.
    st_foreach(seen, act_free_check_table, nullptr);
    st_free_table(seen);
}

/* traces */

void print_vertex(act_vertex_t* vertex) {
    // multiple_fo counts fanouts beyond the first: a stored 2 prints as 3.
    if (vertex->value == ACT_DECISION) {
        if (vertex->name)
            printf("name = %s, index = %d, num_fanouts = %d, multiple_fo_for_mapping = %d\n",
                   vertex->name, vertex->index, vertex->multiple_fo + 1,
                   vertex->multiple_fo_for_mapping);
        else
            printf("id = %d, index = %d, num_fanouts = %d, multiple_fo_for_mapping = %d\n",
                   vertex->id, vertex->index, vertex->multiple_fo + 1,
                   vertex->multiple_fo_for_mapping);
        return;
    }
    printf("value = %d, id = %d, index = %d, multiple_fo_for_mapping = %d\n", vertex->value,
           vertex->id, vertex->index, vertex->multiple_fo_for_mapping);
    printf("value = %d, id = %d, index = %d\n", vertex->value, vertex->id, vertex->index);
}

void my_traverse_act(act_vertex_t* vertex) {
    vertex->mark = vertex->mark ? 0 : 1;
    print_vertex(vertex);
    if (vertex->value != ACT_DECISION)
        return;
    if (vertex->low->mark != vertex->mark)
        my_traverse_act(vertex->low);
    if (vertex->high->mark != vertex->mark)
        my_traverse_act(vertex->high);
}

/* the final check of a mapped network */

void act_final_check_node(node_t* node, st_table_t* cost_table, st_table_t* seen) {
    act_cost_t* record = act_cost_of(node, cost_table);
    act_vertex_t* root = record->act;
    // Printed before the null test, so a node without a DAG still shows up, with pattern -1.
    if (ACT_DEBUG)
        printf("traversing node %s, cost = %d, pattern_num = %d\n", node_long_name(node),
               record->cost, root ? root->pattern_num : -1);
    if (!root)
        return;
    my_traverse_act(root);
    act_check(root);
    delete_act(root, seen);
}

void act_final_check_network(network_t* network, st_table_t* cost_table) {
    // One table spans all nodes, so whatever delete_act enters for one node is still there for the
    // next.
    st_table_t* seen = st_init_table(st_ptrcmp, st_ptrhash);
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node_type(node) == NODE_INTERNAL)
            act_final_check_node(node, cost_table, seen);
    }
    st_free_table(seen);
}
