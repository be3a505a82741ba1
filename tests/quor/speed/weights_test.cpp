// Transformation weights and guaranteed savings, and cutting regions out
// of a network and splicing them back.
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "buffer_test_support.h"
#include "map/map.h"
#include "network/network.h"
#include "ntbdd/ntbdd.h"
#include "speed/speed_internal.h"
#include "speed_test_support.h"

namespace {

using speed_test::network_of_blif;
using speed_test::network_ptr;
using speed_test::node_named;
using speed_test::options_for;
using speed_test::read_fixture;

// The initialiser runs while statics are set up, so the environment is up before a test body reads
// a network or a library.
const bool started = quor_test::start_environment_once();

// Only the named transformations active for the test's lifetime.
struct selection_guard {
    // The names go straight to sp_get_local_trans as a plain array, so they have to match entries
    // of local_transforms; the tests pass string literals, which outlive the vector.
    explicit selection_guard(std::vector<const char*> names) {
        sp_get_local_trans((int)names.size(), (char**)names.data());
    }
    // The selection in force before the guard is not restored. Whatever was active earlier,
    // "divisor" alone is selected afterwards, so guards must not be nested and a later test that
    // needs another choice has to make it itself.
    ~selection_guard() {
        const char* divisor = "divisor";
        sp_get_local_trans(1, (char**)&divisor);
    }
};

// The comparison is on the whole name. The result serves as a value for weight_info_t's best and
// as an index into its saving array, so the -1 for an unknown name must not be used as an index.
int index_of(const char* name) {
    for (int i = 0; i < SP_NUM_LOCAL_TRANS; i++)
        if (std::string(local_transforms[i].name) == name)
            return i;
    return -1;
}

// The lookup's answer is ignored; value starts as null, so a node without a record comes back as
// null and callers have to test for that before reading fields.
weight_info_t* record_of(st_table_t* weights, node_t* node) {
    char* value = nullptr;
    st_lookup(weights, (char*)node, &value);
    return (weight_info_t*)value;
}

// The weights of a traced network.
st_table_t* compute(network_t* network, speed_options_t* options, double* saving) {
    // The three steps build on each other: the trace supplies arrival and required times, the
    // threshold step works from them and leaves its result in options, and only then can the
    // weights be computed. The caller owns the table and releases it, records included, with
    // new_free_weight_info.
    EXPECT_EQ(delay_trace(network, options->model), 1);
    set_speed_thresh(network, options);
    st_table_t* weights = st_init_table(st_ptrcmp, st_ptrhash);
    new_speed_compute_weight(network, options, weights, saving);
    return weights;
}

// With 20 units allowed at each output the chain has time to spare, so no node falls under the
// critical threshold and the table must stay empty.
TEST(TransformWeights, NothingWhenNoOutputIsCritical) {
    selection_guard only({"divisor"});
    network_ptr network = network_of_blif(read_fixture("and8chain.blif"));
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_RISE, 20.0);
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_FALL, 20.0);
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    // The impossible start value shows that the call itself writes 0 when there is nothing to
    // gain, instead of leaving the caller's variable alone.
    double saving = -1;
    st_table_t* weights = compute(network.get(), &options, &saving);
    EXPECT_EQ(weights->num_entries, 0);
    EXPECT_EQ(saving, 0.0);
    new_free_weight_info(weights);
}

TEST(TransformWeights, TheChainGainsAndEpsFollowsItsRule) {
    selection_guard only({"divisor"});
    network_ptr network = network_of_blif(read_fixture("and8chain.blif"));
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    double saving = 0;
    st_table_t* weights = compute(network.get(), &options, &saving);
    EXPECT_GT(saving, 0.0);
    // The node named o is the output node, which computes nothing; its single fanin is the gate at
    // the end of the chain and the one that carries a weight.
    node_t* root = node_get_fanin(node_named(network.get(), "o"), 0);
    weight_info_t* w = record_of(weights, root);
    ASSERT_NE(w, nullptr);
    // This has to stop the test on failure, because best is used as an index into saving on the
    // next line.
    ASSERT_EQ(w->best, index_of("divisor"));
    EXPECT_GT(w->saving[w->best], 0.0);
    EXPECT_NE(w->collapse_net, nullptr);
    EXPECT_EQ(w->fanout_net, nullptr);

    /* every node's eps: its own best, or what its critical fanins give */
    lsGen_t* gen;
    node_t* node;
    // The rule for eps is recomputed here from the traced delays and compared with each record. It
    // needs the trace made in compute, so the network must not be changed before this loop.
    foreach_node(network.get(), gen, node) {
        weight_info_t* r = record_of(weights, node);
        if (!r)
            continue;
        EXPECT_EQ(r->eps_set, 1);
        // A node without a transformation of its own gets a value so low that the maximum at the
        // end is decided by the fanins.
        double own = r->best >= 0 ? r->saving[r->best] : -10000.0;
        double mins = 10000.0;
        std::vector<std::pair<double, double>> fanins;
        for (int j = 0; j < node_num_fanin(node); j++) {
            weight_info_t* f = record_of(weights, node_get_fanin(node, j));
            delay_time_t required;
            // A fanin counts only if it has a record of its own and the wire into pin j has a
            // required time.
            if (!f || !delay_wire_required_time(node, j, options.model, &required))
                continue;
            delay_time_t arrival = delay_arrival_time(node_get_fanin(node, j));
            // The slack belongs to the wire and not to the fanin node: required time at this pin
            // less the fanin's arrival, taking the worse of rise and fall. A fanin that is
            // critical through another fanout may thus be uncritical here.
            double s = std::min(required.rise - arrival.rise, required.fall - arrival.fall);
            // The 1e-6 margin keeps a wire whose slack equals the threshold up to rounding from
            // counting as critical.
            if (s < options.crit_slack - 1e-6) {
                fanins.push_back({f->eps, s});
                mins = std::min(mins, s);
            }
        }
        // Without critical fanins the inputs contribute 0, so eps cannot drop below 0. Otherwise
        // the start is a large value that the first fanin replaces.
        double val = fanins.empty() ? 0.0 : 10000.0;
        // Each critical fanin offers its own eps plus its lead over the worst one, and the
        // smallest offer limits the node. With (eps, s) of (1, -2) and (0.5, -1), mins is -2, the
        // offers are 1 + 0 = 1 and 0.5 + 1 = 1.5, and val becomes 1.
        for (const auto& [eps, s] : fanins)
            val = std::min(val, eps + s - mins);
        // A node may either be improved itself or profit from all its critical fanins being
        // improved, hence the larger of the two values.
        EXPECT_DOUBLE_EQ(r->eps, std::max(own, val)) << node_name(node);
    }
    new_free_weight_info(weights);
}

TEST(TransformWeights, RegionsByTypeMethodAndGate) {
    speed_test::read_nand_library("buffering_library.genlib");
    network_ptr network = network_of_blif(read_fixture("and8chain.blif"));
    node_t* n3 = network_find_node(network.get(), "n3");
    node_t* n5 = network_find_node(network.get(), "n5");

    /* a latch gate on n5: a record without regions or best */
    lib_gate_t* latch = ALLOC(lib_gate_t, 1);
    *latch = *lib_get_gate(lib_get_library(), "nand2");
    // The copy is shallow: pins and names are shared with the library's nand2, whose own type
    // stays as it was. That is why only the structure itself is released at the end of the test.
    latch->type = RISING_EDGE;
    buf_add_implementation(n5, latch);
    {
        selection_guard only({"divisor", "repower"});
        speed_options_t options = options_for(DELAY_MODEL_UNIT);
        double saving;
        st_table_t* weights = compute(network.get(), &options, &saving);
        weight_info_t* w = record_of(weights, n5);
        ASSERT_NE(w, nullptr);
        // The record exists although nothing can be done at the gate, so code that walks the table
        // must accept best of -1 together with null regions.
        EXPECT_EQ(w->best, -1);
        EXPECT_EQ(w->collapse_net, nullptr);
        /* no fanout regions outside the mapped model */
        weight_info_t* w3 = record_of(weights, n3);
        ASSERT_NE(w3, nullptr);
        EXPECT_EQ(w3->fanout_net, nullptr);
        EXPECT_EQ(w3->crit_pin, -1);
        new_free_weight_info(weights);

        /* the tree method: single-fanout nodes that drive no output */
        options.region_flag = 3;
        // Only region_flag differs from the first run, so a changed result for n3 comes from the
        // way regions are chosen. The earlier table has been freed, so its records have to be
        // fetched again.
        weights = compute(network.get(), &options, &saving);
        w3 = record_of(weights, n3);
        ASSERT_NE(w3, nullptr);
        EXPECT_EQ(w3->collapse_net, nullptr);
        EXPECT_EQ(w3->best, -1);
        new_free_weight_info(weights);
    }
    FREE(latch);
}

TEST(TransformWeights, TheBestChoice) {
    // The first pair is the candidate and the second the best choice so far; expected is 1 when
    // the candidate should take over. With benefit_cost 0 savings decide and area breaks ties,
    // with 1 the relation of saving to area counts.
    struct choice_case {
        const char* name;
        double saving, area, best_saving, best_area;
        int benefit_cost, expected;
    };
    // Savings of 0.3000001 and 0.3 count as equal, so area 1 beats area 2. Under benefit_cost, 0.6
    // / 2 = 0.3 beats 0.5 / 2 = 0.25 while 0.6 / 4 = 0.15 loses to it; where both save area, 0.5
    // per unit saved beats 0.6 / 2 = 0.3. A saving of 0.5e-6 is refused even against a best saving
    // of -1.
    const choice_case cases[] = {
        {"equal savings, smaller area", 0.3000001, 1.0, 0.3, 2.0, 0, 1},
        {"equal savings, larger area", 0.3, 3.0, 0.3000001, 2.0, 0, 0},
        {"larger saving whatever its area", 0.5, 50.0, 0.2, -5.0, 0, 1},
        {"smaller saving", 0.2, -5.0, 0.5, 50.0, 0, 0},
        {"area saving beats area costing", 0.2, -1.0, 0.5, 3.0, 1, 1},
        {"area costing loses to area saving", 0.5, 3.0, 0.2, -1.0, 1, 0},
        {"costing: saving per area", 0.6, 2.0, 0.5, 2.0, 1, 1},
        {"costing: less per area", 0.6, 4.0, 0.5, 2.0, 1, 0},
        {"saving: per area saved", 0.5, -1.0, 0.6, -2.0, 1, 1},
        {"neutral beats costing", 0.2, 0.0, 0.5, 3.0, 1, 1},
        {"costing loses to neutral", 0.5, 3.0, 0.2, 0.0, 1, 0},
        {"tiny saving never replaces", 0.5e-6, -10.0, 0.2, 5.0, 1, 0},
        {"tiny saving, plain", 0.5e-6, -10.0, -1.0, 5.0, 0, 0},
    };
    for (const choice_case& c : cases)
        EXPECT_EQ(sp_transform_is_better(c.saving, c.area, c.best_saving, c.best_area,
                                         c.benefit_cost),
                  c.expected)
            << c.name;
}

TEST(TransformWeights, ASecondPassAtThePredictedSlack) {
    selection_guard only({"divisor"});
    network_ptr network = network_of_blif(read_fixture("and8chain.blif"));
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    // The zero threshold is what the second pass improves on, and the debug flag makes each pass
    // announce itself, which is the only way the number of passes becomes visible here.
    options.thresh = 0.0;
    options.debug = 1;
    double saving = 0;
    st_table_t* weights = nullptr;
    std::string out =
        quor_test::quor_streams_of([&] { weights = compute(network.get(), &options, &saving); }).first;
    // The text has to match the printed heading letter for letter, spelling included.
    EXPECT_NE(out.find("\nPass 1: Computing weigths"), std::string::npos) << out;
    EXPECT_NE(out.find("\nPass 2: Computing weigths"), std::string::npos) << out;
    // Exactly two passes are expected: one at the initial threshold and one at the slack the first
    // pass predicts.
    EXPECT_EQ(out.find("\nPass 3"), std::string::npos);
    /* the slack predicted by the first pass: the worst output slack (0)
       plus what it guarantees */
    EXPECT_GT(options.crit_slack, 0.0);
    new_free_weight_info(weights);
}

// Without the inverter its driver would feed the output directly. That saves the inverter's block
// delay and swaps the inverter's pin load for the output load. With a pin load of 1, an output
// load of 0.5 and a drive of 0.2, the second part is (1 - 0.5) * 0.2 = 0.1; it turns negative when
// the output load is the larger one.
TEST(TransformWeights, SavingOfAnOutputInverter) {
    speed_test::read_nand_library("buffering_library.genlib");
    buffer_test::network_ptr network = buffer_test::network_of_blif(
        ".model i\n.inputs a b\n.outputs o\n.gate nand2 a=a b=b O=n\n.gate inv1 a=n O=o\n.end\n");
    node_t* po = node_named(network.get(), "o");
    // The load must be set before the trace, which bases the arrival times on it.
    delay_set_parameter(po, DELAY_OUTPUT_LOAD, 0.5);
    delay_trace(network.get(), DELAY_MODEL_MAPPED);
    node_t* inverter = node_get_fanin(po, 0);
    delay_time_t saving = nsp_compute_delay_saving(po, inverter, DELAY_MODEL_MAPPED);
    delay_time_t block = delay_node_pin(inverter, 0, DELAY_MODEL_MAPPED);
    double input_load = get_pin_delay(inverter, 0, DELAY_MODEL_MAPPED)->load;
    // The drive is that of the nand2 in front of the inverter, because it is the gate whose load
    // changes.
    delay_time_t drive = get_pin_delay(node_get_fanin(inverter, 0), 0, DELAY_MODEL_MAPPED)->drive;
    EXPECT_DOUBLE_EQ(saving.rise, block.rise + (input_load - 0.5) * drive.rise);
    EXPECT_DOUBLE_EQ(saving.fall, block.fall + (input_load - 0.5) * drive.fall);
}

/* ---- cutting and splicing ---- */

bool equal_networks(network_t* a, network_t* b) { return ntbdd_verify_network(a, b, 0, 1) == 1; }

// No name with a terminal mark, no fake output left.
void expect_clean(network_t* network, int outputs) {
    // Cutting adds outputs for signals that a region reads from the rest of the network, so a
    // count that is too high means one of them survived the splice.
    EXPECT_EQ(network_num_po(network), outputs);
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        // Boundary signals carry '#', as in x#0, and placeholder inputs for fanout pins carry '%'.
        // Either mark in a name shows a connection that was not made again.
        std::string name = node_long_name(node);
        EXPECT_EQ(name.find_first_of("#%"), std::string::npos) << name;
    }
    EXPECT_TRUE(network_check(network)) << error_string();
}

// Weight records of the given nodes with their collapse regions, the best
// transformation being `row`.
st_table_t* chosen_records(std::vector<node_t*> nodes, speed_options_t* options, int row) {
    st_table_t* weights = st_init_table(st_ptrcmp, st_ptrhash);
    for (node_t* node : nodes) {
        weight_info_t* w = new_weight_info(SP_NUM_LOCAL_TRANS);
        // The region is extracted while the network is still whole, and the call also fills in
        // dup_area. Trace and threshold must be done by now, as crit_slack is copied from options
        // below.
        w->collapse_net = sp_get_network_to_collapse(node, options, &w->dup_area);
        w->best = row;
        w->crit_slack = options->crit_slack;
        // A node for which new_speed_is_fanout_po answers 1 gets 0 here and may not be replaced by
        // its complement.
        w->can_invert = 1 - new_speed_is_fanout_po(node);
        st_insert(weights, (char*)node, (char*)w);
    }
    return weights;
}

// Cuts the regions of `nodes` in order and splices them back unchanged.
void cut_and_splice(network_t* network, std::vector<node_t*> nodes, speed_options_t* options,
                    st_table_t* weights, array_t* roots, st_table_t* names) {
    // All nodes are entered before the first cut, so each call of sp_delete_network can see which
    // other nodes are being cut as well. The table is used as a set; its values stay null.
    st_table_t* chosen = st_init_table(st_ptrcmp, st_ptrhash);
    for (node_t* node : nodes)
        st_insert(chosen, (char*)node, nullptr);
    std::vector<collapse_record_t*> records;
    for (node_t* node : nodes) {
        weight_info_t* w = record_of(weights, node);
        local_trans_t* trans = sp_local_trans_from_index(options, w->best);
        // The record has to be made before the deletion, since it is built from the node and its
        // surroundings in the network.
        collapse_record_t* rec = sp_create_collapse_record(node, w, options, trans);
        rec->names = st_init_table(strcmp, st_strhash);
        sp_delete_network(options, network, node, rec->network, chosen, weights, rec->names);
        records.push_back(rec);
    }
    // Cleanup comes after the last cut and before the first splice: every region is out by then,
    // and the records hold what is needed to put them back.
    network_ccleanup(network);
    for (collapse_record_t* rec : records) {
        // Regions return in the order they were cut. names and roots are shared by all the calls
        // and belong to the caller, while each record is released right after its own splice.
        sp_append_network(options, network, rec->network, rec->trans, names, roots);
        nsp_free_collapse_record(rec);
    }
    st_free_table(chosen);
}

// Keys and values are both heap strings owned by the table's user. Once the walk has begun the
// table holds freed keys, so nothing may be looked up in it before it is released.
void free_names(st_table_t* names) {
    st_generator_t* walk = st_init_gen(names);
    char *key, *value;
    while (st_gen(walk, &key, &value)) {
        FREE(key);
        FREE(value);
    }
    st_free_gen(walk);
    st_free_table(names);
}

TEST(CutAndSplice, TheAdderSurvivesItsRegionsCutAndSplicedBack) {
    network_ptr adder = network_of_blif(read_fixture("adder8.blif"));
    // Cutting and splicing change the network in place, so the reference for the final comparison
    // has to be copied first.
    network_ptr original(network_dup(adder.get()), network_free);
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    delay_trace(adder.get(), options.model);
    set_speed_thresh(adder.get(), &options);
    std::vector<node_t*> nodes;
    // The nodes are found by name while the network is untouched, and their records are made
    // before any of them is cut.
    for (const char* name : {"c3", "c5", "c7"})
        nodes.push_back(network_find_node(adder.get(), name));
    st_table_t* weights = chosen_records(nodes, &options, index_of("noalg"));
    array_t* roots = array_make(node_t*, 0);
    st_table_t* names = st_init_table(strcmp, st_strhash);
    cut_and_splice(adder.get(), nodes, &options, weights, roots, names);
    // One root comes back per region, so none of the three was merged into existing logic.
    EXPECT_EQ(array_length(roots), 3);
    expect_clean(adder.get(), 9);
    EXPECT_TRUE(equal_networks(adder.get(), original.get())) << error_string();
    free_names(names);
    array_free(roots);
    new_free_weight_info(weights);
}

TEST(CutAndSplice, SharedBoundarySignalsMakeOneOutput) {
    /* y1 and y2 both read the internal x; cutting y1 then y2 leaves one
       boundary output on x with the tighter requirement and both loads */
    network_ptr network = network_of_blif(".model s\n.inputs a b c d\n.outputs y1 y2\n"
                                          ".names a b x\n11 1\n.names x c y1\n11 1\n"
                                          ".names x d y2\n11 1\n.end\n");
    network_ptr original(network_dup(network.get()), network_free);
    speed_options_t options = options_for(DELAY_MODEL_UNIT_FANOUT);
    // At this distance a region ends at its root's own fanins, so x stays outside both regions and
    // becomes a boundary signal.
    options.dist = 0;
    // Only y1 gets an explicit requirement, which makes the demands that the two cuts place on x
    // differ.
    delay_set_parameter(node_named(network.get(), "y1"), DELAY_REQUIRED_RISE, 1.0);
    delay_set_parameter(node_named(network.get(), "y1"), DELAY_REQUIRED_FALL, 1.0);
    delay_trace(network.get(), options.model);
    set_speed_thresh(network.get(), &options);
    node_t* x = network_find_node(network.get(), "x");
    // Both values are saved from the uncut network because they are the reference for the boundary
    // output made by the cuts.
    delay_time_t x_required = delay_required_time(x);
    double x_load = delay_load(x);
    std::vector<node_t*> nodes = {node_get_fanin(node_named(network.get(), "y1"), 0),
                                  node_get_fanin(node_named(network.get(), "y2"), 0)};
    st_table_t* weights = chosen_records(nodes, &options, index_of("noalg"));
    st_table_t* chosen = st_init_table(st_ptrcmp, st_ptrhash);
    std::vector<collapse_record_t*> records;
    // The steps of cut_and_splice are written out here so that the network can be inspected
    // between the cuts and the cleanup.
    for (node_t* node : nodes) {
        weight_info_t* w = record_of(weights, node);
        collapse_record_t* rec =
            sp_create_collapse_record(node, w, &options, sp_local_trans_from_index(&options, 0));
        rec->names = st_init_table(strcmp, st_strhash);
        sp_delete_network(&options, network.get(), node, rec->network, chosen, weights, rec->names);
        records.push_back(rec);
    }
    // The outputs are y1, y2 and one for x; a separate boundary output per cut would give 4.
    EXPECT_EQ(network_num_po(network.get()), 3);
    node_t* boundary = network_find_node(network.get(), "x#0");
    ASSERT_NE(boundary, nullptr);
    EXPECT_EQ(boundary->type, NODE_PO);
    EXPECT_DOUBLE_EQ(delay_get_parameter(boundary, DELAY_REQUIRED_RISE), x_required.rise);
    // Each cut contributes the load x had at the start, so a load of 2 there would appear as 4
    // here.
    EXPECT_DOUBLE_EQ(delay_get_parameter(boundary, DELAY_OUTPUT_LOAD), 2 * x_load);

    network_ccleanup(network.get());
    array_t* roots = array_make(node_t*, 0);
    st_table_t* names = st_init_table(strcmp, st_strhash);
    for (collapse_record_t* rec : records) {
        sp_append_network(&options, network.get(), rec->network, rec->trans, names, roots);
        nsp_free_collapse_record(rec);
    }
    expect_clean(network.get(), 2);
    EXPECT_TRUE(equal_networks(network.get(), original.get())) << error_string();
    free_names(names);
    array_free(roots);
    st_free_table(chosen);
    new_free_weight_info(weights);
}

TEST(CutAndSplice, EqualLogicIsMergedUnlessReductionIsOff) {
    /* k computes what m computes from the same fanins: the appended root
       of y's region (a copy of m) merges into k */
    const char* blif = ".model m\n.inputs a b c\n.outputs y z\n"
                       ".names a b m\n11 1\n.names m c y\n11 1\n"
                       ".names a b k\n11 1\n.names k c z\n10 1\n.end\n";
    // y needs c at 1 and z needs it at 0, so m and k are the only equal pair. The network is built
    // anew for each setting because the splice alters it.
    for (int reduce : {1, 0}) {
        SCOPED_TRACE(reduce);
        network_ptr network = network_of_blif(blif);
        network_ptr original(network_dup(network.get()), network_free);
        speed_options_t options = options_for(DELAY_MODEL_UNIT);
        options.do_reduce = reduce;
        delay_trace(network.get(), options.model);
        set_speed_thresh(network.get(), &options);
        node_t* m = network_find_node(network.get(), "m");
        st_table_t* weights = chosen_records({m}, &options, index_of("noalg"));
        array_t* roots = array_make(node_t*, 0);
        st_table_t* names = st_init_table(strcmp, st_strhash);
        cut_and_splice(network.get(), {m}, &options, weights, roots, names);
        // With reduction the copy of m disappears into k: no root is reported, the replaced name
        // is noted in names, and k, y and z remain. Without it the copy stays as a root and as the
        // fourth internal node.
        EXPECT_EQ(array_length(roots), reduce ? 0 : 1);
        EXPECT_EQ(names->num_entries, reduce ? 1 : 0);
        EXPECT_EQ(network_num_internal(network.get()), reduce ? 3 : 4);
        EXPECT_TRUE(equal_networks(network.get(), original.get())) << error_string();
        free_names(names);
        array_free(roots);
        new_free_weight_info(weights);
    }
}

TEST(CutAndSplice, AFanoutRegionWithThreePins) {
    speed_test::read_nand_library("buffering_library.genlib");
    buffer_test::network_ptr network = buffer_test::network_of_blif(
        ".model f\n.inputs a b c\n.outputs x y z\n.gate nand2 a=a b=b O=n\n"
        ".gate nand2 a=n b=c O=x\n.gate inv1 a=n O=y\n.gate nand2 a=c b=n O=z\n.end\n");
    network_ptr original(network_dup(network.get()), network_free);
    speed_options_t options = options_for(DELAY_MODEL_MAPPED);
    speed_set_delay_data(&options, 0);
    delay_trace(network.get(), options.model);
    set_speed_thresh(network.get(), &options);
    node_t* n = network_find_node(network.get(), "n");
    // The record is filled by hand with a fanout region instead of a collapse region, matching
    // "repower", the transformation chosen for it.
    weight_info_t* w = new_weight_info(SP_NUM_LOCAL_TRANS);
    w->fanout_net = buf_get_fanout_network(n, &options);
    w->best = index_of("repower");
    st_table_t* weights = st_init_table(st_ptrcmp, st_ptrhash);
    st_insert(weights, (char*)n, (char*)w);
    st_table_t* chosen = st_init_table(st_ptrcmp, st_ptrhash);
    st_insert(chosen, (char*)n, nullptr);

    collapse_record_t* rec =
        sp_create_collapse_record(n, w, &options, sp_local_trans_from_index(&options, w->best));
    rec->names = st_init_table(strcmp, st_strhash);
    sp_delete_network(&options, network.get(), n, rec->network, chosen, weights, rec->names);
    std::set<std::string> placeholders;
    lsGen_t* gen;
    node_t* input;
    // The placeholders have to be counted before cleanup and splicing, after which no name may
    // contain '%'. n feeds pin a of x, the inverter y and pin b of z, which gives three.
    foreach_primary_input(network.get(), gen, input) if (strchr(node_long_name(input), '%'))
        placeholders.insert(node_long_name(input));
    EXPECT_EQ(placeholders.size(), 3u);
    EXPECT_EQ(rec->names->num_entries, 5); // two inputs, three pins

    network_ccleanup(network.get());
    array_t* roots = array_make(node_t*, 0);
    st_table_t* names = st_init_table(strcmp, st_strhash);
    sp_append_network(&options, network.get(), rec->network, rec->trans, names, roots);
    nsp_free_collapse_record(rec);
    expect_clean(network.get(), 3);
    // Equal logic is not enough here: the splice must also leave a gate on the nodes, or the
    // network would no longer count as mapped.
    EXPECT_TRUE(lib_network_is_mapped(network.get()));
    EXPECT_TRUE(equal_networks(network.get(), original.get())) << error_string();
    free_names(names);
    array_free(roots);
    st_free_table(chosen);
    new_free_weight_info(weights);
}

TEST(CollapseRecord, InputsLoweredForTheRegionsOwnLoad) {
    network_ptr network = network_of_blif(".model r\n.inputs a b\n.outputs y\n"
                                          ".names a b n\n11 1\n.names n a y\n11 1\n.end\n");
    speed_options_t options = options_for(DELAY_MODEL_UNIT_FANOUT);
    options.region_flag = 1;
    // A non-zero drive at the inputs makes their arrival depend on load; without it the lowering
    // checked below would be 0.
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_DRIVE_RISE, 0.5);
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_DRIVE_FALL, 0.5);
    delay_trace(network.get(), options.model);
    set_speed_thresh(network.get(), &options);
    node_t* y = node_get_fanin(node_named(network.get(), "y"), 0);
    st_table_t* weights = chosen_records({y}, &options, index_of("noalg"));
    weight_info_t* w = record_of(weights, y);

    /* n is renamed in the region, and the root's copy lost its name to the
       region's output: both pins that a#0 feeds are the region's own load */
    node_t* n_copy = network_find_node(w->collapse_net, "n");
    ASSERT_NE(n_copy, nullptr);
    // The new name is a heap copy because the network keeps the string.
    network_change_node_name(w->collapse_net, n_copy, util_strsav("n_region_only"));
    collapse_record_t* rec =
        sp_create_collapse_record(y, w, &options, sp_local_trans_from_index(&options, w->best));
    node_t* a_input = network_find_node(rec->network, "a#0");
    node_t* a_old = network_find_node(rec->old_network, "a#0");
    ASSERT_NE(a_input, nullptr);
    // old_network keeps the arrival as it was, and network has it lowered, so the difference is
    // the part of the delay caused by the region itself.
    double lowered = delay_get_parameter(a_old, DELAY_ARRIVAL_RISE) -
                     delay_get_parameter(a_input, DELAY_ARRIVAL_RISE);
    double pin_load = get_pin_delay(network_find_node(rec->old_network, "n_region_only"), 0,
                                    options.model)->load;
    delay_time_t drive = get_pin_delay(network_find_node(network.get(), "a"), 0, options.model)->drive;
    // Input a feeds both n and y, hence two pins. With a pin load of 1 and the drive of 0.5 the
    // arrival drops by 2 * 1 * 0.5 = 1.
    EXPECT_DOUBLE_EQ(lowered, 2 * pin_load * drive.rise);
    char* adjust;
    // The adjustment is filed under the node of the main network and not under the region's a#0.
    // It is read before the record is freed.
    ASSERT_TRUE(st_lookup(rec->adjust, (char*)network_find_node(network.get(), "a"), &adjust));
    EXPECT_DOUBLE_EQ(((delay_time_t*)adjust)->rise, lowered);
    nsp_free_collapse_record(rec);
    new_free_weight_info(weights);
}

} // namespace
