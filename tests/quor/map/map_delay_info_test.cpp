// The delay settings of a mapping run: the announced defaults taken from the
// default inverter, the network's own settings, the ignore and no-warning
// options, the table of estimated fanout loads, and required times at the
// inputs of a gate.
#include "map_delay_test_support.h"

namespace {

using namespace map_delay_test;

// The initializer is run for its effect: it starts the environment before any test of this program
// runs.
const bool started = quor_test::start_environment_once();

class MapDelayInfo : public ::testing::Test {
  protected:
    // The run's settings over a fixture network; what they print on quorerr.
    std::string prepare(const char* library, network_t* network,
                        map_options_t options = DEFAULT_OPTIONS) {
        // The library has to be read first, because the defaults are taken from its inverter. The
        // options are passed by value, so the pointer given to the run refers to this call's copy
        // and the caller's settings stay as they are.
        read_library(library);
        auto streams = quor_test::quor_streams_of([&] { map_alloc_delay_info(network, &options); });
        EXPECT_EQ(streams.first, "");
        return streams.second;
    }
    // Runs after every test, including the one on fanout loads, which has already released the
    // settings at the end of its loop.
    void TearDown() override { map_free_delay_info(); }
};

// Uses the same layout as run_settings, so one expected string can be compared with what the
// network stores and with what the run uses.
std::string settings_of(network_t* network) {
    char text[256];
    auto get = [&](delay_param_t code) { return delay_get_default_parameter(network, code); };
    snprintf(text, sizeof text, "drive %g %g arrival %g %g limit %g required %g %g load %g",
             get(DELAY_DEFAULT_DRIVE_RISE), get(DELAY_DEFAULT_DRIVE_FALL),
             get(DELAY_DEFAULT_ARRIVAL_RISE), get(DELAY_DEFAULT_ARRIVAL_FALL),
             get(DELAY_DEFAULT_MAX_INPUT_LOAD), get(DELAY_DEFAULT_REQUIRED_RISE),
             get(DELAY_DEFAULT_REQUIRED_FALL), get(DELAY_DEFAULT_OUTPUT_LOAD));
    return text;
}

std::string run_settings() {
    char text[256];
    const pipo_settings_t& s = pipo_settings;
    snprintf(text, sizeof text, "drive %g %g arrival %g %g limit %g required %g %g load %g",
             s.pi_drive.rise, s.pi_drive.fall, s.pi_arrival.rise, s.pi_arrival.fall,
             s.pi_load_limit, s.po_required.rise, s.po_required.fall, s.po_load);
    return text;
}

// Written as %g prints it, so 999 appears without decimals, while the warnings below show the same
// value as 999.00.
const char inverter_defaults[] = "drive 0.2 0.2 arrival 0 0 limit 999 required 0 0 load 1";

const char inverter_warnings[] =
    "WARNING: uses as primary input drive the value (0.20,0.20)\n"
    "WARNING: uses as primary input arrival the value (0.00,0.00)\n"
    "WARNING: uses as primary input max load limit the value (999.00)\n"
    "WARNING: uses as primary output required the value (0.00,0.00)\n"
    "WARNING: uses as primary output load the value 1.00\n";

TEST_F(MapDelayInfo, DefaultsFromTheInverterAreAnnouncedAndStored) {
    network_ptr network = read_network("nand_plain.blif");
    EXPECT_EQ(prepare("one_inverter.genlib", network.get()), inverter_warnings);
    EXPECT_EQ(run_settings(), inverter_defaults);
    // The defaults are also written back into the network, not just kept for the run. Later tests
    // depend on this.
    EXPECT_EQ(settings_of(network.get()), inverter_defaults);
    EXPECT_EQ(pipo_settings.default_inverter, lib_get_gate(lib_get_library(), "inv"));
    // The network gave no required time, so the run notes that its zero is a default and not a
    // demand.
    EXPECT_EQ(pipo_settings.po_required_missing, 1);
    EXPECT_EQ(map_current_network, network.get());
    /* the fanout delay model is ready */
    std::vector<int> n(6);
    // The function fills a plain int array, so the vector must have its size beforehand.
    fanout_delay_get_n_gates(n.data());
    EXPECT_EQ(n, (std::vector<int>{0, 1, 1, 1, 1, 1}));
}

TEST_F(MapDelayInfo, NoWarningStillStoresTheDefaults) {
    network_ptr network = read_network("nand_plain.blif");
    map_options_t options = DEFAULT_OPTIONS;
    options.no_warning = 1;
    // The option silences the messages only; the values still reach the network.
    EXPECT_EQ(prepare("one_inverter.genlib", network.get(), options), "");
    EXPECT_EQ(settings_of(network.get()), inverter_defaults);
    /* a second run finds them given by the network, and says nothing */
    EXPECT_EQ(prepare("one_inverter.genlib", network.get()), "");
    // The first run left its defaults in the network, where the second cannot tell them from given
    // ones. It therefore stays silent with warnings on, and the missing flag drops to 0.
    EXPECT_EQ(pipo_settings.po_required_missing, 0);
}

TEST_F(MapDelayInfo, TheNetworksOwnSettingsWin) {
    network_ptr network = read_network("nand_timed.blif");
    // Rise and fall differ in every pair, so swapping them anywhere would show.
    const char given[] = "drive 0.3 0.4 arrival 0.5 0.75 limit 7 required 9 8 load 2.5";
    EXPECT_EQ(prepare("one_inverter.genlib", network.get()), "");
    EXPECT_EQ(run_settings(), given);
    EXPECT_EQ(settings_of(network.get()), given);
    node_t* a = network_find_node(network.get(), "a");
    node_t* b = network_find_node(network.get(), "b");
    // Input a has an arrival time of its own, which goes before the network's default of 0.5 and
    // 0.75. For the drive, b falls back on the default.
    expect_time(pipo_get_pi_arrival(a), 1.0, 1.0);
    expect_time(pipo_get_pi_drive(b), 0.3, 0.4);
}

TEST_F(MapDelayInfo, IgnorePipoDropsTheNetworksSettings) {
    network_ptr network = read_network("nand_timed.blif");
    // A wire load is added so that the test can show it being dropped as well.
    delay_set_default_parameter(network.get(), DELAY_ADD_WIRE_LOAD, 0.5);
    map_options_t options = DEFAULT_OPTIONS;
    options.ignore_pipo = 1;
    /* the default max input load is not among the settings dropped */
    EXPECT_EQ(prepare("one_inverter.genlib", network.get(), options),
              "WARNING: uses as primary input drive the value (0.20,0.20)\n"
              "WARNING: uses as primary input arrival the value (0.00,0.00)\n"
              "WARNING: uses as primary output required the value (0.00,0.00)\n"
              "WARNING: uses as primary output load the value 1.00\n");
    // The limit keeps the network's 7, and so no warning about it is expected above.
    EXPECT_EQ(run_settings(), "drive 0.2 0.2 arrival 0 0 limit 7 required 0 0 load 1");
    node_t* a = network_find_node(network.get(), "a");
    // Settings of single inputs are dropped along with the defaults: a had an arrival of 1 and now
    // gets 0.
    expect_time(pipo_get_pi_arrival(a), 0.0, 0.0);
    expect_time(pipo_get_pi_drive(a), 0.2, 0.2);
    EXPECT_EQ(network->default_delay->wire_load_count, 0);
    EXPECT_DOUBLE_EQ(map_compute_wire_load(2), 0.0);
}

TEST_F(MapDelayInfo, FanoutLoadsByRule) {
    /* inverter load 1: rule 1 the count, rule 2 (and 3) the best number of
       parallel inverters when smaller */
    struct Case {
        // The values for rules 2 and 3 agree with the k that makes k + n/k smallest. For 5
        // fanouts, k = 2 gives 4.5 against 4.67 for k = 3; for 25, k = 5 gives 10.
        int rule;
        double five, twenty_five;
    } cases[] = {{0, 0.0, 0.0}, {1, 5.0, 25.0}, {2, 2.0, 5.0}, {3, 2.0, 5.0}};
    network_ptr network = read_network("nand_plain.blif");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        map_options_t options = DEFAULT_OPTIONS;
        options.load_estimation = c.rule;
        options.no_warning = 1;
        prepare("one_inverter.genlib", network.get(), options);
        // For 5 fanouts the table entry and the function must agree; for 25 the value is asked of
        // the function alone.
        EXPECT_DOUBLE_EQ(pipo_settings.fanout_loads[5], c.five);
        EXPECT_DOUBLE_EQ(map_compute_fanout_load_correction(5), c.five);
        EXPECT_DOUBLE_EQ(map_compute_fanout_load_correction(25), c.twenty_five);
        EXPECT_DOUBLE_EQ(map_compute_fanout_load_correction(0), 0.0);
        // A single fanout costs one inverter load under rules 1 to 3, since splitting cannot
        // reduce it, and nothing under rule 0.
        EXPECT_DOUBLE_EQ(pipo_settings.fanout_loads[1], c.rule == 0 ? 0.0 : 1.0);
        // Releases this rule's settings before the next pass allocates new ones.
        map_free_delay_info();
    }
}

TEST_F(MapDelayInfo, UnknownPhaseBuffersTakeTheirClassesPolarity) {
    network_ptr network = read_network("nand_plain.blif");
    map_options_t options = DEFAULT_OPTIONS;
    options.no_warning = 1;
    prepare("unknown_phase_buffers.genlib", network.get(), options);
    // The library leaves the phase of its buffers open, so the polarity must come from the
    // function of the class: 0 for the buffer that keeps the signal, 1 for the inverter.
    EXPECT_EQ(fanout_delay_get_buffer_polarity(0), 0);
    EXPECT_EQ(fanout_delay_get_buffer_polarity(1), 1);
    /* the inverter's backward intrinsic swaps the transitions */
    expect_time(fanout_delay_backward_intrinsic({5, 3}, 1), 2, 4);
    // The buffer takes 1 off each time, so (5, 3) becomes (4, 2). The inverter also crosses them:
    // its input rise depends on the output fall, 3 - 1 = 2, and its input fall on the output rise,
    // 5 - 1 = 4.
    expect_time(fanout_delay_backward_intrinsic({5, 3}, 0), 4, 2);
}

TEST(MapRequiredTimes, AtTheInputsOfAGate) {
    // The output is required at (10, 12). Without load the rise leaves 10 - 1 = 9 and the fall 12
    // - 2 = 10. An inverting pin crosses them to (10, 9), a non-inverting one keeps (9, 10), and
    // an unknown phase takes the smaller for both. Load 1 also takes off the drive: 10 - 1 - 0.5 =
    // 8.5 and 12 - 2 - 1 = 9, crossed to (9, 8.5). A pin without a phase sets no bound, hence
    // infinity.
    struct Case {
        const char* what;
        int phase;
        double load;
        delay_time_t expected;
    } cases[] = {
        {"inverting", DELAY_PHASE_INVERTING, 0, {10, 9}},
        {"non-inverting", DELAY_PHASE_NONINVERTING, 0, {9, 10}},
        {"unknown", DELAY_PHASE_NEITHER, 0, {9, 9}},
        {"inverting, load 1", DELAY_PHASE_INVERTING, 1, {9, 8.5}},
        {"no phase", DELAY_PHASE_NOT_GIVEN, 0, PLUS_INFINITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        /* block (1, 2), drive (0.5, 1) */
        delay_pin_t record = pin({1, 2}, {0.5, 1}, c.phase);
        // This pin has no delay and no drive, so (10, 12) must pass through it unchanged under
        // either load. It also shows that each pin is worked out separately.
        delay_pin_t other = pin({0, 0}, {0, 0}, DELAY_PHASE_NONINVERTING);
        delay_pin_t* pins[] = {&other, &record};
        delay_time_t result[2];
        // The result array is supplied by the caller, with one entry per pin in the order of pins.
        delay_map_compute_required_times(2, pins, {10, 12}, c.load, result);
        expect_time(result[1], c.expected.rise, c.expected.fall);
        expect_time(result[0], 10, 12);
    }
}

} // namespace
