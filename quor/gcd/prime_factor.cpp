// Algebraic prime factors of a node and the algebraic gcd of two nodes.
#include "gcd/gcd_internal.h"

namespace {

// The literal of f of smallest non-zero score min(count, cubes - count),
// the first one among equals, fanin by fanin, positive before complemented.
node_t* rarest_literal(node_t* f) {
    int n = node_num_cube(f);
    int* count = node_literal_count(f);
    int best = n, best_fanin = -1, best_phase = 1;
    for (int i = 0; i < f->nin; i++)
        for (int phase = 1; phase >= 0; phase--) {
            int used = count[2 * i + (phase ? 0 : 1)];
            int score = used < n - used ? used : n - used;
            if (score != 0 && score < best) {
                best = score;
                best_fanin = i;
                best_phase = phase;
            }
        }
    FREE(count);
    return best_fanin < 0 ? nullptr : node_literal(f->fanin[best_fanin], best_phase);
}

} // namespace

node_t* make_cube_free(node_t* f, node_t** cube) {
    *cube = node_largest_cube_divisor(f);
    return node_div(f, *cube, nullptr);
}

node_t* largest_common_cube(node_t* c1, node_t* c2) {
    node_t* sum = node_or(c1, c2);
    node_t* common = node_largest_cube_divisor(sum);
    node_free(sum);
    return common;
}

node_t* gcd_and(node_t* product, node_t* factor) {
    node_t* next = node_and(product, factor);
    node_free(product);
    return next;
}

array_t* gcd_prime_factorize(node_t* f) {
    array_t* factors = array_make(node_t*, 0);
    if (f->type == NODE_PI || f->type == NODE_PO || node_num_cube(f) <= 1) {
        array_store_last(node_t*, factors, node_dup(f));
        return factors;
    }

    /* the common cube, then a prime factor of the rest at a time */
    node_t* cube;
    node_t* rest = make_cube_free(f, &cube);
    array_store_last(node_t*, factors, cube);
    while (!gcd_is_one(rest)) {
        node_t* next;
        array_store_last(node_t*, factors, find_prime_factor(rest, &next));
        node_free(rest);
        rest = next;
    }
    node_free(rest);
    return factors;
}

node_t* find_prime_factor(node_t* f, node_t** rest) {
    /* a single cube is prime */
    node_t* literal = node_num_cube(f) < 2 ? nullptr : rarest_literal(f);
    if (!literal) {
        *rest = node_constant(1);
        return node_dup(f);
    }

    /* f = literal q + r; the gcd of q and r is the cofactor */
    node_t* r;
    node_t* q = node_div(f, literal, &r);
    node_t* g = internal_gcd(q, r);
    node_free(literal);
    node_free(q);
    node_free(r);
    *rest = g;
    return node_div(f, g, nullptr);
}

node_t* internal_gcd(node_t* f, node_t* g) {
    if (gcd_is_one(f))
        return node_constant(1);

    /* A the one of fewer cubes (g among equals), both made cube-free */
    node_t* A = node_num_cube(f) < node_num_cube(g) ? f : g;
    node_t* B = A == f ? g : f;
    node_t *A_cube, *B_cube;
    node_t* A_free = make_cube_free(A, &A_cube);
    node_t* B_free = make_cube_free(B, &B_cube);
    node_t* result = largest_common_cube(A_cube, B_cube);
    node_free(A_cube);
    node_free(B_cube);

    /* each prime factor of A that divides B */
    while (!gcd_is_one(A_free)) {
        node_t* rest;
        node_t* p = find_prime_factor(A_free, &rest);
        node_t* r;
        node_t* q = node_div(B_free, p, &r);
        if (gcd_is_zero(r)) {
            node_free(B_free);
            B_free = q;
            result = gcd_and(result, p);
        } else {
            node_free(q);
        }
        node_free(r);
        node_free(p);
        node_free(A_free);
        A_free = rest;
    }
    node_free(A_free);
    node_free(B_free);
    return result;
}
