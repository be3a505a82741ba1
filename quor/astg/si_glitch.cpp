// Reduction of cubes that may glitch while several signals change at once:
// in every state where two or more signals are enabled, a cube that turns
// on and off during the change (and is not held by another cube) gets one
// more literal on a stable signal, chosen to keep the cover correct, free
// of logic hazards and with the fewest new glitches.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "astg/astg_internal.h"
#include "espresso/espresso.h"
#include "quor.h"
#include "util/util.h"

int g_debug = 0;

namespace {

constexpr int unusable = 1 << 30;

astg_signal_t* input_signal(astg_graph_t* graph, int input) {
    return astg_find_named_signal(graph, array_item(char*, real_pi_names, input));
}

// Writes a literal into input `input` of a cube: 1 may be 0, 2 may be 1,
// 3 either.
void put_literal(set_t cube_set, int input, int literal) {
    set_remove(cube_set, 2 * input);
    set_remove(cube_set, 2 * input + 1);
    if (literal & SI_LITERAL_ZERO)
        set_insert(cube_set, 2 * input);
    if (literal & SI_LITERAL_ONE)
        set_insert(cube_set, 2 * input + 1);
}

// The minterm of a state code over the inputs with every output set; the
// signals in `flip` take the other level.
set_t transition_cube(astg_graph_t* graph, astg_scode code, astg_scode flip) {
    set_t result = set_fill(new_cube(), cube.num_parts);
    for (int i = 0; i < cube.num_binary_vars; i++) {
        astg_signal_t* s = input_signal(graph, i);
        astg_scode bit = s ? s->state_bit : 0;
        bool high = ((code ^ flip) & bit) != 0;
        put_literal(result, i, high ? SI_LITERAL_ONE : SI_LITERAL_ZERO);
    }
    return result;
}

// 1 when every input part of `d` meets the cube `c`.
bool contains_inputs(const unsigned int* d, const unsigned int* c) {
    for (int i = 0; i < cube.num_binary_vars; i++)
        if (!(si_input_literal(d, i) & si_input_literal(c, i)))
            return false;
    return true;
}

int first_output_part() { return cube.var_first_part[cube.output_var]; }
int output_count() { return cube.var_size[cube.output_var]; }

// A logic hazard of changing signal x alone in some state where it is
// enabled: one cube turns off while another turns on and none holds the
// output across.
bool logic_hazard(astg_graph_t* graph, set_family_t* cover, astg_signal_t* x) {
    astg_generator gen;
    astg_state_t* state;
    astg_foreach_state(graph, gen, state) {
        astg_scode code = astg_state_code(state), enabled = astg_state_enabled(state);
        if (!(enabled & x->state_bit))
            continue;
        if (g_debug) {
            fprintf(quorout, "\t....>> checking for logic hazard : ");
            print_state(graph, code);
            fprintf(quorout, "\t");
            print_enabled(graph, code, enabled);
        }
        set_t c1 = transition_cube(graph, code, 0), c2 = transition_cube(graph, code, x->state_bit);
        if (g_debug) {
            fprintf(quorout, "\t....>> c1 = (%s), ", pc1(c1));
            fprintf(quorout, "c2 = (%s) [changing signal = %s]\n", pc2(c2), x->name);
        }
        int outputs = output_count(), first = first_output_part();
        std::vector<int> rises(outputs), falls(outputs), ones(outputs);
        for (int k = 0; k < cover->count; k++) {
            const unsigned int* d = sf_set(cover, k);
            bool in1 = contains_inputs(d, c1), in2 = contains_inputs(d, c2);
            for (int j = 0; j < outputs; j++) {
                if (!is_in_set(d, first + j))
                    continue;
                if (in1 && in2)
                    ones[j]++;
                else if (in1)
                    falls[j]++;
                else if (in2)
                    rises[j]++;
            }
        }
        free_cube(c1);
        free_cube(c2);
        for (int j = 0; j < outputs; j++)
            if (rises[j] > 0 && falls[j] > 0 && ones[j] == 0) {
                if (g_debug)
                    fprintf(quorout, "\t....<< found logic hazard in %s (r=%d,f=%d,1=%d)\n",
                            array_item(char*, real_po_names, j), rises[j], falls[j], 0);
                st_free_gen(gen.state_gen);
                return true;
            }
        if (g_debug)
            fprintf(quorout, "\t....<< no logic hazard in %s\n", x->name);
    }
    return false;
}

// The records: states with two or more enabled signals and no token on a
// choice place, most enabled signals first.
std::vector<multi_change_state> change_states(astg_graph_t* graph) {
    std::vector<astg_vertex_t*> choices;
    if (!astg_is_marked_graph(graph))
        for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
            if (v->kind == ASTG_PLACE && astg_out_degree(v) > 1)
                choices.push_back(v);
    if (g_debug)
        fprintf(quorout, "## %d free-choice places found\n", (int)choices.size());

    array_t* records = array_make(multi_change_state, 0);
    astg_generator gen;
    astg_state_t* state;
    astg_foreach_state(graph, gen, state) {
        astg_scode enabled = astg_state_enabled(state);
        int count = 0;
        for (astg_signal_t* s = graph->first_signal; s; s = s->next)
            count += (enabled & s->state_bit) != 0 && s->state_bit;
        bool at_choice = false;
        astg_generator markings;
        astg_marking_t* marking;
        astg_foreach_marking(state, markings, marking) {
            for (astg_vertex_t* p : choices)
                at_choice = at_choice || astg_get_marked(marking, p);
        }
        if (count >= 2 && !at_choice)
            array_store_last(multi_change_state, records,
                             (multi_change_state{astg_state_code(state), enabled, count, 0}));
    }
    array_sort(records, compare_fanouts);
    std::vector<multi_change_state> sorted;
    for (int i = 0; i < array_length(records); i++) {
        multi_change_state s = array_item(multi_change_state, records, i);
        s.sort_index = i;
        sorted.push_back(s);
        if (g_debug >= 2) {
            print_state(graph, s.code);
            print_enabled(graph, s.code, s.enabled);
            fprintf(quorout, "\t(%d)\n", s.n_enabled);
        }
    }
    array_free(records);
    return sorted;
}

// The cost of reducing cube `q` of W by a literal on input i in state s;
// the trial literal through `literal`.
int reduction_cost(astg_graph_t* graph, set_family_t* F, set_family_t* D, set_family_t* W, int q,
                   int i, const multi_change_state& s,
                   const std::vector<multi_change_state>& records, int* literal) {
    set_t c = sf_set(W, q);
    astg_signal_t* x = input_signal(graph, i);
    if (!x || (s.enabled & x->state_bit) || si_input_literal(c, i) != SI_LITERAL_FREE)
        return unusable;
    bool high = (s.code & x->state_bit) != 0;
    if (high && x->type == ASTG_INPUT_SIG) {
        if (g_debug)
            fprintf(quorout, "\t..>< invalid reduction because of neg output %s\n", x->name);
        return unusable;
    }
    *literal = high ? SI_LITERAL_ZERO : SI_LITERAL_ONE;
    put_literal(c, i, *literal);
    if (g_debug) {
        fprintf(quorout, "\t..> trying reduced cube = ");
        fprint_cube(c);
        fprintf(quorout, "\n");
    }

    /* the half cut off must stay covered by the rest and the don't cares */
    int cost = 0;
    set_t cut = set_save(c);
    put_literal(cut, i, *literal == SI_LITERAL_ZERO ? SI_LITERAL_ONE : SI_LITERAL_ZERO);
    set_family_t* rest = sf_save(F);
    sf_delset(rest, q);
    cubelist_t list = cube2list(rest, D);
    if (!cube_is_covered(list, cut)) {
        if (g_debug) {
            fprintf(quorout, "\t..< invalid reduction because this cube is no longer covered : ");
            fprint_cube(cut);
            fprintf(quorout, "\n");
        }
        cost = unusable;
    } else if (logic_hazard(graph, W, x)) {
        cost = unusable;
    } else {
        for (int k = (int)records.size() - 1; k >= 0; k--) {
            const multi_change_state& other = records[k];
            if (other.sort_index == s.sort_index || !possible_glitch(c, &other, graph, W))
                continue;
            if (other.sort_index < s.sort_index) {
                cost = unusable;
                break;
            }
            cost++;
        }
        if (g_debug && cost < unusable)
            fprintf(quorout, "\t..< reduction is valid (%d additional glitches)\n", cost);
    }
    free_cubelist(list);
    sf_free(rest);
    set_free(cut);
    put_literal(c, i, SI_LITERAL_FREE);
    return cost;
}

// One pass over the records; whether a cube changed.
bool reduction_pass(astg_graph_t* graph, set_family_t* F, set_family_t* D, set_family_t* W,
                    const std::vector<multi_change_state>& records) {
    bool changed = false;
    for (const multi_change_state& s : records)
        for (int q = 0; q < W->count; q++) {
            set_t c = sf_set(W, q);
            if (!possible_glitch(c, &s, graph, W))
                continue;
            int best = unusable, best_input = -1, best_literal = 0;
            for (int i = cube.num_binary_vars - 1; i >= 0; i--) {
                int literal = 0;
                int cost = reduction_cost(graph, F, D, W, q, i, s, records, &literal);
                if (cost < best) {
                    best = cost;
                    best_input = i;
                    best_literal = literal;
                }
            }
            if (best_input < 0) {
                fprintf(quorout, "warning: no valid reduction found for cube :");
                fprint_cube(c);
                fprintf(quorout, "\n\t");
                print_state(graph, s.code);
                print_enabled(graph, s.code, s.enabled);
                continue;
            }
            put_literal(c, best_input, best_literal);
            changed = true;
        }
    return changed;
}

} // namespace

int compare_fanouts(const void* a, const void* b) {
    return ((const multi_change_state*)b)->n_enabled - ((const multi_change_state*)a)->n_enabled;
}

int possible_glitch(const unsigned int* c, const multi_change_state* s, astg_graph_t* graph,
                    set_family_t* W) {
    /* literals turning false (A) and turning true (B) during the change */
    int turning_off = 0, turning_on = 0;
    for (int i = cube.num_binary_vars - 1; i >= 0; i--) {
        int literal = si_input_literal(c, i);
        if (literal == SI_LITERAL_FREE)
            continue;
        astg_signal_t* x = input_signal(graph, i);
        astg_scode bit = x ? x->state_bit : 0;
        bool enabled = (s->enabled & bit) != 0, high = (s->code & bit) != 0;
        if (literal == SI_LITERAL_ZERO) {
            if (!enabled && high)
                return 0;
            if (enabled)
                (high ? turning_on : turning_off)++;
        } else {
            if (!enabled && !high)
                return 0;
            if (enabled)
                (high ? turning_off : turning_on)++;
        }
    }
    if (turning_off == 0 || turning_on == 0)
        return 0;
    if (g_debug) {
        fprintf(quorout, "glitching cube = ");
        fprint_cube(c);
        fprintf(quorout, "\n");
        print_enabled(graph, s->code, s->enabled);
    }

    /* a cube of W holding each output across the change */
    set_t c1 = transition_cube(graph, s->code, 0), c2 = transition_cube(graph, s->code, s->enabled);
    if (g_debug) {
        fprintf(quorout, "\t..> checking for constant 1 : c1 = (%s), ", pc1(c1));
        fprintf(quorout, "c2 = (%s)\n", pc2(c2));
    }
    long product = 1;
    int first = first_output_part();
    for (int j = 0; j < output_count() && product > 0; j++) {
        if (!is_in_set(c, first + j))
            continue;
        int holding = 0;
        for (int k = 0; k < W->count; k++) {
            const unsigned int* d = sf_set(W, k);
            holding += is_in_set(d, first + j) && contains_inputs(d, c1) && contains_inputs(d, c2);
        }
        product *= holding;
    }
    free_cube(c1);
    free_cube(c2);
    if (product == 0) {
        if (g_debug)
            fprintf(quorout, "\t..< no constant 1 cube\n");
        return 1;
    }
    if (g_debug)
        fprintf(quorout, "\t..> detected a constant 1 cube\n");
    return 0;
}

set_family_t* si_reduce_glitches(astg_graph_t* graph, set_family_t* F, set_family_t* D) {
    std::vector<multi_change_state> records = change_states(graph);
    set_family_t* W = sf_save(F);
    while (!records.empty() && reduction_pass(graph, F, D, W, records))
        ;
    sf_free(F);
    return W;
}
