// The product method of the Prl commands: the latch and variable order, the
// transition parts, images and reverse images by incremental and-smooth,
// and the names of the variables.
#include <cstdint>
#include <cstring>
#include <string>

#include "latch/latch.h"
#include "ntbdd/ntbdd.h"
#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "seqbdd/seqbdd_internal.h"
#include "util/util.h"

namespace {

// The latch inputs (outputs that are not real), in output-list order.
array_t* latch_inputs_of(network_t* network) {
    array_t* inputs = array_make(node_t*, 0);
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) if (!network_is_real_po(network, output))
        array_store_last(node_t*, inputs, output);
    return inputs;
}

// step 2: the latch inputs in the order of the set heuristic over their
// supports, then the real outputs.
array_t* choose_po_order(network_t* network, prl_options_t* options) {
    // Entry k of latch_inputs and entry k of supports concern the same latch, so the indices the
    // heuristic returns select nodes directly. An order of 2, 0, 1 puts latch_inputs[2],
    // latch_inputs[0] and latch_inputs[1] first in po_order, with the real outputs after them.
    array_t* latch_inputs = latch_inputs_of(network);
    array_t* supports = extract_support_info(network, latch_inputs);
    // The set record borrows the array's storage, so supports must stay alive and unchanged until
    // the heuristic has returned.
    set_info_t sets{network_num_pi(network), array_length(supports), (var_set_t**)supports->data};
    array_t* order = Prl_OrderSetHeuristic(&sets, options->verbose, options->ordering_depth);
    array_t* po_order = array_make(node_t*, network_num_po(network));
    for (int k = 0; k < array_length(order); k++)
        array_store_last(node_t*, po_order,
                         array_item(node_t*, latch_inputs, array_item(int, order, k)));
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) if (network_is_real_po(network, output))
        array_store_last(node_t*, po_order, output);
    for (int k = 0; k < array_length(supports); k++)
        var_set_free(array_item(var_set_t*, supports, k));
    array_free(supports);
    array_free(order);
    array_free(latch_inputs);
    return po_order;
}

// Hands out the variable indices in order and records each new input.
class index_assigner_t {
  public:
    index_assigner_t(prl_seq_info_t* info, prl_options_t* options)
        : info_(info), options_(options) {}

    // steps 4 and 5: the unindexed inputs of the root's fanin, depth first
    void add_inputs_of(node_t* root) {
        array_t* roots = array_make(node_t*, 1);
        array_store_last(node_t*, roots, root);
        array_t* reached = order_nodes(roots, 1);
        array_free(roots);
        for (int k = 0; reached && k < array_length(reached); k++) {
            node_t* input = array_item(node_t*, reached, k);
            if (input)
                add_input(input);
        }
        if (reached)
            array_free(reached);
    }

    // step 7 (add_new_inputs): one input, when it has no index yet
    void add_input(node_t* input) {
        // Prl_ProductBddOrder enters each primary input with -1, so an index of 0 or more means an
        // earlier cone has numbered it. The first cone to reach a shared input decides its place.
        int index = -1;
        st_lookup_int(info_->leaves, (const char*)input, &index);
        if (index >= 0)
            return;
        // next_ also numbers the next-state variables, and both paths append one name per id, so
        // var_names[id] names variable id. pi_nodes and pi_vars skip the next-state variables, so
        // their positions are not ids.
        int id = next_++;
        st_insert(info_->leaves, (const char*)input, (char*)(intptr_t)id);
        array_store_last(char*, info_->var_names, util_strsav(node_long_name(input)));
        array_store_last(node_t*, info_->pi_nodes, input);
        array_store_last(bdd_t*, info_->pi_vars, bdd_get_variable(info_->manager, (unsigned)id));
        // This is a second handle to the same variable, because Prl_SeqInfoFree frees the entries
        // of pi_vars as well as those of input_vars and state_vars.
        bdd_t* var = bdd_get_variable(info_->manager, (unsigned)id);
        if (network_is_real_pi(info_->network, input))
            array_store_last(bdd_t*, info_->input_vars, var);
        else
            array_store_last(bdd_t*, info_->state_vars, var);
        if (options_->verbose > 1)
            fprintf(quorout, "set var id: %s <id=%d>\n", node_long_name(input), id);
    }

    // the next-state variable of the latch at position k of po_order
    void add_next_state_variable(int k) {
        // The id comes right after those of the latch's own cone. If the first latch reaches a and
        // s0, and the second a and s1, in that order, the ids run a=0, s0=1, y:0=2, s1=3, y:1=4.
        int id = next_++;
        array_store_last(char*, info_->var_names, util_strsav(("y:" + std::to_string(k)).c_str()));
        array_store_last(bdd_t*, info_->next_vars_by_latch,
                         bdd_get_variable(info_->manager, (unsigned)id));
    }

  private:
    prl_seq_info_t* info_;
    prl_options_t* options_;
    int next_ = 0;
};

// "%s<id=%d> " per entry, a newline after every eighth and at the end.
template <typename Entry> void print_id_list(int n, Entry entry) {
    for (int i = 0; i < n; i++) {
        int id;
        // entry writes id, so it needs a statement of its own: inside the fprintf call the order
        // of argument evaluation would be unspecified.
        const char* name = entry(i, &id);
        fprintf(quorout, "%s<id=%d> ", name, id);
        if ((i + 1) % 8 == 0)
            fprintf(quorout, "\n");
    }
    // The loop has already ended the line when n is a nonzero multiple of eight: 8 entries give
    // one newline, 10 give two, and an empty list gives one.
    if (n == 0 || n % 8 != 0)
        fprintf(quorout, "\n");
}

// step 9: the verbose listings of the order
void report_order(prl_seq_info_t* info, prl_options_t* options) {
    if (options->verbose >= 1) {
        fprintf(quorout, "Variable ordering selected for product method:\n");
        print_id_list(array_length(info->var_names), [&](int i, int* id) {
            *id = i;
            return array_item(char*, info->var_names, i);
        });
    }
    if (options->verbose >= 2) {
        fprintf(quorout, "Checking the indices of input variables ... \n");
        print_id_list(array_length(info->pi_nodes), [&](int i, int* id) {
            node_t* input = array_item(node_t*, info->pi_nodes, i);
            *id = -1;
            st_lookup_int(info->leaves, (const char*)input, id);
            if (*id < 0 || *id >= array_length(info->var_names))
                fail("seqbdd/prl_util", __LINE__, "input variable index out of range");
            return node_long_name(input);
        });
        fprintf(quorout, "Check passed. \n");
    }
}

} // namespace

array_t* Prl_OrderSetHeuristic(set_info_t* info, int verbose, int depth) {
    /* below depth 1 the greedy choice at every level */
    return find_set_order(info, depth < 0 ? 0 : depth, verbose);
}

// Needs info->network set beforehand. It overwrites the order fields without freeing what they
// held, so it must run once per record.
void Prl_ProductBddOrder(prl_seq_info_t* info, prl_options_t* options) {
    network_t* network = info->network;

    /* steps 1 and 2: the latch order */
    info->po_order = choose_po_order(network, options);

    /* step 3: no input has an index yet */
    info->leaves = st_init_table(st_ptrcmp, st_ptrhash);
    lsGen_t* gen;
    node_t* input;
    foreach_primary_input(network, gen, input)
        st_insert(info->leaves, (const char*)input, (char*)(intptr_t)-1);
    int n_latches = 0;
    for (int k = 0; k < array_length(info->po_order); k++)
        if (!network_is_real_po(network, array_item(node_t*, info->po_order, k)))
            n_latches++;
    // The primary inputs include the latch outputs, and each latch adds one next-state variable:
    // two real inputs and three latches give 5 + 3 = 8.
    info->manager = ntbdd_start_manager(network_num_pi(network) + n_latches);
    info->var_names = array_make(char*, 0);
    info->pi_nodes = array_make(node_t*, 0);
    info->pi_vars = array_make(bdd_t*, 0);
    info->input_vars = array_make(bdd_t*, 0);
    info->state_vars = array_make(bdd_t*, 0);
    info->next_vars_by_latch = array_make(bdd_t*, 0);
    info->next_vars_by_state = array_make(bdd_t*, 0);

    /* steps 4 to 6: the inputs each output needs first, the next-state
       variable after its latch's inputs, then the inputs of no cone */
    index_assigner_t assigner(info, options);
    for (int k = 0; k < array_length(info->po_order); k++) {
        node_t* output = array_item(node_t*, info->po_order, k);
        assigner.add_inputs_of(output);
        if (k < n_latches)
            assigner.add_next_state_variable(k);
    }
    // Inputs outside the cones still need an index, because initial_states looks up the output of
    // a latch even when it feeds nothing.
    foreach_primary_input(network, gen, input) assigner.add_input(input);

    /* step 8: the next-state variable of each present-state input */
    for (int i = 0; i < array_length(info->pi_nodes); i++) {
        // add_input filled state_vars in this same order and also set the real inputs apart, so
        // entry i of next_vars_by_state and of state_vars belong to one latch. The substitutions
        // in the image methods pair the two arrays by position.
        node_t* pi = array_item(node_t*, info->pi_nodes, i);
        if (network_is_real_pi(network, pi))
            continue;
        node_t* latch_input = network_latch_end(pi);
        for (int k = 0; k < n_latches; k++)
            if (array_item(node_t*, info->po_order, k) == latch_input)
                array_store_last(bdd_t*, info->next_vars_by_state,
                                 bdd_dup(array_item(bdd_t*, info->next_vars_by_latch, k)));
    }

    /* step 9 */
    report_order(info, options);
}

void Prl_ProductInitSeqInfo(prl_seq_info_t* info, prl_options_t*) {
    // Part k is true where y:k equals function k, so next_state_fns must follow po_order. For the
    // function a AND b, the part holds at a=1, b=1, y=1 and at a=0, b=1, y=0, but not at a=1, b=1,
    // y=0.
    int n = array_length(info->next_state_fns);
    info->transition_parts = array_make(bdd_t*, n);
    for (int k = 0; k < n; k++)
        array_store_last(bdd_t*, info->transition_parts,
                         bdd_xnor(array_item(bdd_t*, info->next_state_fns, k),
                                  array_item(bdd_t*, info->next_vars_by_latch, k)));
}

// Must run while the manager still exists. transition_parts is null when the time limit ran out
// before the parts were built, hence the tests; clearing the fields makes a second call do
// nothing.
void Prl_ProductFreeSeqInfo(prl_seq_info_t* info, prl_options_t*) {
    if (info->next_vars_by_latch)
        Prl_FreeBddArray(info->next_vars_by_latch);
    if (info->next_vars_by_state)
        Prl_FreeBddArray(info->next_vars_by_state);
    if (info->transition_parts)
        Prl_FreeBddArray(info->transition_parts);
    info->next_vars_by_latch = info->next_vars_by_state = info->transition_parts = nullptr;
}

bdd_t* BddIncrAndSmooth(prl_seq_info_t* info, bdd_t* care, array_t* keep, prl_options_t* options) {
    // keep lists the variables that remain in the result; the others are smoothed out as the parts
    // are conjoined with care. Each variable has a name, so the length of var_names is the
    // variable count.
    incr_and_smooth_settings_t settings{array_length(info->var_names), options->verbose, false};
    return incr_and_smooth(info->manager, info->transition_parts, care, keep, settings);
}

bdd_t* Prl_ProductComputeNextStates(bdd_t* set, prl_seq_info_t* info, prl_options_t* options) {
    bdd_t* image;
    if (bdd_is_tautology(set, 0))
        image = bdd_dup(set);
    else
        image = BddIncrAndSmooth(info, set, info->next_vars_by_state, options);
    if (!image)
        return nullptr;
    // The image is over next-state variables. Renaming them to present-state variables lets the
    // caller, who owns the result, feed it back in as the next set.
    bdd_t* result = bdd_substitute(image, info->next_vars_by_state, info->state_vars);
    if (result && options->verbose >= 3) {
        fprintf(quorout, "(%d->%d)]", bdd_size(image), bdd_size(result));
        fflush(quorout);
    }
    bdd_free(image);
    return result;
}

// pi_vars holds the real inputs as well as the present-state variables, so the result describes
// pairs of state and input that lead into the set, not states alone. Prl_GetOneEdge splits one
// pair of such a set.
bdd_t* Prl_ProductReverseImage(bdd_t* set, prl_seq_info_t* info, prl_options_t* options) {
    bdd_t* next = bdd_substitute(set, info->state_vars, info->next_vars_by_state);
    if (!next)
        return nullptr;
    bdd_t* result = BddIncrAndSmooth(info, next, info->pi_vars, options);
    bdd_free(next);
    return result;
}

// The result is indexed by variable id, so a next-state variable keeps its place as null: a, s,
// y:0 becomes a, s, null. The strings still belong to var_names, so the caller frees the array
// only.
array_t* Prl_ProductExtractNetworkInputNames(prl_seq_info_t* info) {
    int n = array_length(info->var_names);
    array_t* names = array_make(char*, n);
    for (int i = 0; i < n; i++) {
        char* name = array_item(char*, info->var_names, i);
        array_store_last(char*, names, strncmp(name, "y:", 2) == 0 ? nullptr : name);
    }
    return names;
}
