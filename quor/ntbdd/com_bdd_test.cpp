// The _bdd_test command: a self-test of the BDD layer on the current
// network.
#include <cinttypes>
#include <cstdint>
#include <string>

#include "command/command.h"
#include "error/error.h"
#include "ntbdd/ntbdd_internal.h"
#include "quor.h"
#include "util/util.h"
#include "var_set/var_set.h"

namespace {

// What the steps share.
struct bdd_test_t {
    // Borrowed from the command; free_test releases the other fields and leaves the network itself
    // in place.
    network_t* network;
    bdd_manager_t* manager;
    // Maps each primary input to its variable index, which is negative until the input has been
    // ordered.
    st_table_t* leaves;
    array_t* inputs;      // primary inputs in list order
    // The strings belong to the nodes. Position here is the variable index, whereas inputs follows
    // the network's list, so the same position in both may mean different inputs.
    array_t* input_names; // by variable
    // Handles owned by the test and freed one by one in free_test.
    array_t* variables;   // by variable
};

void print_bdd(bdd_t* f) {
    fflush(quorout);
    bdd_print(f);
    fflush(stdout);
}

// f as a network named `name` and as a BDD.
void print_both(bdd_test_t* t, bdd_t* f, const char* name) {
    ntbdd_print_as_network(f, name, t->input_names);
    print_bdd(f);
}

// Prints a result both ways and frees it.
void print_result(bdd_test_t* t, bdd_t* r, const char* name) {
    print_both(t, r, name);
    bdd_free(r);
}

// Step 2: every input ordered (the ones no output reaches after the others)
// and its name and variable listed by index.
void order_inputs(bdd_test_t* t) {
    t->leaves = ntbdd_input_leaves(t->network, &t->inputs);
    array_t* outputs = array_make(node_t*, 0);
    lsGen_t* gen;
    node_t* po;
    foreach_primary_output(t->network, gen, po) array_store_last(node_t*, outputs, po);
    // Gives indices in t->leaves to the inputs reached from the outputs; the rest keep a negative
    // index for the loops below.
    array_t* visited = order_dfs(outputs, t->leaves, 0);
    if (visited)
        array_free(visited);
    array_free(outputs);

    // Becomes one more than the largest index given so far. With indices 2, -1, 0, 1 it ends at 3,
    // and the second input then receives 3. Negative entries never change it, so with nothing
    // ordered the numbering starts at 0.
    int next = 0;
    for (int i = 0; i < array_length(t->inputs); i++) {
        int index;
        st_lookup_int(t->leaves, (const char*)array_item(node_t*, t->inputs, i), &index);
        if (index >= next)
            next = index + 1;
    }
    for (int i = 0; i < array_length(t->inputs); i++) {
        node_t* input = array_item(node_t*, t->inputs, i);
        int index;
        st_lookup_int(t->leaves, (const char*)input, &index);
        if (index < 0)
            st_insert(t->leaves, (const char*)input, (char*)(intptr_t)next++);
    }

    t->input_names = array_make(char*, 0);
    t->variables = array_make(bdd_t*, 0);
    // Runs only after every input has an index, because the index is the position stored to;
    // array_store lets positions be filled in any order.
    for (int i = 0; i < array_length(t->inputs); i++) {
        node_t* input = array_item(node_t*, t->inputs, i);
        int index;
        st_lookup_int(t->leaves, (const char*)input, &index);
        array_store(char*, t->input_names, index, input->name);
    }
    fprintf(quorout, "Nodes in leaves table, with variable index: \n");
    for (int i = 0; i < array_length(t->input_names); i++) {
        array_store(bdd_t*, t->variables, i, bdd_get_variable(t->manager, (unsigned int)i));
        fprintf(quorout, " index = %d, name = %s\n", i, array_item(char*, t->input_names, i));
    }
}

// Step 3: the outputs' BDDs back to a network, compared with the network.
void round_trip(bdd_test_t* t) {
    array_t* bdds = array_make(bdd_t*, 0);
    array_t* names = array_make(char*, 0);
    lsGen_t* gen;
    node_t* po;
    foreach_primary_output(t->network, gen, po) {
        // The handles stay at the nodes, so only the array is freed afterwards. Later steps read
        // these BDDs with ntbdd_at_node, which is why the round trip has to come before them.
        array_store_last(bdd_t*, bdds, ntbdd_node_to_bdd(po, t->manager, t->leaves));
        array_store_last(char*, names, po->name);
    }
    // Inputs and outputs take the names of the current network, so both sides of the comparison
    // below use the same ones.
    network_t* rebuilt = ntbdd_bdd_array_to_network(bdds, names, t->input_names);
    array_free(bdds);
    array_free(names);
    error_init();
    int equal = network_verify(t->network, rebuilt, 1);
    network_free(rebuilt);
    if (equal)
        fprintf(quorerr, "\nComposition of ntwk -> bdd -> ntwk is the identity.\n");
    else
        fprintf(quorerr, "Networks are not equivalent.\n");
}

// The last node of the node list that is neither input nor output.
node_t* last_internal_node(network_t* network) {
    // Stays null when the network consists of inputs and outputs alone; the command then uses its
    // first input instead.
    node_t* last = nullptr;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node->type != NODE_PI && node->type != NODE_PO)
            last = node;
    }
    return last;
}

// The output name of a node's function printed as a network: its long
// name, or for a primary input (whose name the printed network's input
// takes) the first output's.
const char* output_name(bdd_test_t* t, node_t* node) {
    return node->type == NODE_PI ? network_get_po(t->network, 0)->name : node_long_name(node);
}

// Step 5: D's function printed and walked.
void show_function(bdd_test_t* t, node_t* d, bdd_t* f) {
    std::string name = node_name(d);
    fprintf(quorout, "\nFunction and BDD for node: %s\n", name.c_str());
    print_both(t, f, output_name(t, d));

    fprintf(quorout, "\nforeach_bdd_node of BDD for node: %s\n", name.c_str());
    bdd_node_t* node;
    // The first node comes with the generator itself, so the body prints before the loop advances.
    // The cube walk below works the same way and reuses gen, so this generator is freed first.
    bdd_gen_t* gen = bdd_first_node(f, &node);
    for (; bdd_gen_read_status(gen) == 1; bdd_next_node(gen, &node))
        fprintf(quorout, " address = %#" PRIxPTR "\n", (uintptr_t)node);
    bdd_gen_free(gen);

    fprintf(quorout, "\nforeach_bdd_cube of BDD for node: %s\n", name.c_str());
    array_t* cube;
    gen = bdd_first_cube(f, &cube);
    for (; bdd_gen_read_status(gen) == 1; bdd_next_cube(gen, &cube)) {
        // One digit per variable. The input count serves as the length because the manager still
        // has just the variables of the inputs; the extra one is created in a later step.
        for (int i = 0; i < array_length(t->inputs); i++)
            fprintf(quorout, "%d", array_item(int, cube, i));
        fprintf(quorout, "\n");
    }
    bdd_gen_free(gen);

    var_set_t* support = bdd_get_support(f);
    fprintf(quorout, "Variable support for node %s has cardinality %d\n", name.c_str(),
            var_set_n_elts(support));
    var_set_print(quorout, support);
    var_set_free(support);
    // Counted over the variables of all inputs, not just the support: with three inputs, f = ab
    // has 2 minterms.
    fprintf(quorout, "Number of minterms in onset of node %s = %f\n", name.c_str(),
            bdd_count_onset(f, t->variables));
}

// Step 8: cofactor, compose, smooth and and_smooth of f.
void operations(bdd_test_t* t, bdd_t* f, bdd_t* g, bdd_t* x, node_t* d, node_t* i, node_t* m) {
    // Copies of the names, held for all the headings below.
    std::string dn = node_name(d), in = node_name(i), mn = node_name(m);
    fprintf(quorout, "cofactor(%s, %s)\n", dn.c_str(), in.c_str());
    print_result(t, bdd_cofactor(f, x), "cofactor");
    fprintf(quorout, "compose(%s, %s, %s)\n", dn.c_str(), in.c_str(), mn.c_str());
    print_result(t, bdd_compose(f, x, g), "compose");
    fprintf(quorout, "smooth(%s, %s)\n", dn.c_str(), in.c_str());
    // x is borrowed from its node, so freeing the array later leaves the handle alone.
    array_t* vars = array_make(bdd_t*, 1);
    array_store_last(bdd_t*, vars, x);
    print_result(t, bdd_smooth(f, vars), "smooth");
    array_free(vars);
    fprintf(quorout, "and_smooth(%s, %s)\n", dn.c_str(), mn.c_str());
    vars = array_make(bdd_t*, 0);
    for (int k = 0; k < array_length(t->inputs); k++)
        array_store_last(bdd_t*, vars, ntbdd_at_node(array_item(node_t*, t->inputs, k)));
    print_result(t, bdd_and_smooth(f, g, vars), "and_smooth");
    array_free(vars);
}

// Step 9: the eight functions and the laws they must keep.
void laws(bdd_test_t* t, bdd_t* f, bdd_t* g, int verbose) {
    bdd_t* fn[8];
    // f and g are duplicated so that the loop at the end can free all eight entries alike while
    // the caller keeps its own handles.
    fn[0] = bdd_dup(g);
    fn[1] = bdd_not(g);
    fn[2] = bdd_dup(f);
    fn[3] = bdd_not(f);
    fn[4] = bdd_and(g, f, 1, 1);
    // The last two arguments are the phases of the operands: fn[4] is gf and fn[5] is g' + f'. So
    // fn[6], the complement of fn[5], must equal fn[4], and fn[7], their union, must be 1
    // everywhere. For g = 1 and f = 0: fn[4] = 0, fn[5] = 1, fn[6] = 0, fn[7] = 1.
    fn[5] = bdd_or(g, f, 0, 0);
    fn[6] = bdd_not(fn[5]);
    fn[7] = bdd_or(fn[4], fn[5], 1, 1);
    if (!bdd_equal(fn[6], fn[4]))
        fprintf(quorerr, "ERROR: De Morgan law violated by BDD package\n");
    if (!bdd_is_tautology(fn[7], 1)) {
        ntbdd_print_as_network(fn[7], "fn_7", t->input_names);
        fprintf(quorerr, "ERROR: fn should have been a tautology\n");
    }
    // gf can be 1 only where g is, so fn[4] has to imply fn[0].
    if (!bdd_leq(fn[4], fn[0], 1, 1)) {
        ntbdd_print_as_network(fn[4], "fn_4", t->input_names);
        ntbdd_print_as_network(fn[0], "fn_0", t->input_names);
        fprintf(quorerr, "ERROR: first fn should have implied the second one\n");
    }
    for (int k = 0; k < 8; k++) {
        if (verbose) {
            fprintf(quorout, "function %d:\n", k);
            ntbdd_print_as_network(fn[k], "bdd_out", t->input_names);
        }
        bdd_free(fn[k]);
    }
}

void free_test(bdd_test_t* t) {
    // ntbdd_end_manager frees only the handles stored at nodes, so these have to go here, before
    // the manager does.
    for (int i = 0; i < array_length(t->variables); i++)
        if (bdd_t* var = array_item(bdd_t*, t->variables, i))
            bdd_free(var);
    array_free(t->variables);
    array_free(t->input_names);
    array_free(t->inputs);
    st_free_table(t->leaves);
    ntbdd_end_manager(t->manager);
}

} // namespace

// The steps depend on their order: order_inputs needs the manager, round_trip needs the indices
// and leaves BDDs at the nodes, and the rest read those BDDs. The status is 1 for bad usage, a
// network without inputs or outputs, or a node without a BDD. A broken law or an unequal round
// trip is reported in the messages only, and the status stays 0.
int com_bdd_test(network_t** network, int argc, char** argv) {
    int verbose = 0;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "v")) != -1;) {
        if (option != 'v') {
            fprintf(quorerr, "usage: _bdd_test [-v]\n");
            return 1;
        }
        verbose = 1;
    }
    if (util_optind != argc) {
        fprintf(quorerr, "usage: _bdd_test [-v]\n");
        return 1;
    }
    bdd_test_t t = {*network, nullptr, nullptr, nullptr, nullptr, nullptr};
    // Both counts are checked before the manager is started, so these returns have nothing to
    // release, and later steps can take input 0 and output 0.
    if (network_num_pi(t.network) == 0) {
        fprintf(quorerr, "current network doesn't have any primary inputs\n");
        return 1;
    }
    if (network_num_po(t.network) == 0) {
        fprintf(quorerr, "%s: network has no primary outputs\n", argv[0]);
        return 1;
    }

    /* step 1 */
    t.manager = ntbdd_start_manager(network_num_pi(t.network));
    fprintf(quorout, "Constants\n");
    // Constants are handles as well and are freed like any other.
    bdd_t* constant = bdd_one(t.manager);
    print_bdd(constant);
    bdd_free(constant);
    constant = bdd_zero(t.manager);
    print_bdd(constant);
    bdd_free(constant);

    /* steps 2 and 3 */
    order_inputs(&t);
    round_trip(&t);

    /* step 4: D, I and M, each with its BDD */
    node_t* d = node_get_fanin(network_get_po(t.network, 0), 0);
    node_t* i = network_get_pi(t.network, 0);
    node_t* m = last_internal_node(t.network);
    if (!m)
        m = i;
    fprintf(quorout, "\nPrimary input: %s\n", node_name(i));
    fprintf(quorout, "Primary output: %s\n", node_long_name(d));
    fprintf(quorout, "An internal node: %s\n", node_name(m));
    // A node can lack a BDD when no output depends on it, since only the outputs' BDDs were asked
    // for. f and g are not yet duplicated here, so free_test releases everything.
    if (!ntbdd_at_node(d) || !ntbdd_at_node(i) || !ntbdd_at_node(m)) {
        free_test(&t);
        return ntbdd_no_bdd(argv[0]);
    }

    /* steps 5 and 6 */
    bdd_t* f = bdd_dup(ntbdd_at_node(d));
    show_function(&t, d, f);
    fprintf(quorout, "\nFunction and BDD for node: %s\n", node_name(m));
    bdd_t* g = bdd_dup(ntbdd_at_node(m));
    print_both(&t, g, output_name(&t, m));

    /* step 7 */
    fprintf(quorout, "make a new variable\n");
    // This variable comes after those of the inputs and has no entry in input_names, so it is
    // printed as a BDD only and not as a network.
    bdd_t* var = bdd_create_variable(t.manager);
    print_bdd(var);
    bdd_free(var);

    /* steps 8 to 10 */
    operations(&t, f, g, ntbdd_at_node(i), d, i, m);
    laws(&t, f, g, verbose);
    // f and g belong to the manager, so they are freed before free_test ends it.
    bdd_free(f);
    bdd_free(g);
    free_test(&t);
    return 0;
}
