// The SAT problem of one stuck-at fault: the good circuit over the fanin
// cones of the outputs the fault reaches, a faulty copy of the fault's
// fanout cone, the stuck line as unit literals, difference variables along
// the paths to the outputs, and the don't-care and reachable-state limits.
#include <vector>

#include "atpg/atpg_internal.h"
#include "util/util.h"

namespace {

// Clause buffers reused across nodes and faults.
int* c_cube_literals = nullptr;
int c_max_fanin = 0;
int* c_sum_literals = nullptr;
int c_max_cubes = 0;

void ensure_capacity(int*& buffer, int& capacity, int needed) {
    if (needed <= capacity)
        return;
    FREE(buffer);
    buffer = ALLOC(int, needed);
    capacity = needed;
}

void add_unit(sat_t* sat, int literal) { array_store_last(int, sat->unit_literals, literal); }

// The literal equals `equal` (both directions of both phases).
void add_equal(sat_t* sat, int literal, int equal) {
    sat_add_implication(sat, sat_neg(equal), sat_neg(literal));
    sat_add_implication(sat, literal, equal);
    sat_add_implication(sat, equal, literal);
    sat_add_implication(sat, sat_neg(literal), sat_neg(equal));
}

int current_of(node_t* node) { return atpg_node_info(node)->current_var; }

// AND, OR and complex nodes, from the cover: every cube a literal, the
// node the OR of those.
void cover_clauses(node_t* node, sat_t* sat, int d) {
    atpg_node_info_t* info = atpg_node_info(node);
    int n_cubes = node->F->count;
    ensure_capacity(c_sum_literals, c_max_cubes, n_cubes);
    ensure_capacity(c_cube_literals, c_max_fanin, node->nin);
    for (int c = n_cubes - 1; c >= 0; c--) {
        set_t cube = sf_set(node->F, c);
        /* the negated literals of the cube, fanins in depth-first order */
        int k = 0;
        for (int j = 0; j < info->num_fanin; j++) {
            int position = info->fanin_order[j];
            unsigned bits = node_variable_bits(cube, position);
            int fanin_literal = current_of(node->fanin[position]);
            if (bits == 1)
                c_cube_literals[k++] = fanin_literal;
            else if (bits == 2)
                c_cube_literals[k++] = sat_neg(fanin_literal);
        }
        if (k == 1) {
            c_sum_literals[c] = sat_neg(c_cube_literals[0]);
            continue;
        }
        int cube_literal = n_cubes == 1 ? d : sat_new_variable(sat);
        c_sum_literals[c] = cube_literal;
        add_sum(sat, c_cube_literals, k, sat_neg(cube_literal));
    }
    if (n_cubes >= 2)
        add_sum(sat, c_sum_literals, n_cubes, d);
}

/* Depth-first walks with stacks of their own: networks may be deeper than
   the call stack allows. */

struct walk_level_t {
    node_t* node;
    int next; // the next fanin (or fanout) to visit
};

// Where a cone's walk starts a primary input: a good literal of its own.
using input_visit_t = void (*)(node_t* input, sat_t* sat, network_t* network, array_t* inputs);

void own_input_variable(node_t* input, sat_t* sat, network_t*, array_t* inputs) {
    array_store_last(node_t*, inputs, input);
    atpg_node_info_t* info = atpg_node_info(input);
    info->good_var = info->current_var = sat_new_variable(sat);
}

// An input of another network takes the literal of its namesake in
// `network`, made (and the namesake listed) when that has none yet.
void namesake_input_variable(node_t* input, sat_t* sat, network_t* network, array_t* inputs) {
    atpg_node_info_t* info = atpg_node_info(input);
    node_t* namesake = network_find_node(network, input->name);
    atpg_node_info_t* match = namesake ? atpg_node_info(namesake) : nullptr;
    if (match && match->visited) {
        info->good_var = info->current_var = match->good_var;
        return;
    }
    info->good_var = info->current_var = sat_new_variable(sat);
    if (match) {
        match->good_var = info->good_var;
        match->visited = 1;
        array_store_last(node_t*, inputs, namesake);
    }
}

// The good circuit of a node's transitive fanin: a variable for every node
// when it is first reached, its clauses after those of its fanins.
void cone(node_t* root, sat_t* sat, network_t* network, array_t* inputs, input_visit_t at_input) {
    if (atpg_node_info(root)->visited)
        return;
    std::vector<walk_level_t> stack;
    auto reach = [&](node_t* node) {
        atpg_node_info_t* info = atpg_node_info(node);
        info->visited = 1;
        if (info->function == FUNC_PI)
            at_input(node, sat, network, inputs);
        else
            info->good_var = info->current_var = sat_new_variable(sat);
        stack.push_back({node, 0});
    };
    reach(root);
    while (!stack.empty()) {
        walk_level_t& level = stack.back();
        atpg_node_info_t* info = atpg_node_info(level.node);
        if (level.next < info->num_fanin) {
            node_t* fanin = level.node->fanin[info->fanin_order[level.next++]];
            if (!atpg_node_info(fanin)->visited)
                reach(fanin);
            continue;
        }
        atpg_node_clause(level.node, sat);
        stack.pop_back();
    }
}

// The fault's fanout cone: every node after all its fanouts in `path`,
// the nodes without fanouts also in `outputs`.
void fault_path_outputs(node_t* start, array_t* path, array_t* outputs) {
    std::vector<walk_level_t> stack;
    atpg_node_info(start)->visited = 1;
    stack.push_back({start, 0});
    while (!stack.empty()) {
        walk_level_t& level = stack.back();
        atpg_node_info_t* info = atpg_node_info(level.node);
        if (level.next < info->num_fanout) {
            node_t* fanout = info->fanout_order[level.next++];
            if (!atpg_node_info(fanout)->visited) {
                atpg_node_info(fanout)->visited = 1;
                stack.push_back({fanout, 0});
            }
            continue;
        }
        array_store_last(node_t*, path, level.node);
        if (info->num_fanout == 0)
            array_store_last(node_t*, outputs, level.node);
        stack.pop_back();
    }
}

void clear_network_marks(network_t* network, bool literals) {
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        atpg_node_info_t* info = atpg_node_info(node);
        info->visited = 0;
        if (literals)
            info->good_var = info->faulty_var = info->diff_var = info->current_var = -1;
    }
}

// The stuck line's good and faulty literals and the faulty copy of the
// fault's node.
void fault_site(fault_t* fault, sat_t* sat, int* good, int* faulty) {
    atpg_node_info_t* info = atpg_node_info(fault->node);
    if (!fault->fanin) {
        *good = info->good_var;
        *faulty = info->faulty_var;
        return;
    }
    atpg_node_info_t* fanin = atpg_node_info(fault->fanin);
    *good = fanin->good_var;
    *faulty = sat_new_variable(sat);
    fanin->faulty_var = fanin->current_var = *faulty;
    atpg_node_clause(fault->node, sat);
}

// Difference variables from the outputs back to the fault's node: each
// implies that good and faulty values differ and that some fanout differs.
void difference_clauses(array_t* path, sat_t* sat) {
    int n = array_length(path);
    for (int i = 0; i < n; i++) {
        node_t* node = array_item(node_t*, path, i);
        atpg_node_info_t* info = atpg_node_info(node);
        int m = info->diff_var = sat_new_variable(sat);
        int row = sat->n_clauses++;
        sm_insert(sat->clauses, row, sat_neg(m));
        sm_insert(sat->clauses, row, info->good_var);
        sm_insert(sat->clauses, row, info->faulty_var);
        row = sat->n_clauses++;
        sm_insert(sat->clauses, row, sat_neg(m));
        sm_insert(sat->clauses, row, sat_neg(info->good_var));
        sm_insert(sat->clauses, row, sat_neg(info->faulty_var));
        if (info->function != FUNC_PO) {
            if (node_num_fanout(node) == 1) {
                int next = atpg_node_info(node_get_fanout(node, 0))->diff_var;
                sat_add_implication(sat, m, next);
                sat_add_implication(sat, sat_neg(next), sat_neg(m));
            } else {
                row = sat->n_clauses++;
                sm_insert(sat->clauses, row, sat_neg(m));
                for (int k = 0; k < node_num_fanout(node); k++)
                    sm_insert(sat->clauses, row, atpg_node_info(node_get_fanout(node, k))->diff_var);
            }
        }
        if (i == n - 1)
            add_unit(sat, m);
    }
}

} // namespace

void atpg_sat_clause_begin() {
    FREE(c_cube_literals);
    FREE(c_sum_literals);
    c_max_fanin = c_max_cubes = 0;
}

void atpg_sat_clause_end() {
    FREE(c_cube_literals);
    FREE(c_sum_literals);
    c_max_fanin = c_max_cubes = 0;
}

void atpg_clause_buffer_sizes(int* cube_capacity, int* sum_capacity) {
    *cube_capacity = c_max_fanin;
    *sum_capacity = c_max_cubes;
}

void add_sum(sat_t* sat, int* literals, int k, int a) {
    if (k == 0) {
        add_unit(sat, sat_neg(a));
        return;
    }
    for (int i = k - 1; i >= 0; i--) {
        sat_add_implication(sat, literals[i], a);
        sat_add_implication(sat, sat_neg(a), sat_neg(literals[i]));
    }
    if (k == 1) {
        sat_add_implication(sat, sat_neg(literals[0]), sat_neg(a));
        sat_add_implication(sat, a, literals[0]);
        return;
    }
    int row = sat->n_clauses++;
    for (int i = 0; i < k; i++)
        sm_insert(sat->clauses, row, literals[i]);
    sm_insert(sat->clauses, row, sat_neg(a));
}

void atpg_node_clause(node_t* node, sat_t* sat) {
    int d = current_of(node);
    switch (atpg_node_info(node)->function) {
    case FUNC_PI:
        break;
    case FUNC_PO:
    case FUNC_BUF:
        add_equal(sat, d, current_of(node->fanin[0]));
        break;
    case FUNC_INV:
        add_equal(sat, d, sat_neg(current_of(node->fanin[0])));
        break;
    case FUNC_ZERO:
        add_unit(sat, sat_neg(d));
        break;
    case FUNC_ONE:
        add_unit(sat, d);
        break;
    case FUNC_AND:
    case FUNC_OR:
    case FUNC_COMPLEX:
        cover_clauses(node, sat, d);
        break;
    default:
        fail("atpg/atpg_clauses.c", 144, "illegal node function");
    }
}

int atpg_network_fault_clauses(atpg_sim_sat_info_t* sim, atpg_sim_sat_info_t* exdc_sim,
                               seq_info_t* seq_info, fault_t* fault) {
    sat_t* sat = sim->sat;
    network_t* network = sim->network;

    /* the fault's fanout cone and the outputs it reaches */
    clear_network_marks(network, true);
    array_t* path = array_make(node_t*, 16);
    array_t* outputs = array_make(node_t*, 4);
    fault_path_outputs(fault->node, path, outputs);
    clear_network_marks(network, false);

    /* good circuit */
    array_t* inputs = array_make(node_t*, 16);
    for (int i = 0; i < array_length(outputs); i++)
        cone(array_item(node_t*, outputs, i), sat, network, inputs, own_input_variable);

    /* faulty copy of the fanout cone */
    for (int i = array_length(path) - 1; i >= 0; i--) {
        node_t* node = array_item(node_t*, path, i);
        atpg_node_info_t* info = atpg_node_info(node);
        info->faulty_var = info->current_var = sat_new_variable(sat);
        if (node != fault->node)
            atpg_node_clause(node, sat);
    }

    /* the stuck line */
    int good, faulty;
    fault_site(fault, sat, &good, &faulty);
    if (fault->value) {
        add_unit(sat, sat_neg(good));
        add_unit(sat, faulty);
    } else {
        add_unit(sat, good);
        add_unit(sat, sat_neg(faulty));
    }

    /* a path of differences, and some primary output must differ */
    difference_clauses(path, sat);
    int observation = sat->n_clauses++;
    for (int i = 0; i < array_length(outputs); i++) {
        node_t* output = array_item(node_t*, outputs, i);
        if (atpg_node_info(output)->function == FUNC_PO)
            sm_insert(sat->clauses, observation, atpg_node_info(output)->diff_var);
    }

    /* a difference counts only where the output is no don't care */
    if (exdc_sim) {
        clear_network_marks(exdc_sim->network, false);
        for (int i = 0; i < array_length(outputs); i++) {
            node_t* output = array_item(node_t*, outputs, i);
            if (atpg_node_info(output)->function != FUNC_PO)
                continue;
            node_t* dc = network_find_node(exdc_sim->network, output->name);
            if (!dc)
                continue;
            cone(dc, sat, network, inputs, namesake_input_variable);
            int diff = atpg_node_info(output)->diff_var;
            int dc_literal = atpg_node_info(dc)->good_var;
            sat_add_implication(sat, diff, sat_neg(dc_literal));
            sat_add_implication(sat, dc_literal, sat_neg(diff));
        }
    }

    /* the present state must be reachable */
    if (seq_info && seq_info->reachable_network) {
        network_t* reachable = seq_info->reachable_network;
        clear_network_marks(reachable, false);
        node_t* output = network_get_po(reachable, 0);
        cone(output, sat, network, inputs, namesake_input_variable);
        add_unit(sat, atpg_node_info(output)->good_var);
    }

    /* the problem's input variables */
    int n = array_length(inputs);
    for (int i = n - 1; i >= 0; i--) {
        node_t* input = array_item(node_t*, inputs, i);
        atpg_sat_var_t var = {atpg_node_info(input)->good_var, input};
        array_store(atpg_sat_var_t, sim->sat_vars, i, var);
    }
    array_free(inputs);
    array_free(path);
    array_free(outputs);
    return n;
}
