// The circuit of a graph's reachable state graph as BLIF: a latch per
// non-input signal, its next-state function as the state codes where its
// next value is 1, and the unreachable codes as external don't cares.
#include <cstdio>
#include <string>
#include <vector>

#include "astg/astg_internal.h"
#include "latch/latch.h"
#include "network/network.h"
#include "node/node.h"
#include "util/util.h"

char* astg_make_fake_name(astg_graph_t* graph, const char* base, const char* suffix) {
    std::string name = std::string(base) + suffix;
    for (int number = 1; astg_find_named_signal(graph, name.c_str()); number++)
        name = std::string(base) + suffix + std::to_string(number);
    return util_strsav(name.c_str());
}

namespace {

// The inputs of every function: input signals by name, the others by their
// present-state names.
void write_function_inputs(astg_graph_t* graph, const std::vector<std::string>& present,
                           FILE* file) {
    size_t j = 0;
    for (astg_signal_t* s = graph->first_signal; s; s = s->next) {
        if (astg_is_input(s))
            fprintf(file, " %s", s->name);
        else if (astg_is_noninput(s))
            fprintf(file, " %s", present[j++].c_str());
    }
}

// The levels of the non-dummy signals in a code, without separators.
void write_code_row(astg_graph_t* graph, astg_scode code, int value, FILE* file) {
    for (astg_signal_t* s = graph->first_signal; s; s = s->next)
        if (!astg_is_dummy(s))
            fputc((code & s->state_bit) != 0 ? '1' : '0', file);
    fputs(value ? " 1\n" : " 0\n", file);
}

} // namespace

void astg_to_blif(FILE* file, astg_graph_t* graph, const char* latch_type) {
    if (graph->n_noninput_bits == 0) {
        printf("warning: no noninput signals; no network generated.\n");
        return;
    }

    /* present-state and next-state names of the non-input signals */
    std::vector<astg_signal_t*> noninputs;
    std::vector<std::string> present, next;
    for (astg_signal_t* s = graph->first_signal; s; s = s->next) {
        if (!astg_is_noninput(s))
            continue;
        noninputs.push_back(s);
        char* name = astg_make_fake_name(graph, s->name, "_");
        present.push_back(name);
        FREE(name);
        name = astg_make_fake_name(graph, s->name, "_next");
        next.push_back(name);
        FREE(name);
    }

    /* header and latches */
    fprintf(file, ".model %s\n.inputs", graph->name);
    for (astg_signal_t* s = graph->first_signal; s; s = s->next)
        if (astg_is_input(s))
            fprintf(file, " %s", s->name);
    fprintf(file, "\n.outputs");
    for (astg_signal_t* s : noninputs)
        fprintf(file, " %s", s->name);
    fprintf(file, "\n");
    astg_scode initial = 0;
    astg_initial_state(graph, &initial);
    for (size_t j = 0; j < noninputs.size(); j++)
        fprintf(file, ".latch %s %s %s NIL %d\n", next[j].c_str(), present[j].c_str(), latch_type,
                (initial & noninputs[j]->state_bit) != 0);

    /* the states' codes and enabled signals in state-table order, read
       once for all the functions */
    std::vector<std::pair<astg_scode, astg_scode>> states;
    astg_generator gen;
    astg_state_t* state;
    astg_foreach_state(graph, gen, state)
        states.push_back({astg_state_code(state), astg_state_enabled(state)});

    /* next-state functions: 1 where the signal is 1 and stable, or 0 and
       enabled to rise; each output buffers its latch */
    for (size_t j = 0; j < noninputs.size(); j++) {
        fprintf(file, ".names");
        write_function_inputs(graph, present, file);
        fprintf(file, " %s\n", next[j].c_str());
        for (const auto& [code, enabled] : states)
            if ((code ^ enabled) & noninputs[j]->state_bit)
                write_code_row(graph, code, 1, file);
        fprintf(file, ".names %s %s\n1 1\n", present[j].c_str(), noninputs[j]->name);
    }

    /* the unreachable codes are don't cares of every next state */
    char* dont_care = astg_make_fake_name(graph, "DC", "");
    fprintf(file, ".exdc\n.inputs");
    write_function_inputs(graph, present, file);
    fprintf(file, "\n.outputs");
    for (const std::string& name : next)
        fprintf(file, " %s", name.c_str());
    fprintf(file, "\n.names");
    write_function_inputs(graph, present, file);
    fprintf(file, " %s\n", dont_care);
    for (const auto& entry : states)
        write_code_row(graph, entry.first, 0, file);
    for (const std::string& name : next)
        fprintf(file, ".names %s %s\n1 1\n", dont_care, name.c_str());
    fprintf(file, ".end\n");
    FREE(dont_care);
}

node_t* astg_find_pi_or_po(network_t* network, const char* name, int kind) {
    int saved_mode = name_mode;
    name_mode = LONG_NAME_MODE;
    node_t* node = network_find_node(network, name);
    name_mode = saved_mode;
    if (!node)
        return nullptr;
    if (kind == 0)
        return node_type(node) == NODE_PI && network_is_real_pi(network, node) ? node : nullptr;
    if (node_type(node) != NODE_PO || !network_is_real_po(network, node))
        return nullptr;
    if (kind == 1)
        return node;

    /* back from the output through buffers to a latch output */
    node_t* driver = node;
    do {
        if (node_num_fanin(driver) == 0)
            return nullptr;
        driver = node_get_fanin(driver, 0);
    } while (node_function(driver) == FUNC_BUF);
    if (node_type(driver) != NODE_PI || network_is_real_pi(network, driver))
        return nullptr;
    if (kind == 2)
        return driver;
    node_t* latch_input = network_latch_end(driver);
    return latch_input && node_type(latch_input) == NODE_PO &&
                   !network_is_real_po(network, latch_input)
               ? latch_input
               : nullptr;
}
