// The network record: attributes, adding, finding, renaming and deleting
// nodes, the output forms, fake names and the don't-care pairing. The
// record's invariants are checked after every operation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/network.h"
#include "network_test_support.h"
#include "node/node_internal.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::invariant_faults;
using network_test::names_of;
using network_test::node_of;

TEST(Network, FreshNetworkIsEmptyAndUnnamed) {
    network_t* network = network_alloc();
    EXPECT_STREQ(network_name(network), "unknown");
    std::string name = "model";
    // The caller's buffer is altered after the call, which shows that the network keeps a copy.
    // The returned pointer is the stored string itself, not a second copy.
    char* stored = network_set_name(network, name.c_str());
    name[0] = 'X';
    EXPECT_STREQ(network_name(network), "model");
    EXPECT_EQ(stored, network->name);

    // An index outside the list gives null rather than an error: 0 on an empty list here, and
    // below the index equal to the count.
    EXPECT_EQ(network_get_pi(network, 0), nullptr);
    node_t* a = add_input(network, "a");
    node_t* f = add_internal(network, "f", {a}, {"1"});
    // The three nodes are one of each kind, so every count below must be 1; a wrong list would
    // show as 0 or 2.
    node_t* out = network_add_primary_output(network, f);
    EXPECT_EQ(network_num_pi(network), 1);
    EXPECT_EQ(network_num_po(network), 1);
    EXPECT_EQ(network_num_internal(network), 1);
    EXPECT_EQ(network_get_pi(network, 0), a);
    EXPECT_EQ(network_get_pi(network, network_num_pi(network)), nullptr);
    EXPECT_EQ(network_get_po(network, 0), out);
    EXPECT_EQ(network_get_po(network, 1), nullptr);
    EXPECT_EQ(network_dc_network(network), nullptr);
    EXPECT_EQ(invariant_faults(network), "");

    /* BDD managers go to the front of their list */
    int first, second;
    // Addresses of plain ints are enough because the list holds bare pointers. They are still
    // listed when the network is freed, so freeing must not look behind them.
    network_add_bdd(network, &first);
    lsHandle_t* handle = network_add_bdd(network, &second);
    EXPECT_EQ(lsFetchHandle(handle), (lsGeneric)&second);
    EXPECT_EQ(network_bdd_list(network)->first->data, (lsGeneric)&second);
    network_free(network);
}

TEST(Network, AddedNodesGetTypesNamesAndFanouts) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    // The same node is read at pins 0 and 1. Each pin needs its own fanout record, so a ends with
    // two records for one reader, the one of pin 1 ahead of that of pin 0.
    node_t* unnamed = add_internal(network, nullptr, {a, a}, {"10"});
    EXPECT_EQ(unnamed->type, NODE_INTERNAL);
    int number;
    EXPECT_TRUE(node_is_madeup_name(unnamed->name, &number));
    EXPECT_NE(unnamed->short_name, nullptr);
    EXPECT_EQ(network_find_node(network, unnamed->name), unnamed);
    EXPECT_EQ(network_find_node(network, "absent"), nullptr);
    EXPECT_EQ(network_test::fanouts_of(a),
              std::string(unnamed->name) + ":1 " + unnamed->name + ":0");

    /* an input loses its fanins; a taken short name is renewed */
    node_t* b = node_of("b", {a});
    // The node arrives with a fanin and with a copy of a's short name. Adding it as an input must
    // drop the fanin and find another short name, since a table key can belong to one node only.
    b->short_name = util_strsav(a->short_name);
    network_add_primary_input(network, b);
    EXPECT_EQ(b->nin, 0);
    EXPECT_EQ(b->fanin, nullptr);
    EXPECT_STRNE(b->short_name, a->short_name);
    EXPECT_EQ(names_of(network->pi), "a b");
    EXPECT_EQ(invariant_faults(network), "");
    network_free(network);
}

TEST(Network, TakenMadeUpNameIsReplaced) {
    struct Case {
        const char* what;
        bool in_dc_network;
    };
    const Case cases[] = {{"taken in the network", false},
                          {"taken in the don't-care network", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        network_t* network = network_alloc();
        network->dc_network = network_alloc();
        // The name is taken first in just one of the two networks, so each row shows that this
        // table alone is enough to force a new name.
        add_input(c.in_dc_network ? network->dc_network : network, "[7]");
        node_t* node = node_of("[7]", {});
        network_add_primary_input(network, node);
        int number;
        EXPECT_STRNE(node->name, "[7]");
        EXPECT_TRUE(node_is_madeup_name(node->name, &number));
        // The replacement must be entered under its new text and be unused in the don't-care
        // network too, or names would no longer pair the two networks correctly.
        EXPECT_EQ(network_find_node(network, node->name), node);
        EXPECT_EQ(network_find_node(network->dc_network, node->name), nullptr);

        /* a free made-up name stays as it is */
        node_t* free_name = add_input(network, "[900000]");
        // The high number keeps this name clear of the small ones handed out during the test, so
        // neither network has it yet.
        EXPECT_STREQ(free_name->name, "[900000]");
        EXPECT_EQ(invariant_faults(network), "");
        network_free(network);
    }
}

TEST(Network, OutputFormsDecideWhoKeepsTheName) {
    // The last two rows take the driver's short name out of its table first:
    // the names then go over through the tables' removal and entry, which
    // enters them again.
    struct Case {
        const char* what;
        bool fake;
        // When false, the driver still holds its short name "S" but the table has no entry for it.
        bool short_name_entered;
    };
    const Case cases[] = {{"output takes the name", false, true},
                          {"driver keeps the name", true, true},
                          {"output takes a name not entered", false, false},
                          {"driver keeps a name not entered", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        network_t* network = network_alloc();
        node_t* a = add_input(network, "a");
        node_t* x = add_internal(network, "x", {a}, {"0"});
        // A fixed short name lets the table be asked for "S" afterwards, whichever node ends up
        // with it.
        network_change_node_short_name(network, x, util_strsav("S"));
        if (!c.short_name_entered) {
            // st_delete takes the key by address, so it gets a local pointer and the node's own
            // short_name field stays out of its reach.
            char* key = x->short_name;
            ASSERT_TRUE(st_delete(network->short_name_table, &key, nullptr));
        }
        node_t* output = c.fake ? network_add_fake_primary_output(network, x)
                                : network_add_primary_output(network, x);
        // The plain form gives x's names to the output and a made-up name to the driver; the fake
        // form leaves them with the driver and makes one up for the output. The checks below are
        // the same for both once the roles are sorted out here.
        node_t* named = c.fake ? x : output;
        node_t* madeup = c.fake ? output : x;

        EXPECT_EQ(output->type, NODE_PO);
        EXPECT_EQ(output->fanin[0], x);
        EXPECT_EQ(network_find_node(network, "x"), named);
        EXPECT_STREQ(named->short_name, "S");
        char* entered = nullptr;
        // The entry for "S" must exist and lead to the node now holding the name, also in the rows
        // where it was removed beforehand.
        EXPECT_TRUE(st_lookup(network->short_name_table, "S", &entered));
        EXPECT_EQ((node_t*)entered, named);
        int number;
        EXPECT_TRUE(node_is_madeup_name(madeup->name, &number));
        EXPECT_EQ(network_find_node(network, madeup->name), madeup);
        EXPECT_EQ(invariant_faults(network), "");
        network_free(network);
    }
}

TEST(Network, NamesChangeAndSwapInBothTables) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    // Names are handed over as heap copies: the test does not free them, and a string literal must
    // not be passed in their place.
    network_change_node_name(network, a, util_strsav("alpha"));
    network_change_node_short_name(network, b, util_strsav("zz"));
    EXPECT_EQ(network_find_node(network, "alpha"), a);
    EXPECT_EQ(network_find_node(network, "a"), nullptr);
    EXPECT_EQ(invariant_faults(network), "");

    // The text is copied because the swap moves the names between the nodes. Before it a has
    // "alpha" and its first short name, b has "b" and "zz"; afterwards each pair has changed sides
    // as a whole.
    std::string a_short = a->short_name;
    network_swap_names(network, a, b);
    EXPECT_STREQ(a->name, "b");
    EXPECT_STREQ(a->short_name, "zz");
    EXPECT_STREQ(b->name, "alpha");
    EXPECT_EQ(b->short_name, a_short);
    EXPECT_EQ(invariant_faults(network), "");
    network_free(network);
}

TEST(Network, TypeChangesMoveNodesBetweenLists) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    add_input(network, "c");
    network_change_node_type(network, b, NODE_INTERNAL);
    EXPECT_EQ(names_of(network->pi), "a c");
    // A node that returns to a list goes to its end, not to its old place: "a b c" becomes "a c"
    // and then "a c b".
    network_change_node_type(network, b, NODE_PI);
    EXPECT_EQ(names_of(network->pi), "a c b");
    // Node a becomes an output although it has no fanin, so only the two lists are compared from
    // here on.
    network_change_node_type(network, a, NODE_PO);
    EXPECT_EQ(names_of(network->pi), "c b");
    EXPECT_EQ(names_of(network->po), "a");
    network_free(network);
}

TEST(Network, DeletedNodesLeaveListsTablesAndFanouts) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    // f and g read the inputs in opposite order, so their records at a carry different pins: f:0
    // and g:1. Once f is deleted, exactly g:1 must be left, which shows that the right record
    // went.
    node_t* f = add_internal(network, "f", {a, b}, {"11"});
    node_t* g = add_internal(network, "g", {b, a}, {"10"});
    node_t* out = network_add_fake_primary_output(network, g);
    // The text is copied now because the node and its strings are gone after the deletion, while
    // the table must still be asked for that key.
    std::string out_short = out->short_name;

    // Deletion runs from the readers back to what they read: the output before g, and g before the
    // inputs. A node still being read would leave fanins that point to freed memory.
    network_delete_node(network, out);
    EXPECT_EQ(lsLength(network->po), 0);
    EXPECT_EQ(lsLength(g->fanout), 0);
    EXPECT_EQ(st_lookup(network->short_name_table, out_short.c_str(), nullptr), 0);
    EXPECT_EQ(invariant_faults(network), "");
    network_delete_node(network, f);
    EXPECT_EQ(network_test::fanouts_of(a), "g:1");
    EXPECT_EQ(invariant_faults(network), "");

    /* through a generator: g, then the inputs it read */
    lsGen_t* gen = lsStart(network->nodes);
    lsGeneric data;
    std::string seen;
    while (lsNext(gen, &data, nullptr) == LS_OK) {
        node_t* node = (node_t*)data;
        seen += node->name;
        if (node == g)
            network_delete_node_gen(network, gen);
    }
    lsFinish(gen);
    // Nodes f and out were deleted before the walk, so a, b and g are left in the order they were
    // added.
    EXPECT_EQ(seen, "abg");
    for (node_t* input : {a, b})
        network_delete_node(network, input);
    EXPECT_EQ(lsLength(network->nodes), 0);
    EXPECT_EQ(lsLength(network->pi), 0);
    EXPECT_EQ(invariant_faults(network), "");
    network_free(network);
}

// A node whose fanin count changes from replacement to replacement (over and
// under the counts whose records come from pools; by the reader's way, which
// hands the fanin array over to the block of records, for even counts) keeps
// its fanins, its records at them and its reader, in the network, its copy
// and after a fanin is patched.
TEST(Network, FaninCountsComeAndGoThroughReplacement) {
    network_t* network = network_alloc();
    std::vector<node_t*> inputs;
    for (int i = 0; i < 10; i++)
        inputs.push_back(add_input(network, ("i" + std::to_string(i)).c_str()));
    node_t* f = add_internal(network, "f", {inputs[0], inputs[1]}, {"11"});
    node_t* g = add_internal(network, "g", {f, inputs[9]}, {"10"});
    // The counts rise and fall, repeat (3 and 4 twice in a row) and pass through 0. They stop at
    // 9, so f reads i0 to i8 at most and i9 stays free for g and for the patch below.
    for (int count : {7, 3, 3, 0, 9, 1, 6, 2, 4, 4, 8, 5}) {
        SCOPED_TRACE("fanins " + std::to_string(count));
        std::vector<node_t*> fanins(inputs.begin(), inputs.begin() + count);
        std::vector<std::string> cubes = {std::string(count, '1')};
        // Counts 6, 2, 4, 4 and 8 take the first way, which gets its own copy of the fanin array
        // because f takes the array over. The odd counts and 0 go through node_replace, with a
        // constant for 0 as there are no fanins to read.
        if (count > 0 && count % 2 == 0)
            node_replace_in_minimum_base(f, nodevec_dup(fanins.data(), count), count,
                                         network_test::cover_of(count, cubes));
        else
            node_replace(f, count ? node_of(nullptr, fanins, cubes) : node_constant(1));
        ASSERT_EQ(f->nin, count);
        for (int i = 0; i < count; i++) {
            EXPECT_EQ(f->fanin[i], inputs[i]);
            EXPECT_EQ(network_test::fanouts_of(inputs[i]), "f:" + std::to_string(i));
        }
        // Replacement changes f's contents but not its address, so the record of its reader g must
        // survive.
        EXPECT_EQ(network_test::fanouts_of(f), "g:0");
        EXPECT_EQ(invariant_faults(network), "");

        // The copy is made and freed in each round while the source lives on, so storage shared by
        // mistake would show in the rounds that follow.
        network_t* copy = network_dup(network);
        EXPECT_EQ(invariant_faults(copy), "");
        EXPECT_EQ(network_find_node(copy, "f")->nin, count);
        network_free(copy);

        if (count > 0) {
            // Pin 0 moves from i0 to i9, whose new record goes behind the one g already has there.
            // The second patch puts i0 back, so i9 has only g's record again before the next
            // round.
            node_patch_fanin_index(f, 0, inputs[9]);
            EXPECT_EQ(network_test::fanouts_of(inputs[9]), "g:1 f:0");
            EXPECT_EQ(invariant_faults(network), "");
            node_patch_fanin_index(f, 0, inputs[0]);
        }
    }
    EXPECT_EQ(node_get_fanin(g, 0), f);
    network_free(network);
}

// The nodes of a copy (fanin arrays of every count, long and short names)
// take renaming, fanin patching, replacement and deletion like the nodes
// they copy, and the copy is released cleanly after each.
TEST(Network, CopiedNodesChangeLikeTheirSources) {
    network_t* network = network_alloc();
    std::vector<node_t*> inputs;
    for (int i = 0; i < 9; i++)
        inputs.push_back(add_input(network, ("i" + std::to_string(i)).c_str()));
    // Every round adds one more node to the source and leaves it there, so later copies also hold
    // the earlier ones: the copy for 6 contains f1, f2 and f6.
    for (int count : {1, 2, 6, 7, 9}) {
        SCOPED_TRACE("fanins " + std::to_string(count));
        std::vector<node_t*> fanins(inputs.begin(), inputs.begin() + count);
        std::string name = "f" + std::to_string(count);
        add_internal(network, name.c_str(), fanins, {std::string(count, '1')});
        network_t* copy = network_dup(network);
        // Nodes must be fetched from the copy by name, since the pointers in inputs belong to the
        // source network.
        node_t* f = network_find_node(copy, name.c_str());
        node_t* i8 = network_find_node(copy, "i8");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(invariant_faults(copy), "");

        network_change_node_name(copy, f, util_strsav("renamed"));
        network_change_node_short_name(copy, f, util_strsav("zz"));
        // With 9 fanins f already reads i8 at pin 8, so this patch makes it read i8 twice, at pins
        // 0 and 8.
        node_patch_fanin_index(f, 0, i8);
        EXPECT_EQ(f->fanin[0], i8);
        EXPECT_EQ(invariant_faults(copy), "");
        // The new reader g gives f a fanout record that the replacement on the next line has to
        // keep.
        node_t* g = add_internal(copy, "g", {f}, {"1"});
        node_replace(f, node_of(nullptr, {i8}, {"0"}));
        EXPECT_EQ(network_test::fanouts_of(f), "g:0");
        EXPECT_EQ(invariant_faults(copy), "");
        // The reader g goes first, so that nothing reads f when it is deleted.
        network_delete_node(copy, g);
        network_delete_node(copy, f);
        EXPECT_EQ(invariant_faults(copy), "");
        network_free(copy);
    }
    network_free(network);
}

TEST(Network, FakeNamesBeginningWithABlankAreReplaced) {
    network_t* network = network_alloc();
    network->dc_network = network_alloc();
    add_input(network, "a");
    // A blank inside the name does not count: "b c" must come through unchanged, while the two
    // names that begin with a blank are replaced.
    add_input(network, "b c");
    node_t* fake1 = add_input(network, " 3");
    node_t* fake2 = add_input(network, " x");
    std::string short_name = fake1->short_name;

    /* the next made-up names are taken, here and in the don't-care network */
    node_t* probe = node_alloc();
    // The probe takes one made-up name to learn where the numbering stands. If it gets [12], then
    // [13] is taken here and [14] in the don't-care network, so the two fakes must become [15] and
    // [16]. Nothing between the probe and the replacement may use up another number.
    node_assign_name(probe);
    int next;
    node_is_madeup_name(probe->name, &next);
    node_free(probe);
    add_input(network, ("[" + std::to_string(next + 1) + "]").c_str());
    add_input(network->dc_network, ("[" + std::to_string(next + 2) + "]").c_str());

    network_replace_io_fake_names(network);
    EXPECT_EQ(names_of(network->pi), "a b c [" + std::to_string(next + 3) + "] [" +
                                         std::to_string(next + 4) + "] [" +
                                         std::to_string(next + 1) + "]");
    // Only the long names are replaced; the short name must stay as it was, and the new long name
    // must be found in the table.
    EXPECT_EQ(fake1->short_name, short_name);
    EXPECT_EQ(network_find_node(network, fake2->name), fake2);
    EXPECT_EQ(invariant_faults(network), "");
    network_free(network);
}

TEST(Network, DontCareNetworkIsPairedByName) {
    network_t* network = network_alloc();
    // Without a don't-care network, or without a network at all, the result is null and there is
    // no table to free.
    EXPECT_EQ(attach_dcnetwork_to_network(network), nullptr);
    EXPECT_EQ(attach_dcnetwork_to_network(nullptr), nullptr);

    node_t* a = add_input(network, "a");
    add_input(network, "b");
    node_t* f = add_internal(network, "f", {a}, {"1"});
    node_t* g = add_internal(network, "g", {a}, {"0"});
    // This form of output takes its driver's name, so the output is the node called "f" and can be
    // matched with the don't-care output of that name.
    node_t* f_out = network_add_primary_output(network, f);
    network_add_primary_output(network, g);

    network_t* dc = network->dc_network = network_alloc();
    node_t* dc_a = add_input(dc, "a");
    node_t* dc_z = add_input(dc, "z");
    // Names a and f occur on both sides; b and g have no partner in the don't-care network, z and
    // h none in the main one. That leaves two entries.
    node_t* dc_f = network_add_primary_output(dc, add_internal(dc, "f", {dc_a, dc_z}, {"11"}));
    network_add_primary_output(dc, add_internal(dc, "h", {dc_z}, {"1"}));

    st_table_t* table = attach_dcnetwork_to_network(network);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->num_entries, 2);
    char* partner = nullptr;
    // The two kinds of pair run in opposite directions: an output of the network leads to its
    // don't-care output, but a don't-care input leads to the network's input.
    EXPECT_TRUE(st_lookup(table, (char*)f_out, &partner));
    EXPECT_EQ((node_t*)partner, dc_f);
    EXPECT_TRUE(st_lookup(table, (char*)dc_a, &partner));
    EXPECT_EQ((node_t*)partner, a);
    // The table is the caller's to free. The nodes in it still belong to their networks, whose
    // records must be unchanged by the pairing.
    st_free_table(table);
    EXPECT_EQ(invariant_faults(network), "");
    EXPECT_EQ(invariant_faults(dc), "");
    network_free(network);
}

} // namespace
