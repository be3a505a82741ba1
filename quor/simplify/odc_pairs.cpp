// Observability don't cares of a node's fanins at the node, and their
// adjustment to a sibling fanin so that both may change at once.
#include "network/network.h"
#include "simplify/simplify_internal.h"
#include "st/st.h"

namespace {

// Whether the AND of two covers, one product per pair of cubes, passes the
// node ceiling of the observability engine.
bool products_past_ceiling(node_t* f, node_t* g) {
    return (double)node_num_cube(f) * node_num_cube(g) > (double)full_simplify_odc_ceiling;
}

// Fanin counts and cover sizes beyond which a node's fanins get no
// observability don't cares.
constexpr int pairs_fanin_limit = 15;
constexpr int pairs_size_limit = 299;

simp_odc_pair_t constant_pair() { return simp_odc_pair_t{node_constant(0), node_constant(1)}; }

// odc = (Pp XNOR Pn) OR R and care = (Pp XOR Pn) AND NOT R for the cubes of
// the node with the fanin positive (Pp), complemented (Pn) and absent (R).
simp_odc_pair_t fanin_pair(node_t* node, node_t* fanin) {
    node_t *pos, *neg, *rest;
    node_algebraic_cofactor(node, fanin, &pos, &neg, &rest);
    node_ptr p(pos), n(neg), r(rest);
    node_ptr same(node_xnor(p.get(), n.get()));
    node_ptr differ(node_xor(p.get(), n.get()));
    node_ptr not_rest(node_not(r.get()));
    return simp_odc_pair_t{node_or(same.get(), r.get()), node_and(differ.get(), not_rest.get())};
}

bool in_table(st_table_t* table, node_t* node) {
    return st_lookup(table, (const char*)node, nullptr) != 0;
}

} // namespace

array_t* simp_fanin_odc_pairs(node_t* node) {
    array_t* pairs = array_make(simp_odc_pair_t, node->nin);
    bool too_large = node->nin > pairs_fanin_limit &&
                     node->nin * node_num_cube(node) > pairs_size_limit;
    for (int i = 0; i < node->nin; i++) {
        node_t* fanin = node->fanin[i];
        bool none = too_large || fanin->type == NODE_PI;
        array_store_last(simp_odc_pair_t, pairs, none ? constant_pair() : fanin_pair(node, fanin));
    }
    return pairs;
}

void simp_free_odc_pairs(array_t* pairs) {
    for (int i = 0; i < array_length(pairs); i++) {
        simp_odc_pair_t pair = array_item(simp_odc_pair_t, pairs, i);
        node_free(pair.odc);
        node_free(pair.care);
    }
    array_free(pairs);
}

int simp_odc_bounded = 0;

node_t* compute_cspf(node_t* odc, node_t* sibling, node_t* sibling_care, st_table_t* allowed_a,
                     node_t* extra, st_table_t* allowed_b) {
    node_ptr old(odc);

    /* K: where the don't care holds whatever the sibling is; none when its
       products pass the ceiling */
    node_ptr positive(node_literal(sibling, 1));
    node_ptr negative(node_literal(sibling, 0));
    node_ptr when_one(node_cofactor(odc, positive.get()));
    node_ptr when_zero(node_cofactor(odc, negative.get()));
    if (products_past_ceiling(when_one.get(), when_zero.get())) {
        simp_odc_bounded = 1;
        return node_constant(0);
    }
    node_ptr always(node_and(when_one.get(), when_zero.get()));

    /* K2: the sibling's care, cut down to the allowed nodes */
    node_t* care = node_dup(sibling_care);
    if (node_num_fanin(care) > 0) {
        care = simp_obsdc_filter(care, allowed_a, 3, extra);
        array_t* fanins = array_make(node_t*, care->nin);
        for (int j = 0; j < care->nin; j++)
            array_store_last(node_t*, fanins, care->fanin[j]);
        for (int j = 0; j < array_length(fanins); j++) {
            node_t* fanin = array_item(node_t*, fanins, j);
            if (!in_table(allowed_a, fanin) && fanin->type != NODE_PI &&
                in_table(allowed_b, fanin))
                node_collapse(care, fanin);
        }
        array_free(fanins);
    }
    node_ptr care_held(care);

    /* K + odc K2; K alone (a part of it) when the products pass the ceiling */
    if (products_past_ceiling(odc, care)) {
        simp_odc_bounded = 1;
        return always.release();
    }
    node_ptr kept(node_and(odc, care));
    return node_or(always.get(), kept.get());
}
