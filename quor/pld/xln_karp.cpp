// Roth-Karp decomposition of a node for blocks of k inputs: the minterms of
// a bound set of fanins fall into compatibility classes, encoded by t new
// alpha nodes, and the node becomes a function G of the alphas and the free
// fanins.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "pld/xln_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The result of find_alphas_and_G, taken over at once by its caller.
node_t* G_node = nullptr;
array_t* ALPHA = nullptr;

// The meeting of two literal codes (0 complemented, 1 positive, 2 absent);
// -1 where they conflict.
const int intersection_table[3][3] = {{0, -1, 0}, {-1, 1, 1}, {0, 1, 2}};

[[noreturn]] void karp_fatal(const char* message) {
    fprintf(quorout, "%s", message);
    exit(1);
}

// The literal code of fanin position i in a cube.
int literal_code(set_t cube, int i) {
    unsigned int bits = pld_cube_literal(cube, i);
    return bits == 2 ? 1 : bits == 1 ? 0 : 2;
}

// The codes of a cube of g at the fanin positions of f (2 where g does not
// read f's fanin).
std::vector<int> codes_at(set_t cube, const std::vector<int>& position_in_g) {
    std::vector<int> codes(position_in_g.size(), 2);
    for (std::size_t i = 0; i < position_in_g.size(); i++)
        if (position_in_g[i] >= 0)
            codes[i] = literal_code(cube, position_in_g[i]);
    return codes;
}

// A cleared matrix for 2^k minterms; a size beyond memory ends the process
// through the out-of-memory hook.
xln_incompatibility_t incompatibility_alloc(int k) {
    xln_incompatibility_t matrix;
    matrix.count = k < 63 ? 1ull << k : ~0ull;
    matrix.words = (matrix.count + 63) / 64;
    std::size_t total = SIZE_MAX;
    if (k < 63 && matrix.words <= SIZE_MAX / matrix.count)
        total = (std::size_t)(matrix.count * matrix.words);
    matrix.bits = ALLOC(unsigned long long, total);
    for (std::size_t i = 0; i < total; i++)
        matrix.bits[i] = 0;
    return matrix;
}

// Every bound-set minterm of a cube of f (λ[0] the most significant bit).
std::vector<unsigned long long> bound_minterms(const std::vector<int>& codes, const int* lambda,
                                               int k) {
    std::vector<int> bound(k);
    for (int b = 0; b < k; b++)
        bound[b] = codes[lambda[b]];
    std::vector<unsigned long long> minterms;
    generate_minterm_with_index(bound.data(), &minterms, k);
    return minterms;
}

} // namespace

xln_karp_classes_t xln_karp_classes(node_t* f, const int* lambda, int k, int print_matrix) {
    /* the complement and the bound/free table */
    node_t* f_complement = node_not(f);
    st_table_t* bound_free = st_init_table(st_ptrcmp, st_ptrhash);
    for (int i = 0; i < node_num_fanin(f); i++) {
        int bound = 0;
        for (int b = 0; b < k; b++)
            bound |= lambda[b] == i;
        st_insert(bound_free, (const char*)node_get_fanin(f, i), (char*)(long)bound);
    }

    /* incompatible minterm pairs */
    xln_incompatibility_t matrix = incompatibility_alloc(k);
    form_incompatibility_graph(f, f_complement, intersection_table, &matrix, bound_free, lambda, k);
    if (print_matrix)
        xln_print_incompatible_matrix(&matrix);

    /* compatible minterms joined, classes numbered by their smallest minterm */
    std::vector<uf_element_t> elements(matrix.count);
    for (unsigned long long m = 0; m < matrix.count; m++)
        elements[m] = uf_element_t{(int)m, &elements[m], 0};
    for (unsigned long long m1 = 0; m1 < matrix.count; m1++)
        for (unsigned long long m2 = m1 + 1; m2 < matrix.count; m2++) {
            if (matrix.get(m1, m2))
                continue;
            uf_element_t* r1 = find_tree(&elements[m1]);
            uf_element_t* r2 = find_tree(&elements[m2]);
            if (r1 != r2)
                unionop(r1, r2);
        }
    xln_karp_classes_t classes;
    classes.class_of.assign(matrix.count, -1);
    std::vector<int> class_of_root(matrix.count, -1);
    for (unsigned long long m = 0; m < matrix.count; m++) {
        int root = find_tree(&elements[m])->value;
        if (class_of_root[root] < 0)
            class_of_root[root] = classes.count++;
        classes.class_of[m] = class_of_root[root];
    }
    classes.t = classes.count > 0 ? intlog2(classes.count) : 0;

    FREE(matrix.bits);
    st_free_table(bound_free);
    node_free(f_complement);
    return classes;
}

namespace {

// The t-digit code of each class.
std::string class_code(const xln_karp_classes_t& classes, unsigned long long m) {
    std::vector<char> text((std::size_t)classes.t + 1);
    xl_binary1(classes.class_of[m], classes.t, text.data());
    return std::string(text.data());
}

// Replaces *product by *product term, releasing both old nodes.
void and_into(node_t** product, node_t* term) {
    node_t* next = node_and(*product, term);
    node_free(*product);
    node_free(term);
    *product = next;
}

// G over the alphas and the free fanins.
node_t* find_G(node_t* f, const xln_karp_classes_t& classes, const int* lambda, int k, array_t* alphas) {
    if (node_num_cube(f) == 0) {
        fprintf(quorout, "Fatal error:  node %s has no cubes??\n", node_name(f));
        exit(1);
    }
    std::vector<int> identity(node_num_fanin(f));
    for (int i = 0; i < node_num_fanin(f); i++)
        identity[i] = i;
    std::vector<bool> is_bound(node_num_fanin(f), false);
    for (int b = 0; b < k; b++)
        is_bound[lambda[b]] = true;

    std::vector<node_t*> terms;
    for (int c = node_num_cube(f) - 1; c >= 0; c--) {
        set_t cube = node_get_cube(f, c);
        std::vector<int> codes = codes_at(cube, identity);

        /* A: the codes of the cube's bound minterms */
        std::vector<node_t*> codes_of_minterms;
        for (unsigned long long m : bound_minterms(codes, lambda, k)) {
            std::string code = class_code(classes, m);
            node_t* product = node_constant(1);
            for (int j = 0; j < classes.t; j++)
                and_into(&product, node_literal(array_item(node_t*, alphas, j), code[j] == '1'));
            codes_of_minterms.push_back(product);
        }
        node_t* A = xln_or_all(codes_of_minterms);

        /* B: the cube's literals on the free fanins */
        node_t* B = node_constant(1);
        for (int i = 0; i < node_num_fanin(f); i++)
            if (!is_bound[i] && codes[i] != 2)
                and_into(&B, node_literal(node_get_fanin(f, i), codes[i]));
        and_into(&A, B);
        terms.push_back(A);
    }
    node_t* G = xln_or_all(terms);
    node_t* simplified = node_simplify(G, nullptr, SIM_ESPRESSO);
    node_free(G);
    if (XLN_DEBUG > 1) {
        fprintf(quorout, "G_node = ");
        node_print(quorout, simplified);
    }
    return simplified;
}

// Takes over the result globals as an array {G, alphas}.
array_t* take_result() {
    array_t* result = array_make(node_t*, 0);
    array_store_last(node_t*, result, G_node);
    array_append(result, ALPHA);
    array_free(ALPHA);
    G_node = nullptr;
    ALPHA = nullptr;
    return result;
}

// The positions in s of the bound fanins of `node` that s still reads.
std::vector<int> positions_in(node_t* node, const int* lambda, int k, node_t* s) {
    std::vector<int> kept(lambda, lambda + k);
    kept.resize((std::size_t)xln_modify_lambda_indices(node, s, kept.data(), k));
    return kept;
}

// Decomposes an internal node in place with the bound set, the alphas
// joining its network; 0 with nothing changed when the classes need k codes.
int decompose_in_place(network_t* network, node_t* node, const int* lambda, int k) {
    xln_karp_classes_t classes = xln_karp_classes(node, lambda, k, false);
    if (classes.t == k)
        return 0;
    find_alphas_and_G(node, &classes, lambda, k);
    array_t* result = take_result();
    for (int j = 1; j < array_length(result); j++)
        network_add_node(network, array_item(node_t*, result, j));
    node_replace(node, array_item(node_t*, result, 0));
    array_free(result);
    return 1;
}

} // namespace

/* ------------------------------------------------------------------------ */
/* Steps of the decomposition                                                */
/* ------------------------------------------------------------------------ */

node_t* xln_or_all(std::vector<node_t*>& terms) {
    if (terms.empty())
        return node_constant(0);

    /* neighbours joined in rounds: an OR keeps the cubes of both covers
       that no other cube contains, sorted in the node package's one cube
       order, so the grouping changes nothing but the work */
    while (terms.size() > 1) {
        std::vector<node_t*> joined;
        for (std::size_t i = 0; i + 1 < terms.size(); i += 2) {
            joined.push_back(node_or(terms[i], terms[i + 1]));
            node_free(terms[i]);
            node_free(terms[i + 1]);
        }
        if (terms.size() % 2)
            joined.push_back(terms.back());
        terms.swap(joined);
    }
    node_t* sum = terms[0];
    terms.clear();
    return sum;
}

void generate_minterm_with_index(const int* codes, std::vector<unsigned long long>* list, int k) {
    /* positions of code 2 take both values, the first bound fanin the most
       significant bit */
    list->assign(1, 0ull);
    for (int b = 0; b < k; b++) {
        unsigned long long bit = 1ull << (k - 1 - b);
        std::size_t size = list->size();
        if (codes[b] == 2) {
            for (std::size_t i = 0; i < size; i++)
                list->push_back((*list)[i] | bit);
        } else if (codes[b] == 1) {
            for (std::size_t i = 0; i < size; i++)
                (*list)[i] |= bit;
        }
    }
}

void form_incompatibility_graph(node_t* f, node_t* f_complement, const int table[3][3],
                                xln_incompatibility_t* matrix, st_table_t* bound_free,
                                const int* lambda, int k) {
    /* where the complement reads each fanin of f, and which are free */
    int n = node_num_fanin(f);
    std::vector<int> position_in_complement(n);
    std::vector<bool> is_free(n);
    for (int i = 0; i < n; i++) {
        char* marked;
        if (!st_lookup(bound_free, (const char*)node_get_fanin(f, i), &marked))
            karp_fatal(" Fatal error: marked(fanin) : error in finding node\n");
        is_free[i] = marked == nullptr;
        position_in_complement[i] = node_get_fanin_index(f_complement, node_get_fanin(f, i));
    }
    for (int j = 0; j < node_num_fanin(f_complement); j++) {
        char* marked;
        if (!st_lookup(bound_free, (const char*)node_get_fanin(f_complement, j), &marked))
            karp_fatal(" Fatal error: marked(fanin) : error in finding node\n");
        int i = node_get_fanin_index(f, node_get_fanin(f_complement, j));
        if ((marked == nullptr) != is_free[i])
            karp_fatal("Fatal error: cube ordering erros\n");
    }
    std::vector<int> identity(n);
    for (int i = 0; i < n; i++)
        identity[i] = i;

    /* the free codes of every cube side by side (one row per cube) and its
       bound minterms, once */
    std::vector<int> free_positions;
    for (int i = 0; i < n; i++)
        if (is_free[i])
            free_positions.push_back(i);
    std::size_t width = free_positions.size();
    struct cubes_t {
        std::vector<unsigned char> free_codes;
        std::vector<std::vector<unsigned long long>> minterms;
    };
    auto cubes_of = [&](node_t* g, const std::vector<int>& positions) {
        cubes_t cubes;
        for (int c = node_num_cube(g) - 1; c >= 0; c--) {
            std::vector<int> codes = codes_at(node_get_cube(g, c), positions);
            for (int i : free_positions)
                cubes.free_codes.push_back((unsigned char)codes[i]);
            cubes.minterms.push_back(bound_minterms(codes, lambda, k));
        }
        return cubes;
    };
    cubes_t on_set = cubes_of(f, identity);
    cubes_t off_set = cubes_of(f_complement, position_in_complement);

    /* every on-set cube against every off-set cube, last to first: when they
       meet on the free fanins their bound minterms conflict. A pair of one
       minterm each whose conflict is marked already adds nothing. */
    for (std::size_t c1 = 0; c1 < on_set.minterms.size(); c1++) {
        const std::vector<unsigned long long>& minterms1 = on_set.minterms[c1];
        const unsigned char* free1 = on_set.free_codes.data() + c1 * width;
        for (std::size_t c2 = 0; c2 < off_set.minterms.size(); c2++) {
            const std::vector<unsigned long long>& minterms2 = off_set.minterms[c2];
            if (minterms1.size() == 1 && minterms2.size() == 1 &&
                matrix->get(minterms1[0], minterms2[0]))
                continue;
            const unsigned char* free2 = off_set.free_codes.data() + c2 * width;
            bool intersect = true;
            for (std::size_t i = 0; i < width; i++)
                if (table[free1[i]][free2[i]] == -1) {
                    intersect = false;
                    break;
                }
            if (!intersect)
                continue;
            for (unsigned long long m1 : minterms1)
                for (unsigned long long m2 : minterms2) {
                    matrix->set(m1, m2);
                    matrix->set(m2, m1);
                }
        }
    }
}

node_t* product_node_for_minterm(long long m, node_t* f, const int* lambda, int k) {
    std::vector<char> text((std::size_t)k + 1);
    xl_binary1((int)m, k, text.data());
    if ((int)std::string(text.data()).size() != k)
        karp_fatal("Fatal error: product_node_for_minterm(): length not SUPPORT\n");
    node_t* product = node_constant(1);
    for (int b = 0; b < k; b++)
        and_into(&product, node_literal(node_get_fanin(f, lambda[b]), text[b] == '1'));
    return product;
}

void find_alphas_and_G(node_t* f, const xln_karp_classes_t* classes_record, const int* lambda, int k) {
    const xln_karp_classes_t& classes = *classes_record;
    if (classes.count == 0)
        karp_fatal("Fatal error: no class?\n");
    if (classes.count == 1)
        karp_fatal("Fatal error: strange!!\n");

    /* alpha j: the minterms whose class code has a 1 at position j */
    array_t* alphas = array_make(node_t*, classes.t);
    for (int j = 0; j < classes.t; j++) {
        std::vector<node_t*> minterms;
        for (unsigned long long m = 0; m < classes.class_of.size(); m++)
            if (class_code(classes, m)[j] == '1')
                minterms.push_back(product_node_for_minterm((long long)m, f, lambda, k));
        node_t* sum = minterms.empty() ? nullptr : xln_or_all(minterms);
        node_t* alpha;
        if (!sum) {
            alpha = node_constant(0);
        } else {
            if (XLN_DEBUG > 1) {
                fprintf(quorout, "fn before simplify = ");
                node_print(quorout, sum);
            }
            alpha = node_simplify(sum, nullptr, SIM_ESPRESSO);
            node_free(sum);
        }
        array_store_last(node_t*, alphas, alpha);
    }

    /* G over them */
    G_node = find_G(f, classes, lambda, k, alphas);
    ALPHA = alphas;
}

void xln_print_incompatible_matrix(const xln_incompatibility_t* matrix) {
    long long count = (long long)matrix->count;
    for (long long i = 1; i < count; i++) {
        for (long long j = i; j < count; j++)
            fprintf(quorout, "%d ", matrix->get((unsigned long long)(i - 1), (unsigned long long)j) ? 1 : 0);
        fprintf(quorout, "\n");
    }
    fprintf(quorout, "\n");
}

/* ------------------------------------------------------------------------ */
/* One node                                                                  */
/* ------------------------------------------------------------------------ */

array_t* xln_k_decomp_node_with_array(node_t* node, int* lambda, int k, int max_t) {
    /* the node on its minimal support */
    node_t* s = node_simplify(node, nullptr, SIM_ESPRESSO);
    if (node_num_fanin(s) < node_num_fanin(node)) {
        printf("warning---- node was not expressed on minimal support");
        printf("warning---- changing node %s\n", node_long_name(node));
    }

    /* the bound fanins it still reads */
    std::vector<int> kept = positions_in(node, lambda, k, s);
    if ((int)kept.size() < k) {
        printf("warning---- a fanin of the node deleted after simplifying");
        printf("warning---- new lambda set is of cardinality %d (not %d),\n", (int)kept.size(), k);
        printf("old node = ");
        node_print(stdout, node);
        printf("\n, simplified node = ");
        node_print(stdout, s);
        printf("\n");
        if (kept.size() < 2) {
            printf("the lambda set is no good");
            node_free(s);
            return nullptr;
        }
    }
    if (kept.empty()) {
        node_free(s);
        return nullptr;
    }

    /* the classes over them */
    node_replace(node, s);
    int bound = (int)kept.size();
    xln_karp_classes_t classes = xln_karp_classes(node, kept.data(), bound, XLN_DEBUG > 2);
    if (XLN_DEBUG)
        fprintf(quorout, "number of equivalence classes = %d\n", classes.count);
    if (classes.t > max_t || classes.t == bound)
        return nullptr;
    find_alphas_and_G(node, &classes, kept.data(), bound);
    return take_result();
}

network_t* xln_k_decomp_node_with_network(node_t* node, int* lambda, int k) {
    /* the node on its minimal support, alone in a network */
    node_t* s = node_simplify(node, nullptr, SIM_ESPRESSO);
    std::vector<int> kept = positions_in(node, lambda, k, s);
    if (kept.size() < 2) {
        node_free(s);
        return nullptr;
    }
    network_t* N = network_create_from_node(s);
    if (node_network(node))
        node_replace(node, s);
    else
        node_free(s);

    /* its internal node, the bound fanins at the same positions */
    node_t* inner = nullptr;
    lsGen_t* gen;
    node_t* candidate;
    foreach_node(N, gen, candidate) {
        if (node_type(candidate) == NODE_INTERNAL)
            inner = candidate;
    }
    if (!inner || !decompose_in_place(N, inner, kept.data(), (int)kept.size())) {
        network_free(N);
        return nullptr;
    }
    network_sweep(N);
    return N;
}

/* ------------------------------------------------------------------------ */
/* Networks                                                                  */
/* ------------------------------------------------------------------------ */

void karp_decomp_network(network_t* network, int k, int single, node_t* node) {
    /* the nodes, minimised */
    array_t* nodes;
    if (single) {
        nodes = array_make(node_t*, 1);
        array_store_last(node_t*, nodes, node);
    } else {
        nodes = network_dfs_from_input(network);
    }
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* current = array_item(node_t*, nodes, i);
        if (node_type(current) == NODE_INTERNAL)
            node_replace(current, node_simplify(current, nullptr, SIM_ESPRESSO));
    }

    /* the first k fanins bound until the node fits */
    std::vector<int> lambda((std::size_t)std::max(k, 0));
    for (int b = 0; b < k; b++)
        lambda[b] = b;
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* current = array_item(node_t*, nodes, i);
        if (node_type(current) != NODE_INTERNAL)
            continue;
        while (node_num_fanin(current) > k) {
            if (!decompose_in_place(network, current, lambda.data(), k)) {
                split_node(network, current, k);
                break;
            }
        }
    }
    array_free(nodes);
    network_sweep(network);
}

network_t* xln_exhaustive_k_decomp_node(node_t* node, int k, int max_fanins) {
    if (node_type(node) != NODE_INTERNAL)
        return nullptr;
    int n = node_num_fanin(node);
    if (!(k < n && n <= max_fanins))
        return nullptr;

    /* every split of the fanins, the first of equally good ones kept */
    array_t* fanins = pld_get_array_of_fanins(node);
    network_t* best = nullptr;
    int best_count = 100000;
    unsigned long long splits = n < 64 ? 1ull << n : 0;
    for (unsigned long long i = 0; i < splits; i++) {
        array_t* bound = array_make(node_t*, 0);
        array_t* free_part = array_make(node_t*, 0);
        xln_generate_fanin_combination(fanins, (long long)i, bound, free_part);
        int size = array_length(bound);
        bool tried = size > 1 && size <= k && array_length(free_part) > 0;
        network_t* N = nullptr;
        if (tried) {
            int* lambda = xln_array_to_indices(bound, node);
            N = xln_k_decomp_node_with_network(node, lambda, size);
            FREE(lambda);
        }
        array_free(bound);
        array_free(free_part);
        if (!N)
            continue;

        /* AND-OR map G and count the nodes */
        node_t* output = nullptr;
        lsGen_t* gen;
        node_t* po;
        foreach_primary_output(N, gen, po) {
            if (!output)
                output = po;
        }
        xln_node_ao_map(node_get_fanin(output, 0), k);
        int count = network_num_internal(N);
        if (count < best_count) {
            if (best)
                network_free(best);
            best = N;
            best_count = count;
        } else {
            network_free(N);
        }
    }
    array_free(fanins);
    return best;
}

int xln_exhaustive_k_decomp_network(network_t* network, xln_options_t* options) {
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (node_type(node) != NODE_INTERNAL)
            continue;

        /* once, or again while it decomposes under REC */
        network_t* N;
        while ((N = xln_exhaustive_k_decomp_node(node, options->support,
                                                  options->MAX_FANINS_K_DECOMP)) != nullptr) {
            pld_replace_node_by_network(node, N);
            network_free(N);
            if (!options->REC)
                break;
        }
        if (node_num_fanin(node) > options->support)
            xln_node_ao_map(node, options->support);
    }
    array_free(order);
    return 0;
}

/* ------------------------------------------------------------------------ */
/* Splits of a fanin array                                                   */
/* ------------------------------------------------------------------------ */

void xln_generate_fanin_combination(array_t* X, long long number, array_t* Y, array_t* Z) {
    /* digit i of the split number, most significant first: 0 bound, 1 free */
    int n = array_length(X);
    for (int i = 0; i < n; i++) {
        int shift = n - 1 - i;
        int digit = shift < 64 ? (int)(((unsigned long long)number >> shift) & 1ull) : 0;
        array_store_last(node_t*, digit ? Z : Y, array_item(node_t*, X, i));
    }
}

void xln_generate_all_fanin_combinations(array_t* X, array_t* Ys, array_t* Zs) {
    int n = array_length(X);
    unsigned long long splits = n < 64 ? 1ull << n : 0;
    for (unsigned long long i = 0; i < splits; i++) {
        array_t* Y = array_make(node_t*, 0);
        array_t* Z = array_make(node_t*, 0);
        xln_generate_fanin_combination(X, (long long)i, Y, Z);
        array_store_last(array_t*, Ys, Y);
        array_store_last(array_t*, Zs, Z);
    }
}

/* ------------------------------------------------------------------------ */
/* Bound-set bookkeeping                                                     */
/* ------------------------------------------------------------------------ */

st_table_t* xln_checking_lambda_indices_create(node_t* node, int* lambda, int k) {
    st_table_t* table = st_init_table(st_ptrcmp, st_ptrhash);
    for (int b = 0; b < k; b++)
        st_insert(table, (const char*)node_get_fanin(node, lambda[b]), (char*)(long)b);
    return table;
}

void xln_checking_lambda_indices(node_t* node, int* lambda, int k) {
    st_table_t* table = xln_checking_lambda_indices_create(node, lambda, k);
    st_foreach(table, k_decomp_free_table_entry, nullptr);
    st_free_table(table);
}

int xln_modify_lambda_indices(node_t* old_node, node_t* new_node, int* lambda, int k) {
    int kept = 0;
    for (int b = 0; b < k; b++) {
        int position = node_get_fanin_index(new_node, node_get_fanin(old_node, lambda[b]));
        if (position >= 0)
            lambda[kept++] = position;
    }
    return kept;
}

int k_decomp_free_table_entry(char* key, char* value, char* arg) {
    (void)key;
    (void)value;
    (void)arg;
    return 2;
}
