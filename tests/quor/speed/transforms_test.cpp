// The local transformations on region networks: every row keeps the
// region's function and leaves the region alone, the cube cap, the fanout
// transformations, the time limit of the divisor family, and the shared
// buffering parameters.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "buffer_test_support.h"
#include "io/io.h"
#include "map/map.h"
#include "network/network.h"
#include "ntbdd/ntbdd.h"
#include "speed/speed_internal.h"
#include "speed_test_support.h"
#include "util/util.h"

namespace {

using speed_test::node_named;
using speed_test::options_for;
using speed_test::read_fixture;

// Starts the environment during static initialization, ahead of the tests. The value is not read
// again.
const bool started = quor_test::start_environment_once();

// Serves as a snapshot for comparisons: two equal texts mean the same names, order and covers,
// which is stricter than equal functions.
std::string blif_text(network_t* network) {
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    write_blif(stream, network, 0, 0);
    // The stream has to be closed before text and size are read, as open_memstream brings them up
    // to date on a flush or close. The buffer comes from malloc, hence the free after the copy.
    fclose(stream);
    std::string result(text, size);
    free(text);
    return result;
}

// A name that is not in the selection records a failure and gives null. Callers use the row
// without a check of their own, so they must pass a name the selection has.
local_trans_t* row_named(const char* name) {
    array_t* selection = sp_get_local_trans(0, nullptr);
    for (int i = 0; i < array_length(selection); i++) {
        local_trans_t* row = array_item(local_trans_t*, selection, i);
        if (std::string(row->name) == name)
            return row;
    }
    ADD_FAILURE() << name;
    return nullptr;
}

int internal_count(network_t* network) { return network_num_internal(network); }

bool equal_networks(network_t* a, network_t* b) {
    return ntbdd_verify_network(a, b, 0, 1) == 1;
}

// The latest output arrival as the last trace left it, and after tracing
// again: the same when the result came back traced.
void expect_traced(network_t* result, delay_model_t model) {
    // The first value is read from whatever trace the result came with, before delay_trace
    // replaces it. Exact equality is meant, since the same model on the same network repeats the
    // same sums. A failed ASSERT leaves this helper but not the calling test.
    double before, after;
    delay_latest_output(result, &before);
    ASSERT_EQ(delay_trace(result, model), 1);
    delay_latest_output(result, &after);
    EXPECT_EQ(before, after);
}

// Runs a row on a region and checks the contract: a traced network equal
// to the region, the region unchanged.
network_t* run_row(const char* name, network_t* region, speed_options_t* options) {
    // The caller owns the returned network and frees it. A null result is recorded with EXPECT and
    // returned, because ASSERT cannot be used in a function that returns a value.
    local_trans_t* row = row_named(name);
    std::string before = blif_text(region);
    network_t* result = nullptr;
    // Captures whatever the row prints, to keep it out of the test output. The result comes out
    // through the reference capture.
    quor_test::quor_streams_of([&] { result = row->optimize(region, row, options); });
    EXPECT_NE(result, nullptr) << name;
    if (!result)
        return nullptr;
    EXPECT_EQ(blif_text(region), before) << name;
    EXPECT_TRUE(equal_networks(result, region)) << name << ": " << error_string();
    // The trace must have been made under the model in the options, which is the one used to trace
    // again. This also leaves the result freshly traced for the caller.
    expect_traced(result, options->model);
    return result;
}

// The collapse regions of the critical internal nodes of a traced network.
std::vector<network_t*> collapse_regions(network_t* network, speed_options_t* options) {
    // Criticality depends on the slacks and on the threshold, so the trace and set_speed_thresh
    // have to come before the speed_critical calls in the loop.
    delay_trace(network, options->model);
    set_speed_thresh(network, options);
    std::vector<network_t*> regions;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node->type == NODE_INTERNAL && speed_critical(node, options)) {
            double dup_area;
            // dup_area is a required output argument whose value is not used here. The regions are
            // networks of their own and the caller has to free them.
            regions.push_back(sp_get_network_to_collapse(node, options, &dup_area));
        }
    }
    return regions;
}

// Rows that rework the logic of a collapse region. The fanout rows are run further down on regions
// built around a driver and its sinks.
const char* const LOGIC_ROWS[] = {"noalg",   "and_or",  "divisor", "2c_kernel",
                                  "comp_div", "comp_2c", "cofactor"};

// Runs each of the seven rows on each region. The same regions serve for all rows, which works
// because run_row checks that a row leaves its region unchanged.
TEST(Transforms, LogicRowsKeepTheFunctionOfAdderRegions) {
    speed_test::network_ptr adder = speed_test::network_of_blif(read_fixture("adder8.blif"));
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    std::vector<network_t*> regions = collapse_regions(adder.get(), &options);
    // Guards against an empty or tiny list, with which the loops below would pass while testing
    // next to nothing.
    ASSERT_GE(regions.size(), 5u);
    for (const char* name : LOGIC_ROWS) {
        for (network_t* region : regions) {
            SCOPED_TRACE(std::string(name) + " at " + network_name(region));
            network_free(run_row(name, region, &options));
        }
    }
    for (network_t* region : regions)
        network_free(region);
}

// The library is read first, as the mapper takes it from lib_get_library. One region per row is
// enough here: the point is that the result is bound to gates again, besides the usual contract.
TEST(Transforms, UnderTheMappedModelLogicResultsAreMapped) {
    speed_test::read_nand_library("buffering_library.genlib");
    speed_test::network_ptr adder = speed_test::network_of_blif(read_fixture("adder8.blif"));
    network_t* mapped = map_network(adder.get(), lib_get_library(), 0.0, 1, 1);
    ASSERT_NE(mapped, nullptr) << error_string();
    speed_options_t options = options_for(DELAY_MODEL_MAPPED);
    speed_set_delay_data(&options, 0);
    std::vector<network_t*> regions = collapse_regions(mapped, &options);
    ASSERT_FALSE(regions.empty());
    for (const char* name : LOGIC_ROWS) {
        SCOPED_TRACE(name);
        network_t* result = run_row(name, regions.front(), &options);
        EXPECT_TRUE(lib_network_is_mapped(result));
        network_free(result);
    }
    for (network_t* region : regions)
        network_free(region);
    network_free(mapped);
}

// Goes through the table by index up to SP_NUM_LOCAL_TRANS, so a row is covered without being
// named here. A null region must give null and print nothing.
TEST(Transforms, EveryRowGivesNullForNull) {
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    std::string out = quor_test::quor_streams_of([&] {
        for (int i = 0; i < SP_NUM_LOCAL_TRANS; i++) {
            local_trans_t* row = sp_local_trans_from_index(&options, i);
            EXPECT_EQ(row->optimize(nullptr, row, &options), nullptr) << row->name;
        }
    }).first;
    EXPECT_EQ(out, "");
}

// The region of the single node of a fixture, under the unit model.
network_t* single_node_region(const char* fixture, speed_options_t* options) {
    // The source network is freed when this function returns, so the region handed back has to
    // stand alone. It belongs to the caller.
    speed_test::network_ptr network = speed_test::network_of_blif(read_fixture(fixture));
    delay_trace(network.get(), options->model);
    set_speed_thresh(network.get(), options);
    double dup_area;
    return sp_get_network_to_collapse(node_get_fanin(network_get_po(network.get(), 0), 0), options,
                                      &dup_area);
}

// The two fixtures sit on either side of the cube cap: the first must come back split into several
// nodes, the second as the single node it was.
TEST(Transforms, RootsOf200CubesAreLeftAlone) {
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    network_t* wide = single_node_region("cubes199.blif", &options);
    /* the kernel search on so wide a node is long: an expired limit makes
       it fall back to the AND-OR decomposition at once */
    options.timeout = 1;
    // Acts on the next limit that gets started, so it has to be armed right before the run. The
    // timeout of 1 above matters as well, since a limit of 0 or below would not start and the hook
    // would stay unused.
    util_time_limit_expire_next();
    network_t* result = run_row("divisor", wide, &options);
    EXPECT_GT(internal_count(result), 1);
    network_free(result);
    network_free(wide);

    network_t* wider = single_node_region("cubes200.blif", &options);
    // Both the divisor search and the plain AND-OR decomposition, its fallback, have to respect
    // the cap.
    for (const char* name : {"divisor", "and_or"}) {
        result = run_row(name, wider, &options);
        EXPECT_EQ(internal_count(result), 1) << name;
        network_free(result);
    }
    network_free(wider);
}

// Runs the four searches with a limit that expires at once. Each must still give a decomposed
// result, clear its timeout marks, and hand back the caller's signal handler and pending alarm.
TEST(Transforms, AnExpiredLimitEndsTheSearchAndRestoresTheAlarm) {
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    network_t* region = single_node_region("cubes150.blif", &options);

    /* an alarm of the caller's own, pending across the call */
    struct sigaction ignore = {}, saved;
    // With the signal ignored, an alarm that did go off would not kill the test process. SIG_IGN
    // is also easy to recognise when the handler is read back below.
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGALRM, &ignore, &saved);
    alarm(200);
    for (const char* name : {"divisor", "2c_kernel", "comp_div", "comp_2c"}) {
        SCOPED_TRACE(name);
        // Armed anew for each row, because the limit started by the previous row has used up the
        // hook.
        util_time_limit_expire_next();
        network_t* result = run_row(name, region, &options);
        EXPECT_GT(internal_count(result), 1);
        network_free(result);
        // The marks are shared between runs, so one left set could make a later search look
        // expired before it began.
        EXPECT_EQ(kernel_timeout_occured, 0);
        EXPECT_EQ(twocube_timeout_occured, 0);
        EXPECT_FALSE(util_time_limit_expired());
        struct sigaction now;
        // A null new action makes sigaction just report the current one, so this check does not
        // disturb the handler.
        sigaction(SIGALRM, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN);
    }
    // alarm(0) cancels the alarm and returns the seconds it had left. A lost alarm would give 0; a
    // kept one gives 200 less the time spent, and the lower bound of 150 allows 50 seconds for the
    // four runs.
    unsigned int left = alarm(0);
    EXPECT_GE(left, 150u);
    EXPECT_LE(left, 200u);
    // Put back after the alarm is cancelled, so that no pending alarm can reach the saved handler.
    sigaction(SIGALRM, &saved, nullptr);

    network_free(region);

    /* a limit of 0 or below starts nothing: the hook stays armed */
    region = single_node_region("and8chain.blif", &options);
    // If the row started no limit, the hook is still armed when the limit of 100 is started by
    // hand, and that one expires at once. Had the row started a limit, it would have taken the
    // hook and the check would fail.
    for (int timeout : {0, -5}) {
        options.timeout = timeout;
        util_time_limit_expire_next();
        network_free(run_row("divisor", region, &options));
        util_time_limit_start(100);
        EXPECT_TRUE(util_time_limit_expired()) << timeout;
        // Ends the limit started by hand, so the next round begins without one.
        util_time_limit_stop();
    }
    network_free(region);
}

TEST(Transforms, DualizeIsNeverBuilt) {
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    // Calls the function directly, with the table row passed just as an argument. With no network
    // it has to return null and stay silent.
    std::string out = quor_test::quor_streams_of(
                          [&] { EXPECT_EQ(sp_dual_opt(nullptr, row_named("dualize"), &options), nullptr); })
                          .first;
    EXPECT_EQ(out, "");
}

/* ---- fanout transformations ---- */

// A nand2 driver n over a and b with `sinks` nand2 sinks o0.. (each with
// its own input c), mapped with the buffering library; output i required
// at `required(i)`.
std::string fanout_blif(int sinks) {
    // With 2 sinks the outputs are o0 and o1: n is the nand2 of a and b, and both sinks read n and
    // the same input c.
    std::string text = ".model fan\n.inputs a b c\n.outputs";
    for (int i = 0; i < sinks; i++)
        text += " o" + std::to_string(i);
    text += "\n.gate nand2 a=a b=b O=n\n";
    for (int i = 0; i < sinks; i++)
        text += ".gate nand2 a=n b=c O=o" + std::to_string(i) + "\n";
    return text + ".end\n";
}

struct fanout_case {
    speed_test::network_ptr network;
    speed_options_t options;
    network_t* region = nullptr;

    // Output i is required at i * spread: a spread of 0 makes all sinks equally urgent, while 3.0
    // with 8 sinks gives 0, 3 and so on up to 21. release passes the network on to the pointer
    // type used here, which frees it with network_free.
    fanout_case(int sinks, delay_model_t model, double spread)
        : network(buffer_test::network_of_blif(fanout_blif(sinks)).release(), network_free),
          options(options_for(model)) {
        speed_set_delay_data(&options, 0);
        for (int i = 0; i < sinks; i++) {
            node_t* po = node_named(network.get(), ("o" + std::to_string(i)).c_str());
            delay_set_parameter(po, DELAY_OUTPUT_LOAD, 1.0);
            delay_set_parameter(po, DELAY_REQUIRED_RISE, i * spread);
            delay_set_parameter(po, DELAY_REQUIRED_FALL, i * spread);
        }
        // Loads and required times are set by now, so the trace includes them. The region around n
        // is cut last, from the traced network, and the destructor frees it.
        delay_trace(network.get(), model);
        region = buf_get_fanout_network(network_find_node(network.get(), "n"), &options);
    }
    ~fanout_case() { network_free(region); }
};

TEST(FanoutTransforms, RepowerFanoutAndDuplicateKeepTheFunction) {
    speed_test::read_nand_library("buffering_library.genlib");
    fanout_case c(8, DELAY_MODEL_MAPPED, 0.0);
    ASSERT_TRUE(lib_network_is_mapped(c.region));
    for (const char* name : {"repower", "fanout", "duplicate"}) {
        SCOPED_TRACE(name);
        network_t* result = run_row(name, c.region, &c.options);
        // Repowering may change the gate of a node but must not add or remove nodes.
        if (std::string(name) == "repower") {
            EXPECT_EQ(internal_count(result), internal_count(c.region));
        }
        network_free(result);
        // The buffering parameters are shared state. Freeing them after each row keeps the next
        // row from running on those left behind.
        nsp_free_buf_param();
    }
}

TEST(FanoutTransforms, UnmappedRegionsAndSmallFanoutsComeBackUnchanged) {
    speed_test::read_nand_library("buffering_library.genlib");
    /* an unmapped region */
    speed_test::network_ptr plain = speed_test::network_of_blif(read_fixture("fan12.blif"));
    speed_options_t options = options_for(DELAY_MODEL_MAPPED);
    delay_trace(plain.get(), DELAY_MODEL_UNIT_FANOUT);
    // The options ask for the mapped model while the nodes of this network have no gates. Both
    // rows must then return a plain copy, which the comparison of the texts checks down to names
    // and order.
    network_t* region = buf_get_fanout_network(network_find_node(plain.get(), "g"), &options);
    for (const char* name : {"repower", "fanout"}) {
        network_t* result = run_row(name, region, &options);
        EXPECT_EQ(blif_text(result), blif_text(region)) << name;
        network_free(result);
    }
    network_free(region);

    /* duplicate under the unit model, or with two fanouts */
    fanout_case unit(8, DELAY_MODEL_UNIT, 1.0);
    // The region holds the driver as its single internal node, so a count of 1 after the run means
    // that no duplicate was made.
    network_t* result = run_row("duplicate", unit.region, &unit.options);
    EXPECT_EQ(internal_count(result), 1);
    network_free(result);
    fanout_case two(2, DELAY_MODEL_MAPPED, 1.0);
    result = run_row("duplicate", two.region, &two.options);
    EXPECT_EQ(internal_count(result), 1);
    network_free(result);

    /* equal requirements and loadless outputs: no split gains, no
       duplicate remains */
    fanout_case flat(8, DELAY_MODEL_MAPPED, 0.0);
    lsGen_t* gen;
    node_t* pin;
    // The constructor put a load of 1.0 on the outputs of the source network. The loads are
    // cleared here on the region itself, because that is what the row works on.
    foreach_primary_output(flat.region, gen, pin) delay_set_parameter(pin, DELAY_OUTPUT_LOAD, 0.0);
    result = run_row("duplicate", flat.region, &flat.options);
    EXPECT_EQ(internal_count(result), 1);
    network_free(result);
}

// With requirements 3 apart, splitting the pins pays off: moving the urgent ones to a second
// driver must raise the earliest required time at the inputs.
TEST(FanoutTransforms, DuplicateTakesTheMostCriticalPins) {
    speed_test::read_nand_library("buffering_library.genlib");
    fanout_case c(8, DELAY_MODEL_MAPPED, 3.0);
    // The region is traced before its minimum required time is read. For the result no extra trace
    // is needed further down, since run_row has just made one.
    delay_trace(c.region, c.options.model);
    delay_time_t before = nsp_min_req_time(c.region, c.options.model);
    network_t* result = run_row("duplicate", c.region, &c.options);
    ASSERT_EQ(internal_count(result), 2);

    /* the two drivers share the gate; the duplicate feeds the earliest
       required pins, a prefix of the sorted order */
    node_t* driver = network_find_node(result, "n");
    node_t* duplicate = nullptr;
    lsGen_t* gen;
    node_t* node;
    // The count of 2 checked above means that one internal node besides n can match, so this finds
    // the duplicate.
    foreach_node(result, gen, node) if (node->type == NODE_INTERNAL && node != driver) duplicate =
        node;
    ASSERT_NE(driver, nullptr);
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(lib_gate_of(duplicate), lib_gate_of(driver));
    double latest_on_duplicate = -1, earliest_on_driver = 1e9;
    foreach_primary_output(result, gen, node) {
        double required = delay_get_parameter(node, DELAY_REQUIRED_RISE);
        if (node_get_fanin(node, 0) == duplicate)
            latest_on_duplicate = std::max(latest_on_duplicate, required);
        else
            earliest_on_driver = std::min(earliest_on_driver, required);
    }
    // Strictly less means no pin left on the driver is as early as one moved, as it must be when
    // the moved pins are a prefix of the order by required time.
    EXPECT_LT(latest_on_duplicate, earliest_on_driver);
    delay_time_t after = nsp_min_req_time(result, c.options.model);
    // Both edges must improve, and by more than rounding could account for.
    EXPECT_GT(after.rise, before.rise + 1e-6);
    EXPECT_GT(after.fall, before.fall + 1e-6);
    network_free(result);
}

// o1 hangs on one strong inverter and is not needed before 100, while o2 passes two nand2 gates
// and is required at 0. The inverter thus has slack to spare and can take the smaller gate.
TEST(FanoutTransforms, DownsizingOffTheCriticalPath) {
    speed_test::read_nand_library("buffering_library.genlib");
    const char* blif = ".model r\n.inputs a b c d\n.outputs o1 o2\n"
                       ".gate inv2 a=a O=o1\n"
                       ".gate nand2 a=c b=d O=m\n.gate nand2 a=m b=d O=o2\n.end\n";
    buffer_test::network_ptr network = buffer_test::network_of_blif(blif);
    lsGen_t* gen;
    node_t* po;
    foreach_primary_output(network.get(), gen, po) {
        delay_set_parameter(po, DELAY_OUTPUT_LOAD, 1.0);
        double required = std::string(node_long_name(po)) == "o1" ? 100.0 : 0.0;
        delay_set_parameter(po, DELAY_REQUIRED_RISE, required);
        delay_set_parameter(po, DELAY_REQUIRED_FALL, required);
    }
    delay_trace(network.get(), DELAY_MODEL_MAPPED);
    EXPECT_EQ(nsp_downsize_non_crit_gates(network.get(), DELAY_MODEL_MAPPED), 1);
    EXPECT_STREQ(lib_gate_name(lib_gate_of(node_get_fanin(node_named(network.get(), "o1"), 0))),
                 "inv1");
    nsp_free_buf_param();
    // The second call checks that freeing is harmless when the parameters are already gone.
    nsp_free_buf_param();

    speed_test::network_ptr plain = speed_test::network_of_blif(read_fixture("and8chain.blif"));
    delay_trace(plain.get(), DELAY_MODEL_UNIT);
    // Under the unit model, on a network without gates, the call must report 0.
    EXPECT_EQ(nsp_downsize_non_crit_gates(plain.get(), DELAY_MODEL_UNIT), 0);
}

} // namespace
