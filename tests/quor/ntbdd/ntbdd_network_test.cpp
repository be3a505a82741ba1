// Networks built back from BDDs: constants, single variables, and random
// BDD arrays computing the same functions with one node per BDD node.
#include "ntbdd_test_support.h"

#include "util/util.h"

namespace {

const bool started = ntbdd_test::start_once();

// Input names v0 .. v(n-1) by variable.
array_t* input_names(int n) {
    // The arrays hold pointers into these strings, not copies. Growing the vector can move the
    // strings, so an array stays valid until a later call asks for more names than before. The
    // tests free each array before they ask again.
    static std::vector<std::string> names;
    // The missing names are added before the first pointer is taken, because push_back could
    // invalidate pointers taken earlier.
    for (int i = (int)names.size(); i < n; i++)
        names.push_back("v" + std::to_string(i));
    array_t* array = array_make(char*, 0);
    for (int i = 0; i < n; i++)
        array_store_last(char*, array, (char*)names[i].c_str());
    return array;
}

TEST(NtbddToNetwork, ConstantsAndSingleVariables) {
    bdd_manager_t* manager = ntbdd_start_manager(3);
    array_t* names = input_names(3);
    struct Case {
        const char* what;
        bdd_t* f;
        int inputs;
        const char* driver; // the function of the output's driver, printed
    };
    // Variable 1 is used and not variable 0, so that the input's name must come from the
    // variable's index: the network's first and only input is called v1.
    bdd_t* v1 = bdd_get_variable(manager, 1);
    // Each case owns its BDD and frees it in the loop, which is why the positive case takes a
    // duplicate and v1 itself is freed afterwards.
    const Case cases[] = {
        {"constant 1", bdd_one(manager), 0, "-1-"},
        {"constant 0", bdd_zero(manager), 0, "-0-"},
        {"a positive variable: a buffer of a new input", bdd_dup(v1), 1, "v1"},
        {"a complemented variable", bdd_not(v1), 1, "v1'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        network_t* network = ntbdd_bdd_single_to_network(c.f, "out", names);
        EXPECT_EQ(network_num_pi(network), c.inputs);
        ASSERT_EQ(network_num_po(network), 1);
        node_t* output = network_get_po(network, 0);
        EXPECT_STREQ(output->name, "out");
        node_t* driver = node_get_fanin(output, 0);
        // A primary input has an empty right-hand side, so the text "v1" also proves that a buffer
        // node stands between the input and the output.
        EXPECT_EQ(node_test::rhs(driver), c.driver);
        // The constants create no input, so there is no name to compare.
        if (c.inputs) {
            EXPECT_STREQ(network_get_pi(network, 0)->name, "v1");
        }
        EXPECT_EQ(network_test::invariant_faults(network), "");
        network_free(network);
        bdd_free(c.f);
    }
    bdd_free(v1);
    array_free(names);
    ntbdd_end_manager(manager);
}

TEST(NtbddToNetwork, RandomArraysKeepTheirFunctionsWithOneNodePerBddNode) {
    // The fixed seed gives the same functions in every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 60; round++) {
        int n = 1 + (int)(random() % 8);
        bdd_manager_t* manager = ntbdd_start_manager(n);
        array_t* names = input_names(n);
        /* random functions from random truth tables, some NULL */
        array_t* bdds = array_make(bdd_t*, 0);
        array_t* outputs = array_make(char*, 0);
        std::vector<std::string> output_names;
        for (int k = 0; k < 4; k++)
            output_names.push_back("o" + std::to_string(k));
        std::vector<std::string> tables;
        for (int k = 0; k < 4; k++) {
            std::string table;
            for (int m = 0; m < (1 << n); m++)
                table += random() % 3 == 0 ? '1' : '0';
            bdd_t* f = ntbdd_test::bdd_of_table(manager, table, n);
            // In every third round output 2 becomes NULL and its table is not recorded. The count
            // of tables is then the count of outputs built, 3 instead of 4.
            if (k == 2 && round % 3 == 0) {
                bdd_free(f);
                f = nullptr;
            } else {
                tables.push_back(table);
            }
            array_store_last(bdd_t*, bdds, f);
            // The name is stored even for a NULL function, so that both arrays keep the same index
            // for an output.
            array_store_last(char*, outputs, (char*)output_names[k].c_str());
        }

        network_t* network = ntbdd_bdd_array_to_network(bdds, outputs, names);
        EXPECT_EQ(network_test::invariant_faults(network), "");

        /* inputs only for the variables that occur */
        var_set_t* support = var_set_new(n);
        int expected_nodes = 0;
        {
            array_t* present = array_make(bdd_t*, 0);
            for (int k = 0; k < 4; k++)
                if (bdd_t* f = array_item(bdd_t*, bdds, k)) {
                    var_set_t* s = bdd_get_support(f);
                    var_set_or(support, support, s);
                    var_set_free(s);
                    array_store_last(bdd_t*, present, f);
                }
            /* shared BDD nodes less the constant and the nodes whose both
               children are constants (single literals, never shared) */
            st_table_t* seen = st_init_table(st_ptrcmp, st_ptrhash);
            // The table of seen nodes serves all the roots, so a node reached from two outputs is
            // counted once.
            for (int k = 0; k < array_length(present); k++) {
                bdd_node_t* node;
                bdd_gen_t* gen = bdd_first_node(array_item(bdd_t*, present, k), &node);
                for (; bdd_gen_read_status(gen) == 1; bdd_next_node(gen, &node)) {
                    if (bdd_is_constant(node) || st_lookup(seen, (const char*)node, nullptr))
                        continue;
                    st_insert(seen, (const char*)node, nullptr);
                    bdd_node_t* t = bdd_bdd_T(manager, node);
                    bdd_node_t* e = bdd_bdd_E(manager, node);
                    // A node with two constant children is a plain literal and is not counted. For
                    // v0 xor v1 the root counts and the node of v1 does not, which gives 1, plus 1
                    // for the output's own literal node: 2 internal nodes.
                    if (!(bdd_is_constant(t) && bdd_is_constant(e)))
                        expected_nodes++;
                }
                bdd_gen_free(gen);
            }
            st_free_table(seen);
            array_free(present);
        }
        EXPECT_EQ(network_num_pi(network), var_set_n_elts(support));
        var_set_free(support);

        /* one node per multiplexer BDD node, one literal per output */
        EXPECT_EQ(network_num_internal(network), expected_nodes + (int)tables.size());

        /* the functions, by output name over the inputs by name */
        int table_at = 0;
        for (int k = 0; k < 4; k++) {
            // Skipping here leaves table_at where it is, which keeps it in step with the recorded
            // tables.
            if (!array_item(bdd_t*, bdds, k))
                continue;
            node_t* output = network_find_node(network, output_names[k].c_str());
            ASSERT_NE(output, nullptr);
            std::string table;
            for (int m = 0; m < (1 << n); m++) {
                std::map<node_t*, int> values;
                // Variable 0 is the highest bit of m: with n = 3, m = 4 sets v0 to 1 and v1 and v2
                // to 0. A variable outside the support has no input in the network and is passed
                // over, as it cannot affect the value.
                for (int i = 0; i < n; i++)
                    if (node_t* input =
                            network_find_node(network, ("v" + std::to_string(i)).c_str()))
                        values[input] = (m >> (n - 1 - i)) & 1;
                table += network_test::node_value(output, values) ? '1' : '0';
            }
            EXPECT_EQ(table, tables[table_at++]) << "output " << k;
            // The conversion left the BDDs with the caller. They are freed one by one here, before
            // the manager ends, as array_free releases just the array.
            bdd_free(array_item(bdd_t*, bdds, k));
        }
        network_free(network);
        array_free(bdds);
        array_free(outputs);
        array_free(names);
        ntbdd_end_manager(manager);
    }
}

} // namespace
