// The product machine of two networks with the same node names: the names
// moved aside with ":0", the machines of the outputs, the compared pairs in
// both forms, the copied latches, and the extraction on the product.
#include "seqbdd_test_support.h"

#include <set>

#include "latch/latch.h"

namespace {

// Builds the product of two machines and checks its structure, its functions and the info recorded
// about it. The second network is turned into the product in place, while the first is copied in
// and stays usable. One test calls compute_product_network alone, in both output forms; the other
// two go through extract_product_network_info, which also fills in the initial states, next-state
// inputs and input ordering. Functions are compared as truth tables, so the order of the leaves
// given must match the bit order of the expected strings. Results arrive in an output_info_t that
// the options only point to.
const bool started = ntbdd_test::start_once();

using seqbdd_test::find;

// A failed lookup leaves the variable as it was, so -1 means that the name is not in the table,
// distinct from machines 0 and 1.
int machine_of(output_info_t& info, const char* name) {
    int machine = -1;
    st_lookup_int(info.po_machine, name, &machine);
    return machine;
}

// 1 where z (q0 q1 b against q0:0 q1:0) and w (q0' against q0:0') agree.
std::string expected_equivalence(bool only_z, bool only_w) {
    // Character m of the table is the value for assignment m, whose bits from high to low are b,
    // q0, q1, q0:0, q1:0, the order of the leaves in the test.
    std::string table;
    for (int m = 0; m < 32; m++) {
        int b = m >> 4 & 1, q0 = m >> 3 & 1, q1 = m >> 2 & 1, r0 = m >> 1 & 1, r1 = m & 1;
        // For m = 12 (01100), q0 = q1 = 1 and the rest are 0. Then z is 0 on both sides and
        // agrees, but w differs, so the character is 1 for only_z and 0 for only_w or for neither.
        bool z = (q0 & q1 & b) == (r0 & r1), w = q0 == r0;
        table += (only_z ? z : only_w ? w : (z && w)) ? '1' : '0';
    }
    return table;
}

TEST(ProductNetwork, SameNodeNames) {
    for (int single_output : {1, 0}) {
        SCOPED_TRACE(single_output ? "one equivalence output" : "one output per pair");
        network_t* first = seqbdd_test::read_blif("machine_a.blif");
        network_t* product = seqbdd_test::read_blif("machine_b.blif");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(product, nullptr);
        output_info_t info;
        output_info_init(&info);
        info.single_output = single_output;
        // The network read from machine_b goes in as the second machine and comes out as the
        // product, so the lookups below search it for the names of both.
        compute_product_network(first, product, &info);

        /* the second machine's names carry ":0"; the first's are copied in */
        for (const char* name : {"next_q0:0", "next_q1:0", "t:0", "q0:0", "q1:0", "next_q0",
                                 "next_q1", "t", "q0", "q1", "b"})
            EXPECT_NE(network_find_node(product, name), nullptr) << name;
        // The outputs' own names are gone from the product, although they remain keys of
        // po_machine below.
        for (const char* name : {"z", "w", "z:0", "w:0"})
            EXPECT_EQ(network_find_node(product, name), nullptr) << name;
        EXPECT_EQ(find(product, "q0")->type, NODE_PI);
        EXPECT_EQ(find(product, "b")->type, NODE_PI);
        // The first machine is copied, not consumed: its node t must still be there.
        EXPECT_NE(network_find_node(first, "t"), nullptr);
        EXPECT_EQ(network_test::invariant_faults(product), "");
        EXPECT_EQ(network_test::invariant_faults(first), "");

        /* the machines of the outputs */
        EXPECT_EQ(info.po_machine->num_entries, 8);
        for (const char* name : {"z", "w", "next_q0", "next_q1"})
            EXPECT_EQ(machine_of(info, name), 0) << name;
        for (const char* name : {"z:0", "w:0", "next_q0:0", "next_q1:0"})
            EXPECT_EQ(machine_of(info, name), 1) << name;

        /* the compared pairs */
        std::vector<node_t*> leaves = {find(product, "b"), find(product, "q0"), find(product, "q1"),
                                       find(product, "q0:0"), find(product, "q1:0")};
        // Both forms record two compared pairs, z first and then w; they differ in how the pairs
        // reach the outputs.
        ASSERT_EQ(array_length(info.output_nodes), 2);
        if (single_output) {
            ASSERT_NE(info.equiv_po, nullptr);
            EXPECT_STREQ(node_long_name(info.equiv_po), "equiv:output");
            // With neither flag set, the expected table is 1 only where z and w both agree.
            EXPECT_EQ(network_test::truth_table(info.equiv_po, leaves),
                      expected_equivalence(false, false));
        } else {
            EXPECT_EQ(info.equiv_po, nullptr);
            EXPECT_EQ(network_find_node(product, "equiv:output"), nullptr);
            for (int k = 0; k < 2; k++) {
                node_t* part = array_item(node_t*, info.output_nodes, k);
                // Asserted, because the next lines take fanout 0 of the node.
                ASSERT_EQ(node_num_fanout(part), 1);
                EXPECT_EQ(node_get_fanout(part, 0)->type, NODE_PO);
                // A latch input is an output node too, so being of type NODE_PO is not enough; it
                // has to be a real output.
                EXPECT_TRUE(network_is_real_po(product, node_get_fanout(part, 0)));
                // Pair 0 is checked against z alone and pair 1 against w alone.
                EXPECT_EQ(network_test::truth_table(part, leaves),
                          expected_equivalence(k == 0, k == 1));
            }
        }

        /* the copied latches keep the first machine's initial values */
        EXPECT_EQ(lsLength(product->latch), 4);
        // The first two rows are the copied latches and the last two those already in the product.
        // Only q1 starts at 1, so taking its value from q1:0 would show.
        struct {
            const char* output;
            const char* input;
            int initial;
        } latches[] = {{"q1", "next_q1", 1},
                       {"q0", "next_q0", 0},
                       {"q1:0", "next_q1:0", 0},
                       {"q0:0", "next_q0:0", 0}};
        for (const auto& l : latches) {
            latch_t* latch = latch_from_node(find(product, l.output));
            ASSERT_NE(latch, nullptr) << l.output;
            EXPECT_EQ(latch->latch_input, find(product, l.input));
            EXPECT_EQ(latch->initial_value, l.initial) << l.output;
        }

        output_info_free(&info);
        network_free(first);
        network_free(product);
    }
}

TEST(ProductNetwork, ExtractionOnTheProduct) {
    network_t* first = seqbdd_test::read_blif("machine_a.blif");
    network_t* product = seqbdd_test::read_blif("machine_b.blif");
    output_info_t info;
    output_info_init(&info);
    info.is_product = 1;
    info.single_output = 1;
    // The options keep a pointer to info, so what the extraction finds is read from info
    // afterwards, and info has to outlive the options.
    verif_options_t options = seqbdd_test::options_for(CONSISTENCY_METHOD, &info);
    options.verbose = 1;
    // Starts at 0, so the expected 1 can only come from the call.
    int status = 0;
    auto texts = quor_test::quor_streams_of(
        [&] { status = extract_product_network_info(first, product, &options); });
    EXPECT_EQ(status, 1);
    EXPECT_NE(texts.first.find("compute product network...\n"), std::string::npos);
    EXPECT_NE(texts.first.find("extract network info...\n"), std::string::npos);

    /* both machines start in their states; four next-state inputs */
    EXPECT_EQ(
        network_test::truth_table(info.init_po, {find(product, "q0"), find(product, "q1"),
                                                 find(product, "q0:0"), find(product, "q1:0")}),
        "0000100000000000");
    EXPECT_EQ(array_length(info.next_state_pis), 4);
    EXPECT_EQ(info.pi_ordering->num_entries, 10);

    /* each machine's next-state equivalence, and their conjunction */
    ASSERT_NE(info.machine_equiv[0], nullptr);
    ASSERT_NE(info.machine_equiv[1], nullptr);
    ASSERT_NE(info.consistency_po, nullptr);
    EXPECT_STREQ(node_long_name(info.consistency_po), "consistency:output");
    /* machine m's equivalence reads the next-state inputs of its outputs only */
    for (int m = 0; m < 2; m++) {
        // A fresh set for each machine, because inputs_below only adds to the set it is given.
        std::set<node_t*> below;
        seqbdd_test::inputs_below(info.machine_equiv[m], below);
        for (int j = 0; j < 4; j++) {
            node_t* output = array_item(node_t*, info.next_state_pos, j);
            bool second = std::string(node_long_name(output)).find(":0") != std::string::npos;
            // Relies on next_state_pis and next_state_pos being parallel arrays. For next_q0:0,
            // second is true, so its input must be absent below machine 0 (count 0) and present
            // below machine 1 (count 1).
            EXPECT_EQ(below.count(array_item(node_t*, info.next_state_pis, j)),
                      second == (m == 1) ? 1u : 0u)
                << m << " " << node_long_name(output);
        }
    }
    EXPECT_EQ(network_test::invariant_faults(product), "");
    output_info_free(&info);
    network_free(first);
    network_free(product);
}

} // namespace

namespace {

// As the reader leaves them, latch inputs carry made-up names "[N]" in both
// networks: the product still has one node per name, the first network's
// latch inputs under their own names, and extraction runs on it.
TEST(ProductNetwork, MadeUpLatchInputNames) {
    // Uses read_fixture directly, because the read_blif helper would replace the made-up names by
    // next_ names.
    network_t* first = seqbdd_test::read_fixture("read_blif", "machine_a.blif");
    network_t* product = seqbdd_test::read_fixture("read_blif", "machine_b.blif");
    // The names are saved before the extraction, since it renames the nodes of the second network.
    std::vector<std::string> first_inputs, second_inputs;
    for (lsHandle_t* item = first->latch->first; item; item = item->next)
        first_inputs.push_back(node_long_name(((latch_t*)item->data)->latch_input));
    for (lsHandle_t* item = product->latch->first; item; item = item->next)
        second_inputs.push_back(node_long_name(((latch_t*)item->data)->latch_input));

    output_info_t info;
    output_info_init(&info);
    verif_options_t options = seqbdd_test::options_for(PRODUCT_METHOD, &info);
    int status = 0;
    quor_test::quor_streams_of(
        [&] { status = extract_product_network_info(first, product, &options); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(network_test::invariant_faults(product), "");
    // The first machine's latch inputs must be outputs under their unchanged names, and the
    // second's under the saved name plus the suffix, even where both networks used the same
    // number.
    for (const std::string& name : first_inputs)
        EXPECT_EQ(find(product, name.c_str())->type, NODE_PO) << name;
    for (const std::string& name : second_inputs)
        EXPECT_EQ(find(product, (name + ":0").c_str())->type, NODE_PO) << name;
    EXPECT_EQ(lsLength(product->latch), 4);
    EXPECT_EQ(array_length(info.transition_nodes), 4);
    // The ordering must have as many entries as the product has inputs.
    EXPECT_EQ(info.pi_ordering->num_entries, network_num_pi(product));
    // Released first, while the product nodes it refers to still exist.
    output_info_free(&info);
    network_free(first);
    network_free(product);
}

} // namespace
