// Subnetworks around a node with their timing environment, the copies of a
// decomposed subnetwork spliced back into the network, and collapsing the
// critical fanin of a node within a distance.
#include <algorithm>

#include "decomp/decomp.h"
#include "map/map_internal.h"
#include "speed_test_support.h"
#include "util/util.h"

namespace {

using namespace speed_test;

// Set during static initialization, so the environment is started before a test body runs. Nothing
// in the file reads the value; the call is what counts.
const bool started = quor_test::start_environment_once();

// t = m b + c' with m internal, read by two outputs.
const char* const THREE_FANINS = ".model sub\n.inputs a b c d\n.outputs p q\n"
                                 ".names a d m\n01 1\n"
                                 ".names m b c t\n11- 1\n--0 1\n"
                                 ".names t a p\n11 1\n.names t d q\n1- 1\n-1 1\n.end\n";

// Follows the network's own input order and puts a blank after each name, the last included, so
// expected strings end in a blank, as in "m b c ".
std::string input_names(network_t* network) {
    std::string names;
    lsGen_t* gen;
    node_t* input;
    foreach_primary_input(network, gen, input) names += std::string(input->name) + " ";
    return names;
}

// Reads the arrival set on the input as a parameter, rise first, which is the order time_text
// prints. It is not the arrival a trace computes.
delay_time_t given_arrival(node_t* input) {
    return {delay_get_parameter(input, DELAY_ARRIVAL_RISE),
            delay_get_parameter(input, DELAY_ARRIVAL_FALL)};
}

// Cuts t out of the network twice, without and with the separately set arrival times, and compares
// the inputs, drive and load of the copy with those around t in the source.
TEST(Subnetwork, CarriesTheTimingEnvironment) {
    network_ptr network = network_of_blif(THREE_FANINS);
    node_t* t = node_named(network.get(), "t");
    node_t* m = node_named(network.get(), "m");
    // Set on the source before the subnetwork is made, so that finding 0.7 on the b of the copy
    // shows the drive was carried over.
    delay_set_parameter(node_named(network.get(), "b"), DELAY_DRIVE_RISE, 0.7);
    ASSERT_EQ(delay_trace(network.get(), DELAY_MODEL_UNIT_FANOUT), 1);
    speed_options_t options = options_for(DELAY_MODEL_UNIT_FANOUT);
    // Leaves m with two arrival times: the traced one, expected for flag 0, and 4.0:6.0, expected
    // for flag 1. Setting it after the trace keeps the two sources apart.
    speed_set_arrival_time(m, 4.0, 6.0); // newer than the trace

    for (int use_speed_arrivals : {0, 1}) {
        network_ptr sub(speed_network_create_from_node(t, &options, use_speed_arrivals),
                        network_free);
        SCOPED_TRACE(use_speed_arrivals);
        // The fanins of t become the primary inputs in fanin order. m is among them although it is
        // an internal node of the source, so the logic behind it stays out and one internal node
        // remains.
        EXPECT_EQ(input_names(sub.get()), "m b c ");
        ASSERT_EQ(network_num_po(sub.get()), 1);
        EXPECT_EQ(network_num_internal(sub.get()), 1);
        node_t* sub_m = network_find_node(sub.get(), "m");
        EXPECT_EQ(time_text(given_arrival(sub_m)),
                  use_speed_arrivals ? "4.000:6.000" : time_text(delay_arrival_time(m)));
        EXPECT_EQ(delay_get_parameter(network_find_node(sub.get(), "b"), DELAY_DRIVE_RISE), 0.7);
        // Inside the subnetwork the root drives one output, while t drives both p and q. The load
        // of t therefore has to be put on that output for the timing to match.
        EXPECT_EQ(delay_get_parameter(network_get_po(sub.get(), 0), DELAY_OUTPUT_LOAD),
                  delay_load(t));
    }
}

// Goes the whole way a local change takes: cut t out, decompose the piece, copy it against the
// original fanins, put the copies in place of t, and compare the output functions with those taken
// at the start.
TEST(Subnetwork, DecomposedCopiesSpliceBackIn) {
    network_ptr network = network_of_blif(THREE_FANINS);
    std::string before = functions_of(network.get());
    node_t* t = node_named(network.get(), "t");
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    network_ptr sub(speed_network_create_from_node(t, &options, 0), network_free);
    // Two inputs at most per AND and per OR, so m b + c' no longer fits in one node and there are
    // several internal copies to splice.
    decomp_tech_network(sub.get(), 2, 2);
    array_t* copies = network_and_node_to_array(sub.get(), t, nullptr);

    /* the output's copy, the new root, the other new nodes, the inputs' copies */
    int count = array_length(copies);
    node_t* root = array_item(node_t*, copies, 1);
    EXPECT_EQ(array_item(node_t*, copies, 0)->type, NODE_PO);
    EXPECT_EQ(array_item(node_t*, copies, 0)->fanin[0], root);
    // The output copy at index 0 is entered here and the loop starts at 1, so it is counted once.
    // With the copies of the inputs m, b and c that makes the 4 terminals expected below.
    std::vector<node_t*> internal, terminals = {array_item(node_t*, copies, 0)};
    for (int i = 1; i < count; i++) {
        node_t* copy = array_item(node_t*, copies, i);
        (copy->type == NODE_INTERNAL ? internal : terminals).push_back(copy);
    }
    EXPECT_GE(internal.size(), 3u);
    EXPECT_EQ(terminals.size(), 4u);
    EXPECT_EQ(array_item_last(node_t*, copies)->type, NODE_PI);

    /* the internal copies read each other and the fanins of t; spliced in
       with fanins first they replace t */
    for (node_t* copy : internal) {
        // A fanin is either a node of the source network, and then the very node that t knows by
        // that name, or another internal copy, listed once. A fanin on an input copy would fail
        // here, and would dangle once the terminals are freed.
        for (int j = 0; j < copy->nin; j++) {
            node_t* fanin = copy->fanin[j];
            bool original = node_network(fanin) == network.get();
            EXPECT_TRUE(original ? name_to_node(t, fanin->name) == fanin
                                 : std::count(internal.begin(), internal.end(), fanin) == 1);
        }
    }
    // The root comes first in the list, so walking it backwards adds fanins before the nodes that
    // read them.
    for (auto copy = internal.rbegin(); copy != internal.rend(); ++copy) {
        // t is still in the network at this point. Dropping both names of a copy before it is
        // added keeps it from clashing with a name already in use there.
        FREE((*copy)->name);
        FREE((*copy)->short_name);
        network_add_node(network.get(), *copy);
    }
    // The readers of t have to move to the new root first; t can be deleted once nothing reads it.
    for (node_t* fanout : node_fanouts(t))
        node_patch_fanin(fanout, t, root);
    network_delete_node(network.get(), t);
    EXPECT_EQ(network_check(network.get()), 1) << error_string();
    EXPECT_EQ(functions_of(network.get()), before);
    // The terminals never joined the network and are freed one by one. The internal copies belong
    // to the network now, and array_free releases just the array.
    for (node_t* terminal : terminals)
        node_free(terminal);
    array_free(copies);
}

// First checks the table that pairs copies with gates, on a subnetwork whose root is bound by
// hand, then the links among the copies of a complete network.
TEST(Subnetwork, GateTableAndWholeNetworkCopies) {
    loaded_library library;
    network_ptr source = network_of_blif(THREE_FANINS);
    network_ptr mapped(map_network(source.get(), library.library.get(), 0.0, 1, 0), network_free);
    ASSERT_NE(mapped, nullptr) << error_string();

    /* every copy is entered with the gate of the node it copies (none for
       the terminals) */
    node_t* gate_node = node_get_fanin(network_get_po(mapped.get(), 0), 0);
    lib_gate_t* bound = lib_gate_of(gate_node);
    ASSERT_NE(bound, nullptr);
    speed_options_t options = options_for(DELAY_MODEL_MAPPED);
    network_ptr sub(speed_network_create_from_node(gate_node, &options, 0), network_free);
    node_t* sub_root = node_get_fanin(network_get_po(sub.get(), 0), 0);
    std::vector<char*> pins;
    // Pin names are gathered in gate order, so pin i is bound to fanin i of the root. The gate
    // must have as many inputs as the root has fanins, because a single count is passed for both
    // lists.
    for (int i = 0; i < lib_gate_num_in(bound); i++)
        pins.push_back(lib_gate_pin_name(bound, i, 1));
    std::vector<node_t*> actuals(sub_root->fanin, sub_root->fanin + sub_root->nin);
    ASSERT_EQ(lib_set_gate(sub_root, bound, pins.data(), actuals.data(), (int)actuals.size()), 1)
        << error_string();
    st_table_t* gates = st_init_table(st_ptrcmp, st_ptrhash);
    array_t* copies = network_and_node_to_array(sub.get(), gate_node, gates);
    EXPECT_EQ(gates->num_entries, array_length(copies));
    char* gate = nullptr;
    EXPECT_TRUE(st_lookup(gates, (char*)array_item(node_t*, copies, 1), &gate));
    EXPECT_EQ((lib_gate_t*)gate, bound);
    // gate still holds bound from the lookup above, and a failed st_lookup leaves it untouched.
    // Finding null afterwards thus shows that the input copy has an entry and that the entry is
    // null.
    st_lookup(gates, (char*)array_item_last(node_t*, copies), &gate);
    EXPECT_EQ(gate, nullptr);
    // Nothing was spliced into a network here, so internal copies and terminals alike are freed by
    // hand.
    for (int i = 0; i < array_length(copies); i++)
        node_free(array_item(node_t*, copies, i));
    array_free(copies);
    st_free_table(gates);

    /* copies of a whole network read each other with their fanouts known */
    network_ptr network = network_of_blif(THREE_FANINS);
    array_t* all = network_to_array(network.get());
    ASSERT_EQ(array_length(all), lsLength(network->nodes));
    // Serves as a set: the keys are the copies and the values are unused. A lookup with a null
    // result pointer then just asks for membership.
    st_table_t* made = st_init_table(st_ptrcmp, st_ptrhash);
    for (int i = 0; i < array_length(all); i++)
        st_insert(made, (char*)array_item(node_t*, all, i), nullptr);
    // Each fanin link needs one matching fanout link, so the totals must agree. For this network
    // that is 2 for m, 3 for t, 2 each for p and q and 1 for each output node, 11 in all.
    int fanouts = 0, fanins = 0;
    for (int i = 0; i < array_length(all); i++) {
        node_t* copy = array_item(node_t*, all, i);
        fanouts += lsLength(copy->fanout);
        for (int j = 0; j < copy->nin; j++, fanins++)
            EXPECT_TRUE(st_lookup(made, (char*)copy->fanin[j], nullptr));
    }
    EXPECT_EQ(fanouts, fanins);
    for (int i = 0; i < array_length(all); i++)
        node_free(array_item(node_t*, all, i));
    array_free(all);
    st_free_table(made);
}

TEST(SubnetworkDeathTest, InputMissingAmongTheFaninsIsFatal) {
    network_ptr network = network_of_blif(THREE_FANINS);
    node_t* t = node_named(network.get(), "t");
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    network_ptr sub(speed_network_create_from_node(t, &options, 0), network_free);
    // Fanins are matched by name, and t has none called zz, so the copy cannot find its original.
    // EXPECT_DEATH runs the call in a child process, which leaves both networks here intact to be
    // freed as usual.
    network_change_node_name(sub.get(), network_find_node(sub.get(), "b"), util_strsav("zz"));
    EXPECT_DEATH(
        network_and_node_to_array(sub.get(), t, nullptr),
        "Fatal error: file speed/sp_network, line 153\nFailed to retrieve the original node");
}

// A critical chain n1 -> n2 -> n3 -> r with a late-free side input s of r,
// and n1 also read by an output of its own.
const char* const CHAIN = ".model chain\n.inputs a b c d e\n.outputs z w\n"
                          ".names a b n1\n11 1\n"
                          ".names n1 c n2\n1- 1\n-1 1\n"
                          ".names n2 d n3\n11 1\n"
                          ".names e s\n0 1\n"
                          ".names n3 s r\n1- 1\n-1 1\n"
                          ".names r z\n1 1\n.names n1 w\n0 1\n.end\n";

// The network traced under the unit model with worst slack 0.
network_ptr traced_chain(const char* blif, speed_options_t* options) {
    // The required times go in before the trace, so that the slacks take them into account. In the
    // chain above, n1, n2, n3 and r add one unit each, so r arrives at 4, just when it is due.
    network_ptr network = network_of_blif(blif);
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_RISE, 4.0);
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_FALL, 4.0);
    EXPECT_EQ(delay_trace(network.get(), DELAY_MODEL_UNIT), 1);
    set_speed_thresh(network.get(), options);
    return network;
}

// Keeps the stored fanin order and ends in a blank, so the expected strings fix the order as well
// as the set of fanins.
std::string fanin_names(node_t* node) {
    std::string names;
    for (int i = 0; i < node->nin; i++)
        names += std::string(node->fanin[i]->name) + " ";
    return names;
}

// One step of distance replaces one critical fanin by its own fanins: n3 becomes d and n2, then n2
// becomes c and n1, then n1 becomes a and b. The side input s arrives at 1 against 3 for n3, and
// stays a fanin throughout.
TEST(Absorb, CollapsesCriticalFaninWithinTheDistance) {
    struct distance_case {
        int dist;
        const char* root_fanins;
        const char* gone;
    } cases[] = {
        {0, "n3 s ", ""},
        {1, "d n2 s ", "n3"},
        {2, "c d n1 s ", "n3 n2"},
        {3, "a b c d s ", "n3 n2"},  // n1 stays for its other output
        {10, "a b c d s ", "n3 n2"}, // no critical node beyond the inputs
    };
    for (const distance_case& c : cases) {
        speed_options_t options = options_for(DELAY_MODEL_UNIT);
        options.dist = c.dist;
        // Absorbing changes the network in place, so each case starts from a freshly read and
        // traced one.
        network_ptr network = traced_chain(CHAIN, &options);
        std::string before = functions_of(network.get());
        node_t* r = node_named(network.get(), "r");
        std::string out = quor_streams_of([&] { speed_absorb(r, &options); }).first;
        SCOPED_TRACE("dist " + std::to_string(c.dist));
        EXPECT_EQ(out, "");
        EXPECT_EQ(fanin_names(r), c.root_fanins);
        // Checks the names in this fixed order, root side first, and puts a blank between names
        // but none at the end, unlike fanin_names.
        std::string gone;
        for (const char* name : {"n3", "n2", "n1", "s"})
            if (!network_find_node(network.get(), name))
                gone += std::string(gone.empty() ? "" : " ") + name;
        EXPECT_EQ(gone, c.gone);
        EXPECT_EQ(network_num_pi(network.get()), 5);
        EXPECT_EQ(network_check(network.get()), 1) << error_string();
        EXPECT_EQ(functions_of(network.get()), before);
    }
}

// r is a y + a y', which is just a. Once the root is simplified nothing reads y, and c and d are
// left as inputs without readers.
TEST(Absorb, SimplifiesAndRemovesDeadLogic) {
    /* with distance 0 the root only simplifies: y is no longer read and goes */
    network_ptr network = network_of_blif(".model dead\n.inputs a c d\n.outputs z\n"
                                          ".names c d y\n11 1\n"
                                          ".names a y r\n11 1\n10 1\n.names r z\n1 1\n.end\n");
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    options.dist = 0;
    ASSERT_EQ(delay_trace(network.get(), DELAY_MODEL_UNIT), 1);
    set_speed_thresh(network.get(), &options);
    node_t* r = node_named(network.get(), "r");
    speed_absorb(r, &options);
    EXPECT_EQ(fanin_names(r), "a ");
    EXPECT_EQ(network_find_node(network.get(), "y"), nullptr);
    EXPECT_EQ(network_num_pi(network.get()), 3); // inputs stay though unread
    EXPECT_EQ(network_check(network.get()), 1) << error_string();

    /* only internal nodes absorb */
    std::string out =
        quor_streams_of([&] { speed_absorb(node_named(network.get(), "a"), &options); }).first;
    EXPECT_EQ(out, "Can only absorb internal nodes \n");
}

// The region is given as a list here, not found by distance. n2 lies on the critical chain too but
// is not listed, so it stays a node and becomes a fanin of r.
TEST(Absorb, GivenRegionWithDebugTrace) {
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    network_ptr network = traced_chain(CHAIN, &options);
    node_t* r = node_named(network.get(), "r");
    node_t* n3 = node_named(network.get(), "n3");
    array_t* region = array_make(node_t*, 2);
    array_store_last(node_t*, region, r);
    array_store_last(node_t*, region, n3);
    options.debug = 1;
    std::string out =
        quor_streams_of([&] { speed_absorb_array(r, &options, region, nullptr); }).first;
    EXPECT_EQ(out, "Collapsing nodes \n     n3 = d n2\n");
    EXPECT_EQ(fanin_names(r), "d n2 s ");
    // Looked up by name because the pointer n3, also still held in region, refers to a node that
    // is gone by now. The array may be freed but its second entry must not be followed.
    EXPECT_EQ(network_find_node(network.get(), "n3"), nullptr);
    array_free(region);
}

} // namespace
