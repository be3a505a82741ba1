// Hazard-aware two-level logic from the state graph: the network of the
// token flow as a PLA, redundant cubes for every single-signal change
// between reachable states, expansion without an irredundant step, the
// reduction of glitching cubes, and the network rebuilt with its latches.
#include <cstdio>
#include <map>
#include <vector>

#include "astg/astg_internal.h"
#include "latch/latch.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "stg/stg.h"
#include "util/util.h"

int add_red = 1;
int do_reduce = 1;

namespace {

// The state table of the synthesis: a code to the minterm cube of F with
// the outputs of all its minterm cubes.
typedef std::map<astg_scode, set_t> minterm_table;

int first_output_part() { return cube.var_first_part[cube.output_var]; }
int output_count() { return cube.var_size[cube.output_var]; }

// The PLA's labels, or the names given.
void print_names(PLA_t* pla, array_t* inputs, array_t* outputs) {
    fprintf(quorout, "PLA Input Names = ");
    for (int i = 0; i < cube.num_binary_vars; i++)
        fprintf(quorout, "%s ", inputs ? array_item(char*, inputs, i) : pla->labels[2 * i + 1]);
    fprintf(quorout, "\nPLA Output Names = ");
    for (int j = 0; j < output_count(); j++)
        fprintf(quorout, "%s ",
                outputs ? array_item(char*, outputs, j) : pla->labels[first_output_part() + j]);
    fprintf(quorout, "\n");
}

// The last primary-output fanout of a node, or null.
node_t* last_output_fanout(node_t* node) {
    node_t* found = nullptr;
    for (node_t* fanout : node_fanouts(node))
        if (node_type(fanout) == NODE_PO)
            found = fanout;
    return found;
}

// The signal names of the PLA's inputs and outputs; output labels of latch
// inputs become the names of the nodes that drive them.
void name_terminals(network_t* network, PLA_t* pla) {
    int inputs = cube.num_binary_vars, outputs = output_count();
    real_pi_names = array_make(char*, inputs);
    real_po_names = array_make(char*, outputs);
    for (int i = inputs - 1; i >= 0; i--) {
        const char* label = pla->labels[2 * i + 1];
        node_t* node = network_find_node(network, label);
        const char* name = label;
        if (node && network_is_real_pi(network, node))
            name = node_long_name(node);
        else if (node_t* port = node ? last_output_fanout(node) : nullptr)
            name = node_long_name(port);
        array_store(char*, real_pi_names, i, util_strsav(name));
    }
    for (int j = outputs - 1; j >= 0; j--) {
        char*& label = pla->labels[first_output_part() + j];
        node_t* node = network_find_node(network, label);
        const char* name = label;
        if (node && network_is_real_po(network, node)) {
            name = node_long_name(node);
        } else if (node) {
            node_t* latch_output = network_latch_end(node);
            if (node_t* port = latch_output ? last_output_fanout(latch_output) : nullptr)
                name = node_long_name(port);
            char* driver = util_strsav(node_long_name(node_get_fanin(node, 0)));
            array_store(char*, real_po_names, j, util_strsav(name));
            FREE(label);
            label = driver;
            continue;
        }
        array_store(char*, real_po_names, j, util_strsav(name));
    }
}

void free_names(array_t*& names) {
    for (int i = 0; names && i < array_length(names); i++)
        MMfree(array_item(char*, names, i));
    array_free(names);
    names = nullptr;
}

// The first PLA name that is no signal of the graph, or null.
const char* foreign_name(astg_graph_t* graph) {
    for (array_t* names : {real_pi_names, real_po_names})
        for (int i = 0; i < array_length(names); i++)
            if (!astg_find_named_signal(graph, array_item(char*, names, i)))
                return array_item(char*, names, i);
    return nullptr;
}

// 1 when every input literal of the cube is specified and agrees with the
// code.
bool is_minterm_of(astg_graph_t* graph, const unsigned int* c, astg_scode code) {
    for (int i = 0; i < cube.num_binary_vars; i++) {
        astg_signal_t* s = astg_find_named_signal(graph, array_item(char*, real_pi_names, i));
        int wanted = (code & s->state_bit) ? SI_LITERAL_ONE : SI_LITERAL_ZERO;
        if (si_input_literal(c, i) != wanted)
            return false;
    }
    return true;
}

minterm_table build_minterm_table(astg_graph_t* graph, set_family_t* F) {
    minterm_table table;
    astg_generator gen;
    astg_state_t* state;
    astg_foreach_state(graph, gen, state) {
        astg_scode code = astg_state_code(state);
        set_t joined = nullptr;
        for (int k = 0; k < F->count; k++) {
            const unsigned int* c = sf_set(F, k);
            if (!is_minterm_of(graph, c, code))
                continue;
            if (!joined)
                joined = set_save(c);
            else
                for (int j = 0; j < output_count(); j++)
                    if (is_in_set(c, first_output_part() + j))
                        set_insert(joined, first_output_part() + j);
        }
        if (g_debug >= 2) {
            print_state(graph, code);
            if (joined) {
                fprint_cube(joined);
                fprintf(quorout, "\n");
            } else {
                fprintf(quorout, " offset minterm\n");
            }
        }
        if (joined)
            table[code] = joined;
    }
    return table;
}

// The consensus of the minterm cubes of neighbouring states, for every
// single enabled change, joins F.
set_family_t* add_redundant_cubes(astg_graph_t* graph, set_family_t* F,
                                  const minterm_table& table) {
    astg_generator gen;
    astg_state_t* state;
    astg_foreach_state(graph, gen, state) {
        astg_scode code = astg_state_code(state), enabled = astg_state_enabled(state);
        auto first = table.find(code);
        if (first == table.end())
            continue;
        for (astg_signal_t* s = graph->first_signal; s; s = s->next) {
            if (!(enabled & s->state_bit))
                continue;
            auto second = table.find(code ^ s->state_bit);
            if (second == table.end() || cdist(first->second, second->second) != 1)
                continue;
            set_t added = new_cube();
            consensus(added, first->second, second->second);
            if (g_debug >= 2) {
                fprintf(quorout, "#### Adding a cube ");
                print_state(graph, code);
                print_state(graph, code ^ s->state_bit);
                fprint_cube(added);
                fprintf(quorout, "\n");
            }
            F = sf_addset(F, added);
            free_cube(added);
        }
    }
    return F;
}

// Every output's cubes made prime against its off-set, covered cubes
// dropped, without an irredundant step.
set_family_t* expand_by_output(set_family_t* F, set_family_t* R) {
    set_family_t* result = sf_new(F->count, cube.num_parts);
    for (int j = 0; j < output_count(); j++) {
        int part = first_output_part() + j;
        set_family_t* Fj = sf_contain(cof_output(F, part));
        set_family_t* Rj = cof_output(R, part);
        Fj = uncof_output(expand(Fj, Rj, 0), part);
        result = sf_append(result, Fj);
        sf_free(Rj);
    }
    sf_free(F);
    return result;
}

// The redundant cubes and the expansion, with their reports.
set_family_t* add_redundancy(astg_graph_t* graph, set_family_t* F, set_family_t* R,
                             bool hazard_steps) {
    set_family_t* overlap = cv_intersect(F, R);
    if (overlap->count > 0)
        fail("astg/si_min.c", 211, "on-set and off-set are not disjoint\n");
    sf_free(overlap);
    if (hazard_steps) {
        minterm_table table = build_minterm_table(graph, F);
        F = add_redundant_cubes(graph, F, table);
        for (auto& entry : table)
            set_free(entry.second);
    }
    if (g_debug) {
        fprintf(quorout, "Before Expansion\n");
        cprint(F);
    }
    F = expand_by_output(F, R);
    if (g_debug) {
        fprintf(quorout, "After Expansion\n");
        cprint(F);
    }
    return F;
}

// The latches of the flow's network rebuilt in the new one; a latch whose
// output feeds one node only goes with that node and its first fanout.
void rebuild_latches(network_t* from, network_t* to) {
    lsGen_t* gen;
    lsGeneric data;
    for (gen = lsStart(from->latch); lsNext(gen, &data, nullptr) == LS_OK;) {
        latch_t* latch = (latch_t*)data;
        node_t* input = latch->latch_input;
        node_t* i = network_find_node(to, node_long_name(input));
        if (!i && node_num_fanin(input) > 0)
            i = network_find_node(to, node_long_name(node_get_fanin(input, 0)));
        node_t* o = network_find_node(to, node_long_name(latch->latch_output));
        if (!i || !o)
            continue;
        if (node_num_fanout(o) == 1) {
            node_t* f = node_get_fanout(o, 0);
            if (node_type(f) == NODE_INTERNAL && node_num_fanout(f) > 0)
                network_delete_node(to, node_get_fanout(f, 0));
            if (node_num_fanout(f) == 0) {
                network_delete_node(to, f);
                network_delete_node(to, o);
            }
            continue;
        }
        latch_t* made;
        network_create_latch(to, &made, i, o);
        if (!network_is_real_po(to, i) && node_num_fanin(i) > 0)
            network_swap_names(to, i, node_get_fanin(i, 0));
        made->initial_value = latch->initial_value;
        made->current_value = latch->current_value;
        made->synch_type = latch->synch_type;
    }
    lsFinish(gen);
}

} // namespace

network_t* astg_min(network_t* network) {
    PLA_t* pla = network_to_pla(network);
    if (!pla)
        return nullptr;
    network_sweep(network);
    if (g_debug)
        print_names(pla, nullptr, nullptr);
    name_terminals(network, pla);
    if (g_debug)
        print_names(pla, real_pi_names, real_po_names);

    /* the off-set */
    set_family_t*& F = pla->on_set;
    if (!pla->dc_set)
        pla->dc_set = sf_new(0, cube.num_parts);
    pla->off_set = complement(cube2list(F, pla->dc_set));

    /* the hazard steps need every PLA name to be a signal of the graph */
    astg_graph_t* graph = astg_current(network);
    const char* foreign = graph ? foreign_name(graph) : nullptr;
    if (foreign)
        fprintf(quorout, "warning: %s is not a signal of the STG; hazard steps skipped\n",
                foreign);
    bool hazard_steps = graph && !foreign;

    if (!add_red)
        so_espresso(pla, 0);
    else
        F = add_redundancy(graph, F, pla->off_set, hazard_steps);
    if (do_reduce && hazard_steps)
        F = si_reduce_glitches(graph, F, pla->dc_set);

    /* the new network takes both graphs, the name and the latches */
    network_t* result = pla_to_network_single(pla);
    if (result) {
        result->stg = stg_dup(network->stg);
        result->astg = network->astg;
        network->astg = nullptr;
        network_set_name(result, network_name(network));
        rebuild_latches(network, result);
    }
    discard_pla(pla);
    free_names(real_pi_names);
    free_names(real_po_names);
    return result;
}
