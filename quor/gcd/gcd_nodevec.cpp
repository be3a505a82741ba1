// The algebraic gcd of a list of nodes: their common cube times the prime
// factors of the smallest one that divide all others.
#include <vector>

#include "gcd/gcd_internal.h"

namespace {

// The prime factors of the front node that divide every other node, in
// order, each dividing them as it goes; a factor is given up at the first
// node it does not divide, and the walk ends after a factor that made some
// node the constant 1.
node_t* common_factors(std::vector<node_t*>& cube_free, node_t* result) {
    array_t* factors = gcd_prime_factorize(cube_free[0]);
    for (int k = 1; k < array_length(factors); k++) {
        node_t* factor = array_item(node_t*, factors, k);
        bool divides_all = true, made_one = false;
        for (std::size_t j = 1; divides_all && j < cube_free.size(); j++) {
            node_t* r;
            node_t* q = node_div(cube_free[j], factor, &r);
            divides_all = gcd_is_zero(r);
            node_free(r);
            if (!divides_all) {
                node_free(q);
                break;
            }
            node_free(cube_free[j]);
            cube_free[j] = q;
            made_one = made_one || gcd_is_one(q);
        }
        if (divides_all)
            result = gcd_and(result, factor);
        if (made_one)
            break;
    }
    for (int k = 0; k < array_length(factors); k++)
        node_free(array_item(node_t*, factors, k));
    array_free(factors);
    return result;
}

} // namespace

node_t* gcd_nodevec(array_t* nodes) {
    /* constant-0 nodes dropped, the last node taking each one's place */
    std::vector<node_t*> list;
    for (int i = 0; i < array_length(nodes); i++)
        list.push_back(array_item(node_t*, nodes, i));
    for (std::size_t i = 0; i < list.size();) {
        if (gcd_is_zero(list[i])) {
            list[i] = list.back();
            list.pop_back();
        } else {
            i++;
        }
    }
    if (list.empty())
        return node_constant(0);
    if (list.size() == 1)
        return node_dup(list[0]);
    for (node_t* node : list)
        if (gcd_is_one(node))
            return node_constant(1);

    /* every node cube-free; the result starts as the cube common to all */
    std::vector<node_t*> cube_free;
    node_t* result = nullptr;
    for (node_t* node : list) {
        node_t* cube;
        cube_free.push_back(make_cube_free(node, &cube));
        if (!result) {
            result = cube;
        } else {
            node_t* common = largest_common_cube(result, cube);
            node_free(result);
            node_free(cube);
            result = common;
        }
    }

    /* the node of fewest cubes (the first among equals) to the front */
    std::size_t smallest = 0;
    for (std::size_t i = 1; i < cube_free.size(); i++)
        if (node_num_cube(cube_free[i]) < node_num_cube(cube_free[smallest]))
            smallest = i;
    std::swap(cube_free[0], cube_free[smallest]);

    /* its prime factors that divide all the others */
    result = common_factors(cube_free, result);
    for (node_t* node : cube_free)
        node_free(node);
    return result;
}
