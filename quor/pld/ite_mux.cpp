// The multiplexer network of a mapped network: every ITE vertex of every
// node becomes one two-input multiplexer node, shared vertices shared.
#include "factor/factor.h"
#include "pld/ite_internal.h"

ite_vertex_t* act_ite_insert_table_area_pattern0(ite_vertex_t* v, st_table_t* seen) {
    ite_vertex_t* root = v;
    for (;;) {
        if (ite_in_table(seen, v)) {
            v->multiple_fo++;
            return root;
        }
        st_insert(seen, (char*)v, (char*)v);
        v->pattern_num = 0;
        v->cost = 0;
        v->mark = 0;
        v->mapped = 1;
        v->arrival_time = 0.0;
        v->multiple_fo = 0;
        if (v->value != ITE_VERTEX)
            return root;
        act_ite_insert_table_area_pattern0(v->if_child, seen);
        act_ite_insert_table_area_pattern0(v->then_child, seen);
        v = v->else_child;
    }
}

void act_ite_initialize_ite_area_pattern0(ite_vertex_t* root) {
    st_table_t* seen = st_init_table(st_ptrcmp, st_ptrhash);
    act_ite_insert_table_area_pattern0(root, seen);
    st_free_table(seen);
}

int act_ite_mux_network(network_t* network, act_map_options_t* options, double ratio) {
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (node_type(node) != NODE_INTERNAL)
            continue;
        ite_cost_t* record = act_free_ite_node(node);

        /* the factored form for large nodes it shrinks enough, else the new
           construction (also when factoring saves nothing after all) */
        int literals = node_num_literal(node);
        if (literals > 4 && ratio * literals > (double)factor_num_literal(node))
            record->ite = act_ite_create_from_factored_form(node, options);
        if (!record->ite)
            act_ite_intermediate_new_make_ite(node, options);

        /* every vertex its own multiplexer */
        act_ite_initialize_ite_area_pattern0(record->ite);
        node_function_t function = node_function(node);
        if (function != FUNC_ZERO && function != FUNC_ONE && function != FUNC_BUF) {
            record->cost = 2;
            act_ite_break_node(node, options);
        }
    }
    array_free(order);
    act_free_ite_network(network);
    return 0;
}
