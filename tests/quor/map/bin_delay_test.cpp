// Arrival curves: the output curves of a gate by pin phase, the curve of a
// primary input from its settings, merging buckets into a node's curve, the
// bucket active at a load through wire buckets, and bucket printing.
#include <cinttypes>
#include <cstdio>

#include "map_delay_test_support.h"

namespace {

using namespace map_delay_test;

// Curves with easily computed lines are handed to the gate, merge and lookup functions, and the
// resulting pieces are compared point by point. A piece consists of its start load, the value
// there, its slope and a data pointer, and that pointer leads from a node's curve back to the
// bucket that produced it. Pins of one gate combine by maximum, competing buckets on a node by
// minimum. Tests that merge must allocate the node's record first and release it themselves, while
// buckets and the global options are cleaned up by the fixture.
const bool started = quor_test::start_environment_once();

// Releases the buckets of a test and restores the covering options.
class BinDelay : public ::testing::Test {
  protected:
    // Buckets are released together here, so no test frees one itself, and options such as the
    // cost function do not leak into the next test.
    void TearDown() override {
        delay_bucket_free_all();
        bin_delay::global = DEFAULT_OPTIONS;
    }
};

// A bucket of the type whose curves are the given lines, tagged with it.
delay_bucket_t* bucket_of(int type, pwl_t* rise, pwl_t* fall, lib_gate_t* gate = nullptr) {
    delay_bucket_t* bucket = delay_bucket_alloc(type, gate, 0);
    bucket->rise = rise;
    bucket->fall = fall;
    // Wire buckets keep the data their curves came with. The lookup follows that data to the
    // bucket behind the wire, and a tag pointing to the wire itself would cut the link.
    if (type != BUCKET_WIRE) {
        pwl_set_data(bucket->rise, bucket);
        pwl_set_data(bucket->fall, bucket);
    }
    return bucket;
}

TEST_F(BinDelay, GateCurvesFollowThePinPhases) {
    const delay_time_t block = {1.0, 1.0}, drive = {0.2, 0.2};
    // Each pair is rise, then fall. An inverting gate takes its rise from the input falls, max(2,
    // 0) + 1 = 3, and its fall from the input rises, max(1, 3) + 1 = 4. The non-inverting case
    // gives the same numbers the other way round.
    const delay_time_t arrivals[] = {{1.0, 2.0}, {3.0, 0.0}};
    struct Case {
        const char* what;
        int phase;
        std::vector<pwl_point_t> rise, fall;
    } cases[] = {
        {"inverting: the transitions swap",
         DELAY_PHASE_INVERTING,
         {{0, 3, 0.2, nullptr}},
         {{0, 4, 0.2, nullptr}}},
        {"non-inverting", DELAY_PHASE_NONINVERTING, {{0, 4, 0.2, nullptr}}, {{0, 3, 0.2, nullptr}}},
        {"unknown: both transitions",
         DELAY_PHASE_NEITHER,
         {{0, 4, 0.2, nullptr}},
         {{0, 4, 0.2, nullptr}}},
        {"no phase: no line", DELAY_PHASE_NOT_GIVEN, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_gate gate("g2", {pin(block, drive, c.phase), pin(block, drive, c.phase)});
        delay_pwl_t curves = bin_delay_compute_gate_pwl(&gate.gate, 2, arrivals);
        // The caller owns the returned curves, and owned_pwl frees each one at the end of its
        // statement. Their data is still null, as no bucket is involved yet.
        expect_points(owned_pwl(curves.rise).get(), c.rise);
        expect_points(owned_pwl(curves.fall).get(), c.fall);
    }

    /* an unknown pin gives two lines per transition: with different drives
       both remain in the envelope */
    test_gate mixed("g2", {pin(block, drive, DELAY_PHASE_NEITHER),
                           pin(block, {0.6, 0.6}, DELAY_PHASE_NONINVERTING)});
    // The first pin's latest line is 5 + 1 + 0.2 L, the second pin's 0 + 1 + 0.6 L. They cross at
    // L = 5 / 0.4 = 12.5 with value 8.5, and the steeper line is the later one beyond that.
    const delay_time_t late_fall[] = {{1.0, 5.0}, {0.0, 0.0}};
    delay_pwl_t curves = bin_delay_compute_gate_pwl(&mixed.gate, 2, late_fall);
    expect_points(owned_pwl(curves.rise).get(), {{0, 6, 0.2, nullptr}, {12.5, 8.5, 0.6, nullptr}});
    expect_points(owned_pwl(curves.fall).get(), {{0, 6, 0.2, nullptr}, {12.5, 8.5, 0.6, nullptr}});
}

TEST_F(BinDelay, PrimaryInputCurveFromItsSettings) {
    network_ptr network = read_network("nand_timed.blif");
    delay_pwl_t a = bin_delay_get_pi_delay_pwl(network_find_node(network.get(), "a"));
    expect_points(owned_pwl(a.rise).get(), {{0, 1.0, 0.1, nullptr}});
    expect_points(owned_pwl(a.fall).get(), {{0, 1.0, 0.1, nullptr}});
}

TEST_F(BinDelay, MergingKeepsTheLowerEnvelopeOfTheBuckets) {
    network_ptr network = read_network("nand_plain.blif");
    node_t* z = node_get_fanin(network_find_node(network.get(), "z"), 0);
    bin_alloc(z);
    // Each bucket first counts as the later of its two transitions: 1 + 0.5 L for the first and 2
    // + 0.1 L for the second. The minimum of these switches at load 2.5 with value 2.25.
    delay_bucket_t* first = bucket_of(BUCKET_GATE, line_pwl(1, 0.5), line_pwl(0.5, 0.5));
    delay_bucket_t* second = bucket_of(BUCKET_GATE, line_pwl(1.5, 0.1), line_pwl(2, 0.1));
    bin_delay_update_node_pwl(z, first);
    bin_delay_update_node_pwl(z, second);
    pwl_t* curve = bin_data_of(z)->arrival_pwl;
    expect_points(curve, {{0, 1, 0.5, first}, {2.5, 2.25, 0.1, second}});

    /* the bucket active at a load */
    EXPECT_EQ(bin_delay_select_active_pwl_delay(curve, 1.0).rise, first->rise);
    EXPECT_EQ(bin_delay_select_active_pwl_delay(curve, 5.0).fall, second->fall);
    // Rise and fall are evaluated separately in the active bucket, 1.5 + 0.5 and 2 + 0.5, although
    // the node's curve holds only the later one.
    expect_time(bin_delay_compute_pwl_delay(curve, 5.0), 2.0, 2.5);
    expect_time(bin_delay_compute_pwl_delay(curve, 1.0), 1.5, 1.0);

    /* a bucket no better anywhere leaves the curve; on a tie the earlier stays */
    bin_delay_update_node_pwl(z, bucket_of(BUCKET_GATE, line_pwl(3, 1), line_pwl(0, 0)));
    // This bucket's later transition is 1 + 0.5 L, equal to the first piece, and the check below
    // expects that piece to keep the tag of first.
    bin_delay_update_node_pwl(z, bucket_of(BUCKET_GATE, line_pwl(1, 0.5), line_pwl(0, 0.5)));
    expect_points(bin_data_of(z)->arrival_pwl, {{0, 1, 0.5, first}, {2.5, 2.25, 0.1, second}});
    bin_free(z);
    EXPECT_EQ(z->fanout_est_slot, nullptr);
}

TEST_F(BinDelay, CostFunctionOneSumsRiseAndFall) {
    network_ptr network = read_network("nand_plain.blif");
    node_t* a = network_find_node(network.get(), "a");
    // With cost function 0 the curve is the maximum of 1 + 0.5 L and 2 + 0.1 L, which changes over
    // at load 2.5. With 1 it is their sum, 3 + 0.6 L, in a single piece.
    struct {
        int cost_function;
        std::vector<pwl_point_t> expected; // tagged with the bucket
    } cases[] = {
        {0, {{0, 2, 0.1, nullptr}, {2.5, 2.25, 0.5, nullptr}}},
        {1, {{0, 3, 0.6, nullptr}}},
    };
    for (const auto& c : cases) {
        bin_delay::global.cost_function = c.cost_function;
        bin_alloc(a);
        delay_bucket_t* bucket = bucket_of(BUCKET_GATE, line_pwl(1, 0.5), line_pwl(2, 0.1));
        bin_delay_update_node_pwl(a, bucket);
        std::vector<pwl_point_t> expected = c.expected;
        // The bucket exists only inside the loop, so the expected pieces get their tag here, on a
        // copy of the table row.
        for (pwl_point_t& p : expected)
            p.data = bucket;
        expect_points(bin_data_of(a)->arrival_pwl, expected);
        bin_free(a);
    }
}

TEST_F(BinDelay, ActiveBucketFoundThroughWireBuckets) {
    delay_bucket_t* gate = bucket_of(BUCKET_GATE, line_pwl(1, 1), line_pwl(2, 1));
    pwl_t* gate_curve = line_pwl(2, 1, gate);
    /* two wires in a row: each passes its fanin's curve on */
    delay_bucket_t* inner = bucket_of(BUCKET_WIRE, pwl_dup(gate_curve), pwl_dup(gate_curve));
    delay_bucket_t* outer = bucket_of(BUCKET_WIRE, line_pwl(2, 1, inner), line_pwl(2, 1, inner));
    pwl_ptr node_curve = owned_pwl(line_pwl(2, 1, outer));
    delay_pwl_t active = bin_delay_select_active_pwl_delay(node_curve.get(), 3.0);
    EXPECT_EQ(active.rise, gate->rise);
    EXPECT_EQ(active.fall, gate->fall);
    // At load 3 the gate's own lines give 1 + 3 = 4 for rise and 2 + 3 = 5 for fall.
    expect_time(bin_delay_compute_pwl_delay(node_curve.get(), 3.0), 4.0, 5.0);
    expect_time(bin_delay_compute_delay_pwl_delay(gate->rise, gate->fall, 0.5), 1.5, 2.5);
    // The inner bucket holds duplicates, so this original still has to be freed here.
    pwl_free(gate_curve);

    /* a wire bucket merges its rise curve unchanged */
    network_ptr network = read_network("nand_plain.blif");
    node_t* b = network_find_node(network.get(), "b");
    bin_alloc(b);
    bin_delay_update_node_pwl(b, inner);
    // The line stays 2 + L, but its piece is now tagged with inner, where the bucket's own curve
    // was tagged with gate.
    expect_points(bin_data_of(b)->arrival_pwl, {{0, 2, 1, inner}});
    bin_free(b);
}

TEST_F(BinDelay, EstimateReleasedWithTheNode) {
    network_ptr network = read_network("nand_plain.blif");
    node_t* a = network_find_node(network.get(), "a");
    bin_alloc(a);
    // The estimate and its entry arrays come from ALLOC because bin_free takes them over and
    // releases them together with the node's record.
    fanout_estimate_t* estimate = ALLOC(fanout_estimate_t, 1);
    *estimate = fanout_estimate_t{};
    estimate->nfanout = 2;
    for (fanout_entry_t*& entries : estimate->entries) {
        entries = ALLOC(fanout_entry_t, 2);
        entries[0] = entries[1] = {PWL_INFINITY, nullptr};
    }
    estimate->index_table = st_init_table(st_ptrcmp, st_ptrhash);
    bin_data_of(a)->estimate = estimate;
    fanout_bucket_t* first = fanout_est_fanout_bucket_alloc(estimate);
    // Only the rise curve is set on this bucket, so the release also has to cope with a bucket
    // that was given no fall curve.
    first->rise = line_pwl(1, 1);
    fanout_bucket_t* second = fanout_est_fanout_bucket_alloc(estimate);
    second->rise = line_pwl(2, 1);
    second->fall = line_pwl(2, 1);
    /* the newest bucket heads the list */
    EXPECT_EQ(estimate->buckets, second);
    EXPECT_EQ(second->next, first);
    EXPECT_EQ(first->next, nullptr);
    bin_free(a);
    EXPECT_EQ(a->fanout_est_slot, nullptr);
}

TEST_F(BinDelay, BucketTypeAboveThreeIsFatal) {
    // The statement runs in a child process, so the changed type does not reach this one. The bad
    // bucket is found through the data of its rise curve. The expected text is exact and includes
    // the position of the check in its source, so moving that check means updating it.
    EXPECT_EXIT(
        {
            delay_bucket_t* bucket = bucket_of(BUCKET_GATE, line_pwl(1, 1), line_pwl(1, 1));
            bucket->type = 4;
            bin_delay_compute_pwl_delay(bucket->rise, 1.0);
        },
        testing::KilledBySignal(SIGABRT),
        quor_test::exact("Fatal error: file map/bin_delay, line 615\nunexpected bucket type\n"));
}

TEST_F(BinDelay, BucketPrinting) {
    network_ptr network = read_network("nand_plain.blif");
    test_gate nand("nand2", {pin({1, 1}, {1, 1}, DELAY_PHASE_INVERTING),
                             pin({1, 1}, {1, 1}, DELAY_PHASE_INVERTING)});
    delay_bucket_t* bucket = delay_bucket_alloc(BUCKET_GATE, &nand.gate, 2);
    bucket->fanins[0] = network_find_node(network.get(), "a");
    bucket->fanins[1] = network_find_node(network.get(), "b");
    bucket->rise = line_pwl(1, 1);
    bucket->fall = line_pwl(1, 1);
    char references[64];
    // The printer shows the curve pointers cut to unsigned int, so the expected text is built with
    // the same casts.
    snprintf(references, sizeof references, "0x%x 0x%x", (unsigned)(uintptr_t)bucket->rise,
             (unsigned)(uintptr_t)bucket->fall);
    delay_bucket_t* input = delay_bucket_alloc(BUCKET_PRIMARY_INPUT, nullptr, 0);
    std::string text = quor_test::quor_streams_of([&] {
                           delay_bucket_print(quorout, bucket);
                           fprintf(quorout, "|");
                           delay_bucket_print(quorout, input);
                           fprintf(quorout, "|");
                           delay_bucket_print(quorout, nullptr);
                       }).first;
    // Nothing between the two bars means that the primary input bucket prints no text, while a
    // null bucket prints "--".
    EXPECT_EQ(text, "gate=nand2 [a b ] " + std::string(references) + "||--");

    /* the verbose merge prints every curve through the bucket printer */
    bin_delay::global.verbose = 3;
    node_t* a = network_find_node(network.get(), "a");
    bin_alloc(a);
    // The tags are needed only now: the verbose merge prints curves, and it reaches the bucket's
    // text through the data of each piece.
    pwl_set_data(bucket->rise, bucket);
    pwl_set_data(bucket->fall, bucket);
    std::string merge =
        quor_test::quor_streams_of([&] { bin_delay_update_node_pwl(a, bucket); }).first;
    // A piece prints as start load, value and slope, followed by its bucket. Rise and fall are
    // both 1 + L and the node had no curve before, so all four printed curves are the same.
    std::string piece = "0.00 1.00 1.00 gate=nand2 [a b ] " + std::string(references) + "\n";
    EXPECT_EQ(merge, "new rise = " + piece + "new fall = " + piece + "max rise & fall = " + piece +
                         "old = new = " + piece);
    bin_free(a);
}

} // namespace
