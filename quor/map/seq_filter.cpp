// The sequential filter of tree covering: which matches suit their root
// (combinational patterns at combinational nodes, latch patterns of the
// latch's own type fed back by the latch's own output), and the transitive
// fanin test it relies on.
#include <cstdio>
#include <vector>

#include "latch/latch.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "quor.h"
#include "st/st.h"

namespace {

// Reject lines are printed from this debug level down.
bool verbose_rejects(int debug) { return debug < -3; }

const char* first_gate_name(prim_t* prim) {
    return prim->gates->first ? ((lib_gate_t*)prim->gates->first->data)->name : "";
}

bool is_inverter(node_t* node) { return node_function(node) == FUNC_INV; }

// true when `target` is reached from `source` through two inverters.
bool through_two_inverters(node_t* source, node_t* target) {
    for (node_t* first : node_fanouts(source)) {
        if (!is_inverter(first))
            continue;
        for (node_t* second : node_fanouts(first))
            if (second == target && is_inverter(second))
                return true;
    }
    return false;
}

bool reaches(node_t* node, node_t* target, st_table_t* visited) {
    if (node == target)
        return true;
    if (node_type(node) == NODE_PI || st_lookup(visited, (char*)node, nullptr))
        return false;
    st_insert(visited, (char*)node, nullptr);
    for (int i = 0; i < node_num_fanin(node); i++)
        if (reaches(node_get_fanin(node, i), target, visited))
            return true;
    return false;
}

} // namespace

int is_transitive_fanin(node_t* node, node_t* target) {
    st_table_t* visited = st_init_table(st_ptrcmp, st_ptrhash);
    bool found = reaches(node, target, visited);
    st_free_table(visited);
    return found ? 1 : 0;
}

int seq_filter(prim_t* prim, int debug) {
    node_t* root = map_prim_get_root(prim);
    bool verbose = verbose_rejects(debug);

    /* 1: combinational nodes take combinational patterns */
    node_t* latch_output = network_latch_end(root);
    if (!latch_output) {
        if (prim->type == COMBINATIONAL)
            return 1;
        if (verbose)
            fprintf(quorout, "\t--REJECT %s: Need combinational gate at %s\n",
                    first_gate_name(prim), node_name(root));
        return 0;
    }

    /* 2: a latch takes patterns of its own type */
    latch_t* latch = latch_from_node(root);
    if (!latch || latch->synch_type != prim->type) {
        if (verbose)
            fprintf(quorout, "\t--REJECT %s: Gate type mismatch at %s\n", first_gate_name(prim),
                    node_name(root));
        return 0;
    }

    /* 3: the pattern's feedback is the latch's own output */
    int feedback = -1;
    for (int i = 0; i < prim->ninputs && feedback < 0; i++)
        if (prim->inputs[i]->latch_output)
            feedback = i;
    if (feedback < 0)
        return 1;
    node_t* bound = prim->inputs[feedback]->binding;
    if (bound != latch_output && !through_two_inverters(latch_output, bound)) {
        if (verbose) {
            fprintf(quorout, "\t--REJECT %s at %s: Latch outputs don't match\n",
                    first_gate_name(prim), node_name(root));
            fprintf(quorout, "\t\t[[Graph latch output = %s, Prim latch output = %s]]\n",
                    node_name(latch_output), node_name(bound));
        }
        return 0;
    }

    /* 4: no other input depends on the latch output */
    for (int i = 0; i < prim->ninputs; i++) {
        node_t* other = prim->inputs[i]->binding;
        if (i == feedback || !is_transitive_fanin(other, latch_output))
            continue;
        if (verbose) {
            fprintf(quorout, "\t--REJECT %s at %s: Latch output is not unique\n",
                    first_gate_name(prim), node_name(root));
            fprintf(quorout, "\t\t[[Multiple latch ouputs are %s and %s]]\n", node_name(bound),
                    node_name(other));
        }
        return 0;
    }
    return 1;
}
