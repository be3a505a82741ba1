// Networks held as PLAs and PLAs built into networks: one binary input
// variable per primary input and one output part per primary output.
#include <cstdio>
#include <cstring>

#include "error/error.h"
#include "espresso/espresso.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "st/st.h"
#include "util/util.h"

namespace {

// The shape of a PLA's cube space: n inputs and one output variable of m
// parts from part `outputs` on. Node operations replace the cube space, so
// the builders read it before the first of them.
struct pla_shape_t {
    int inputs;
    int outputs;
    int first_output;
};

// 1 when the space holds binary inputs and exactly one output variable.
int pla_shape(pla_shape_t* shape) {
    if (cube.num_binary_vars + 1 != cube.num_vars)
        return 0;
    shape->inputs = cube.num_binary_vars;
    shape->outputs = cube.var_size[shape->inputs];
    shape->first_output = cube.var_first_part[shape->inputs];
    return 1;
}

// Keeps the PLA's cube space aside while nodes are built, and brings it back.
void keep_pla_space() { save_cube_struct(); }
void restore_pla_space() {
    undefine_cube_size();
    restore_cube_struct();
}

// Copies the input parts of a PLA cube into a node cube over all n inputs;
// an input with both or neither of its parts is left out.
void copy_input_parts(set_t node_cube, const unsigned int* pla_cube, int n) {
    for (int i = 0; i < n; i++) {
        int zero = is_in_set(pla_cube, 2 * i), one = is_in_set(pla_cube, 2 * i + 1);
        if (zero != one && !zero) {
            set_insert(node_cube, 2 * i + 1);
        } else if (zero != one) {
            set_insert(node_cube, 2 * i);
        } else {
            set_insert(node_cube, 2 * i);
            set_insert(node_cube, 2 * i + 1);
        }
    }
}

node_t** copy_fanins(node_t** nodes, int n) {
    node_t** fanin = n ? ALLOC(node_t*, n) : nullptr;
    for (int i = 0; i < n; i++)
        fanin[i] = nodes[i];
    return fanin;
}

void report_taken(const char* name) {
    fprintf(quorerr, "Error reading pla: node %s is already in the network.\n", name);
}

// The primary inputs named by the labels of the positive parts; 0 (after
// the message) when a name is taken.
int add_pla_inputs(network_t* network, PLA_t* pla, int n, node_t** inputs) {
    for (int i = 0; i < n; i++) {
        const char* name = pla->labels[2 * i + 1];
        if (network_find_node(network, name)) {
            report_taken(name);
            return 0;
        }
        inputs[i] = node_alloc();
        inputs[i]->name = util_strsav(name);
        network_add_primary_input(network, inputs[i]);
    }
    return 1;
}

// One node per output over all inputs holding the output's cubes of the
// cover, each named by its label and given a primary output; checked
// refuses taken names. Null after a refusal.
network_t* single_output_network(PLA_t* pla, set_family_t* cover, int checked) {
    pla_shape_t shape;
    if (!pla_shape(&shape))
        return nullptr;
    keep_pla_space();
    network_t* network = network_alloc();
    node_t** inputs = ALLOC(node_t*, shape.inputs + 1);
    int ok = add_pla_inputs(network, pla, shape.inputs, inputs);

    for (int k = 0; ok && k < shape.outputs; k++) {
        const char* name = pla->labels[shape.first_output + k];
        if (checked && network_find_node(network, name)) {
            report_taken(name);
            ok = 0;
            break;
        }
        /* the output's cubes over all inputs */
        set_family_t* F = sf_new(cover->count, 2 * shape.inputs);
        set_t node_cube = set_new(2 * shape.inputs);
        for (int j = 0; j < cover->count; j++) {
            const unsigned int* pla_cube = sf_set(cover, j);
            if (!is_in_set(pla_cube, shape.first_output + k))
                continue;
            set_clear(node_cube, 2 * shape.inputs);
            copy_input_parts(node_cube, pla_cube, shape.inputs);
            F = sf_addset(F, node_cube);
        }
        set_free(node_cube);

        node_t* node = node_create(F, copy_fanins(inputs, shape.inputs), shape.inputs);
        node->name = util_strsav(name);
        network_add_node(network, node);
        network_add_primary_output(network, node);
        node_scc(node);
    }

    FREE(inputs);
    restore_pla_space();
    if (!ok) {
        network_free(network);
        return nullptr;
    }
    return network;
}

} // namespace

PLA_t* network_to_pla(network_t* network) {
    if (!network)
        return nullptr;

    /* step 1: a collapsed copy */
    network_t* copy = network_dup(network);
    network_collapse(copy);
    int n = network_num_pi(copy), m = network_num_po(copy);
    if (n == 0 || m == 0) {
        network_free(copy);
        return nullptr;
    }

    /* step 2: with a don't-care network, each output's don't-care node */
    st_table_t* dc_table = nullptr;
    if (copy->dc_network) {
        network_collapse(copy->dc_network);
        dc_table = attach_dcnetwork_to_network(copy);
    }

    /* step 3: the inputs in input order */
    node_t** inputs = ALLOC(node_t*, n);
    for (int i = 0; i < n; i++)
        inputs[i] = network_get_pi(copy, i);

    /* each output's cover (and don't-care cover) over the inputs, made
       before the PLA's space replaces the node space */
    set_family_t** on_covers = ALLOC(set_family_t*, m);
    set_family_t** dc_covers = ALLOC(set_family_t*, m);
    for (int k = 0; k < m; k++) {
        node_t* po = network_get_po(copy, k);
        node_t* driver = node_get_fanin(po, 0);
        if (driver->type == NODE_PI) {
            node_t* literal = node_literal(driver, 1);
            on_covers[k] = node_sf_adjust(literal, inputs, n);
            node_free(literal);
        } else {
            on_covers[k] = node_sf_adjust(driver, inputs, n);
        }
        dc_covers[k] = nullptr;
        if (dc_table) {
            node_t* dc = find_ex_dc(po, dc_table);
            dc_covers[k] = node_sf_adjust(dc, inputs, n);
            node_free(dc);
        }
    }

    /* step 4: the PLA's space */
    undefine_cube_size();
    cube.num_binary_vars = n;
    cube.num_vars = n + 1;
    cube.var_size = ALLOC(int, n + 1);
    for (int i = 0; i < n; i++)
        cube.var_size[i] = 2;
    cube.var_size[n] = m;
    cube_setup();

    /* step 5: the record and its labels */
    PLA_t* pla = new_PLA();
    PLA_labels(pla);
    for (int i = 0; i < n; i++) {
        const char* name = inputs[i]->name;
        pla->labels[2 * i + 1] = util_strsav(name);
        pla->labels[2 * i] = ALLOC(char, strlen(name) + 5);
        sprintf(pla->labels[2 * i], "%s.bar", name);
    }
    int first_output = cube.var_first_part[n];
    for (int k = 0; k < m; k++)
        pla->labels[first_output + k] = util_strsav(network_get_po(copy, k)->name);
    pla->on_set = sf_new(100, cube.num_parts);
    if (dc_table)
        pla->dc_set = sf_new(100, cube.num_parts);

    /* step 6: every cube with its output's part */
    set_t full = new_cube();
    auto add_cubes = [&](set_family_t* target, set_family_t* cover, int k) {
        for (int j = 0; j < cover->count; j++) {
            set_clear(full, cube.num_parts);
            const unsigned int* c = sf_set(cover, j);
            for (int p = 0; p < 2 * n; p++)
                if (is_in_set(c, p))
                    set_insert(full, p);
            set_insert(full, first_output + k);
            target = sf_addset(target, full);
        }
        return target;
    };
    for (int k = 0; k < m; k++) {
        pla->on_set = add_cubes(pla->on_set, on_covers[k], k);
        sf_free(on_covers[k]);
        if (dc_covers[k]) {
            pla->dc_set = add_cubes(pla->dc_set, dc_covers[k], k);
            sf_free(dc_covers[k]);
        }
    }
    free_cube(full);

    /* step 7: the copy goes */
    FREE(on_covers);
    FREE(dc_covers);
    FREE(inputs);
    if (dc_table)
        st_free_table(dc_table);
    network_free(copy);
    return pla;
}

void discard_pla(PLA_t* pla) {
    if (pla)
        free_PLA(pla);
    undefine_cube_size();
    define_cube_size(20);
}

network_t* pla_to_network(PLA_t* pla) {
    pla_shape_t shape;
    if (!pla_shape(&shape))
        return nullptr;
    keep_pla_space();
    network_t* network = network_alloc();
    int n = shape.inputs, count = pla->on_set->count;
    node_t** inputs = ALLOC(node_t*, n + 1);
    node_t** cube_nodes = ALLOC(node_t*, count + 1);
    int ok = add_pla_inputs(network, pla, n, inputs);

    /* step 2: one node per cube */
    for (int j = 0; ok && j < count; j++) {
        set_family_t* F = sf_new(1, 2 * n);
        set_t node_cube = set_new(2 * n);
        set_clear(node_cube, 2 * n);
        copy_input_parts(node_cube, sf_set(pla->on_set, j), n);
        F = sf_addset(F, node_cube);
        set_free(node_cube);
        cube_nodes[j] = node_create(F, copy_fanins(inputs, n), n);
        network_add_node(network, cube_nodes[j]);
        node_scc(cube_nodes[j]);
    }

    /* step 3: per output the complement of the OR of its cubes, inverted */
    for (int k = 0; ok && k < shape.outputs; k++) {
        set_family_t* F = sf_new(1, 2 * count);
        set_t node_cube = set_new(2 * count);
        set_fill(node_cube, 2 * count);
        for (int j = 0; j < count; j++)
            if (is_in_set(sf_set(pla->on_set, j), shape.first_output + k))
                set_remove(node_cube, 2 * j + 1);
        F = sf_addset(F, node_cube);
        set_free(node_cube);
        node_t* nor = node_create(F, copy_fanins(cube_nodes, count), count);
        network_add_node(network, nor);
        node_scc(nor);

        const char* name = pla->labels[shape.first_output + k];
        if (network_find_node(network, name)) {
            report_taken(name);
            ok = 0;
            break;
        }
        node_t* inverter = node_literal(nor, 0);
        inverter->name = util_strsav(name);
        network_add_node(network, inverter);
        network_add_primary_output(network, inverter);
    }

    FREE(inputs);
    FREE(cube_nodes);
    restore_pla_space();
    if (!ok) {
        network_free(network);
        return nullptr;
    }
    return network;
}

network_t* pla_to_network_single(PLA_t* pla) { return single_output_network(pla, pla->on_set, 1); }

network_t* pla_to_dcnetwork_single(PLA_t* pla) {
    if (!pla->dc_set || pla->dc_set->count == 0)
        return nullptr;
    return single_output_network(pla, pla->dc_set, 0);
}

PLA_t* espresso_read_pla(FILE* file) {
    undefine_cube_size();
    PLA_t* pla = nullptr;
    if (read_pla(file, 1, 0, FD_TYPE, &pla) < 1) {
        discard_pla(pla);
        return nullptr;
    }
    makeup_labels(pla);
    return pla;
}
