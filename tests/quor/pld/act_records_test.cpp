// Multiplexer-DAG records: parent counts of the covering preparation,
// copies and complements, the slot entries and act_remove, the structural
// check, private children for shared ones, fanin lists and the traces.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "../exact_text.h"
#include "../network/network_test_support.h"
#include "../quor_streams.h"
#include "act_test_support.h"

namespace {

// Each test drives a few ACT record functions on small DAGs or fixture networks and then inspects
// the vertices, slots or arrays they changed. Calls whose printed text matters run in a child
// process or under stream capture, and calls that end the process always run in a child, so the
// DAG in the test itself survives them. Memory is handed back by the tests, and the way they free
// it shows who owns what: a copy or complement is freed apart from its source, and a broken DAG
// vertex by vertex.
const bool environment = quor_test::start_environment_once();

using act_test::ActBuilder;
using act_test::vertex_count;
using pld_test::network_ptr;

// What a call prints on standard output (run in a child process).
std::string printed(const std::function<void()>& run) {
    // The run happens in a child, so changes it makes to vertices are not seen by the caller; only
    // the text comes back.
    return quor_test::run_in_child([&] {
               run();
               return 0;
           })
        .out;
}

TEST(ActRecords, ThreeParentsAreCountedOnce) {
    ActBuilder b;
    act_vertex_t* shared = b.mux("s", b.literal("p"), b.literal("q"));
    // Edges are counted, not distinct parents: y reads s twice and z once, which makes three
    // fanouts. multiple_fo holds the fanouts beyond the first, hence 2.
    act_vertex_t* root = b.mux("x", b.mux("y", shared, shared), b.mux("z", shared, b.literal("r")));
    array_t* fo_array = array_make(act_vertex_t*, 0);
    // The root goes in first by hand, so the array holds more than shared vertices and the loop
    // below counts only the entries equal to s.
    array_store_last(act_vertex_t*, fo_array, root);
    act_initialize_act_area(root, fo_array);
    EXPECT_EQ(shared->multiple_fo, 2);
    EXPECT_EQ(shared->multiple_fo_for_mapping, 2);
    int listed = 0;
    for (int i = 0; i < array_length(fo_array); i++)
        listed += array_item(act_vertex_t*, fo_array, i) == shared;
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(printed([&] { print_vertex(shared); }),
              "name = s, index = 0, num_fanouts = 3, multiple_fo_for_mapping = 2\n");

    /* the delay form lists shared decision vertices only */
    array_t* delay_array = array_make(act_vertex_t*, 0);
    act_initialize_act_delay(root);
    make_multiple_fo_array_delay(root, delay_array);
    // The terminals are shared too, by the literals p, q and r, yet the length must be 1.
    ASSERT_EQ(array_length(delay_array), 1);
    EXPECT_EQ(array_item(act_vertex_t*, delay_array, 0), shared);
    array_free(delay_array);
    array_free(fo_array);

    /* a copy keeps the sharing */
    act_vertex_t* copy = p_rootCopy(root);
    // Both have nine vertices: x, y, z, s, p, q, r and the two terminals. Duplicating s for each
    // parent would raise the count of the copy.
    EXPECT_EQ(vertex_count(copy), vertex_count(root));
    EXPECT_EQ(copy->low->low, copy->low->high);
    // Copy and original have no vertex in common, so each is freed in full.
    my_free_act(copy);
    my_free_act(root);
}

TEST(ActRecords, ComplementOfAnInputExchangesTheTerminals) {
    ActBuilder b;
    act_vertex_t* literal = b.literal("x");
    act_vertex_t* complement = p_rootComplement(literal);
    EXPECT_EQ(complement->value, ACT_DECISION);
    EXPECT_EQ(complement->low->value, ACT_ONE);
    EXPECT_EQ(complement->high->value, ACT_ZERO);
    my_free_act(complement);
    my_free_act(literal);
}

// An ordered ACT of one variable: the literal over terminals of index 1.
act_entry_t* ordered_literal_entry(const char* name) {
    act_vertex_t* root = act_allocate_act_vertex(0);
    root->value = ACT_DECISION;
    root->size = 1;
    act_add_terminal_vertices(root);
    root->low->mark = root->high->mark = 0;
    for (act_vertex_t* end : {root->low, root->high}) {
        // The terminals get the index after the last variable: with one variable at 0, that is 1.
        end->index = 1;
        end->size = 1;
    }
    act_t* act = ALLOC(act_t, 1);
    act->root = root;
    act->order = array_make(node_t*, 0);
    act->name = util_strsav(name);
    act_entry_t* entry = ALLOC(act_entry_t, 1);
    entry->act = act;
    entry->order_style = 0;
    return entry;
}

TEST(ActRecords, RemoveReleasesTheEntryOfTheLastOption) {
    network_ptr network = pld_test::network_of_fixture("and2.blif");
    node_t* o = pld_test::internal_named(network.get(), "o");
    act_slot_t* slot = act_slot_of(o);
    slot->local = ordered_literal_entry("o");
    slot->global = ordered_literal_entry("o");
    network_t* current = network.get();

    // The options do not add up; the later one wins. Here -l follows -g, so the local entry goes
    // and the global one stays.
    const char* local_last[] = {"act_remove", "-g", "-l", "o"};
    EXPECT_EQ(p_actRemove(&current, 4, (char**)local_last), 0);
    EXPECT_EQ(slot->local, nullptr);
    ASSERT_NE(slot->global, nullptr);
    array_free(slot->global->act->order); // a global ACT borrows its order
    // Removing a global entry leaves the order array alone, so the test frees the one it made and
    // clears the pointer before the second command.
    slot->global->act->order = nullptr;

    const char* global_last[] = {"act_remove", "-l", "-g", "o"};
    // The first command emptied this slot; it is refilled to show that a global removal spares it.
    slot->local = ordered_literal_entry("o");
    EXPECT_EQ(p_actRemove(&current, 4, (char**)global_last), 0);
    EXPECT_EQ(slot->global, nullptr);
    ASSERT_NE(slot->local, nullptr);
    local_actFree(o);

    const char* unknown[] = {"act_remove", "-x"};
    std::pair<std::string, std::string> texts = quor_test::quor_streams_of(
        [&] { EXPECT_EQ(p_actRemove(&current, 2, (char**)unknown), 1); });
    EXPECT_EQ(texts.second, "usage: act_remove [-l] [-g] nodelist\n"
                            "      -l          local\n"
                            "      -g          global\n");
}

TEST(ActRecordsDeathTest, CheckStopsOnAMissingChild) {
    act_vertex_t* terminal = ActBuilder::vertex(ACT_ONE);
    // A terminal needs no children, so this call has to return.
    act_check(terminal);
    FREE(terminal);

    ActBuilder b;
    act_vertex_t* no_low = b.mux("x", nullptr, b.one());
    // The abort happens in the child process of the death test, so no_low is still there to be
    // freed below.
    EXPECT_EXIT(act_check(no_low), testing::KilledBySignal(SIGABRT),
                quor_test::exact("Fatal error: file pld/act_util, line 157\n vertex low nil\n"));
    // The low child is present this time, so the check gets past it and reports the high one.
    act_vertex_t* no_high = b.mux("x", b.zero(), nullptr);
    EXPECT_EXIT(act_check(no_high), testing::KilledBySignal(SIGABRT),
                quor_test::exact("Fatal error: file pld/act_util, line 158\n vertex high nil\n"));
    // The two DAGs are incomplete and share the builder's terminals, so the four vertices are
    // freed one at a time.
    FREE(no_low);
    FREE(no_high);
    FREE(b.zero_);
    FREE(b.one_);
}

TEST(ActRecords, PrivateChildrenForSharedOnes) {
    network_ptr network = pld_test::network_of_fixture("and2.blif");
    node_t* o = pld_test::internal_named(network.get(), "o");

    /* an unshared terminal stays */
    ActBuilder b;
    act_vertex_t* parent = b.mux("x", b.zero(), b.one());
    // The third argument names the side, 0 for low and 1 for high.
    EXPECT_EQ(act_change_vertex_child(parent, parent->low, 0, o), 0);
    EXPECT_EQ(parent->low, b.zero());
    my_free_act(parent);

    /* a shared literal: a fresh literal of the same name */
    ActBuilder c;
    act_vertex_t* literal = c.literal("y");
    // No preparation pass has run, so the count is set by hand: two references from top, one
    // beyond the first. Moving the high side to a fresh literal leaves one reference and the count
    // drops to 0.
    literal->multiple_fo_for_mapping = 1;
    act_vertex_t* top = c.mux("x", literal, literal);
    act_change_vertex_child(top, literal, 1, o);
    EXPECT_NE(top->high, literal);
    EXPECT_TRUE(act_is_literal_vertex(top->high));
    EXPECT_STREQ(top->high->name, "y");
    EXPECT_EQ(literal->multiple_fo_for_mapping, 0);
    EXPECT_EQ(top->low, literal);
    my_free_act(top);
}

TEST(ActRecords, PutNodesListsTheOtherFanins) {
    network_ptr network = pld_test::network_of_fixture("chain4.blif");
    node_t* n2 = pld_test::node_named(network.get(), "n2");
    array_t* nodes = array_make(node_t*, 0);
    act_put_nodes(n2, pld_test::node_named(network.get(), "n1"), nodes);
    EXPECT_EQ(pld_test::names_of(nodes), "c");
    array_free(nodes);
    EXPECT_TRUE(is_fanin_of(n2, pld_test::node_named(network.get(), "c")));

    quor_test::ChildRun run = quor_test::run_in_child([&] {
        array_t* none = array_make(node_t*, 0);
        // a is not a fanin of n2. The lambda would return 0, so status 1 shows that the call
        // itself ended the process.
        act_put_nodes(n2, pld_test::node_named(network.get(), "a"), none);
        return 0;
    });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "put_order: node n2 does not have the required fanin\n");
}

TEST(ActRecords, VertexTraces) {
    ActBuilder b;
    act_vertex_t* named = b.literal("x");
    act_vertex_t* unnamed = b.mux(nullptr, b.zero(), named);
    unnamed->id = 7;
    unnamed->index = 2;
    // num_fanouts is printed as one more than the extra fanouts, so a vertex without any parent
    // also shows 1.
    EXPECT_EQ(printed([&] { print_vertex(named); }),
              "name = x, index = 0, num_fanouts = 1, multiple_fo_for_mapping = 0\n");
    EXPECT_EQ(printed([&] { print_vertex(unnamed); }),
              "id = 7, index = 2, num_fanouts = 1, multiple_fo_for_mapping = 0\n");
    // A terminal prints two lines, the second without the mapping count.
    EXPECT_EQ(printed([&] { print_vertex(b.one()); }),
              "value = 1, id = 0, index = 0, multiple_fo_for_mapping = 0\n"
              "value = 1, id = 0, index = 0\n");
    // The walk prints a vertex, then its low side, then its high side, and each vertex once: the
    // terminal 0 is met under the root and again under x, but appears only the first time.
    EXPECT_EQ(printed([&] { my_traverse_act(unnamed); }),
              "id = 7, index = 2, num_fanouts = 1, multiple_fo_for_mapping = 0\n"
              "value = 0, id = 0, index = 0, multiple_fo_for_mapping = 0\n"
              "value = 0, id = 0, index = 0\n"
              "name = x, index = 0, num_fanouts = 1, multiple_fo_for_mapping = 0\n"
              "value = 1, id = 0, index = 0, multiple_fo_for_mapping = 0\n"
              "value = 1, id = 0, index = 0\n");
    my_free_act(unnamed);
}

} // namespace
