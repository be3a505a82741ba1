// Algebraic factoring: recursive division by a divisor, the pieces made
// cube-free and substituted back as sub-expressions, each factored again.
#include "factor/factor.h"
#include "extract/extract.h"
#include "node/node.h"
#include "util/util.h"

namespace {

// Factors the node with divisor function D into its slot.
void factor_with(node_t* node, factor_divisor_fn_t D) {
    /* drop the cached form; reduce the cover */
    factor_free(node);
    node_scc(node);

    /* the working copy is the root of the intermediate tree */
    node_t* nt = node_dup(node);
    nt->type = NODE_UNASSIGNED;
    factor_recur(nt, D);

    /* convert it and free it */
    node->factor_slot = factor_nt_to_ft(node, nt);
    factor_nt_free(nt);
}

// The cube-free quotient of p: p divided by its largest cube divisor.
node_t* make_cube_free(node_t* p) {
    node_t* c = node_largest_cube_divisor(p);
    node_t* q = node_div(p, c, nullptr);
    node_free(c);
    return q;
}

} // namespace

void factor(node_t* node) {
    if (!node->factor_slot)
        factor_quick(node);
}

void factor_quick(node_t* node) { factor_with(node, factor_quick_kernel); }

void factor_good(node_t* node) { factor_with(node, factor_best_kernel); }

node_t* factor_quick_kernel(node_t* nt) { return ex_find_divisor_quick(nt); }

node_t* factor_best_kernel(node_t* nt) { return ex_find_divisor(nt, 1, 1); }

void factor_recur(node_t* f, factor_divisor_fn_t D) {
    /* divide by the divisor, if any */
    node_t* d = D(f);
    if (!d)
        return;
    node_t* q = node_div(f, d, nullptr);
    node_free(d);

    if (node_num_cube(q) == 1) {
        /* a single-cube quotient: divide by its best literal's cube */
        node_t* s = factor_best_literal(f, q);
        node_t* p = node_div(f, s, nullptr);
        node_t* c = node_largest_cube_divisor(p);
        node_t* k = node_and(s, c);
        node_t* g = node_div(f, k, nullptr);
        node_free(p);
        node_free(c);
        node_free(k);
        node_free(s);
        g->type = NODE_UNASSIGNED;
        node_substitute(f, g, 0);
        factor_recur(f, D);
        factor_recur(g, D);
    } else {
        /* several cubes: both the cube-free quotient and divisor */
        node_t* q_free = make_cube_free(q);
        node_t* p = node_div(f, q_free, nullptr);
        node_t* g = make_cube_free(p);
        node_free(p);
        q_free->type = NODE_UNASSIGNED;
        g->type = NODE_UNASSIGNED;
        node_substitute(f, q_free, 0);
        node_substitute(f, g, 0);
        factor_recur(f, D);
        factor_recur(q_free, D);
        factor_recur(g, D);
    }
    node_free(q);
}

node_t* factor_best_literal(node_t* f, node_t* c) {
    int* f_count = node_literal_count(f);
    int* c_count = node_literal_count(c);

    /* the first greatest count in f's fanin order, positive before negative */
    int best = -1;
    node_t* best_fanin = nullptr;
    int best_phase = 1;
    for (int i = 0; i < f->nin; i++)
        for (int j = 0; j < c->nin; j++) {
            if (c->fanin[j] != f->fanin[i])
                continue;
            if (c_count[2 * j] > 0 && f_count[2 * i] > best) {
                best = f_count[2 * i];
                best_fanin = f->fanin[i];
                best_phase = 1;
            }
            if (c_count[2 * j + 1] > 0 && f_count[2 * i + 1] > best) {
                best = f_count[2 * i + 1];
                best_fanin = f->fanin[i];
                best_phase = 0;
            }
        }
    FREE(f_count);
    FREE(c_count);
    return node_literal(best_fanin, best_phase);
}
