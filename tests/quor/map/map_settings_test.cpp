// The option record's defaults and the terminal settings of a mapping run:
// a terminal's own setting before the run's default, and the default
// required time of primary outputs.
#include <gtest/gtest.h>

#include <cstring>

#include "map_test_support.h"

namespace {

using namespace map_test;

// Each field is compared with a literal, and EXPECT_EQ does not stop at a mismatch, so one run
// reports every default that differs.
TEST(MapOptions, DefaultsAsListed) {
    const map_options_t& o = DEFAULT_OPTIONS;
    EXPECT_EQ(o.new_mode, 0);
    EXPECT_EQ(o.new_mode_weight, 0.0);
    EXPECT_EQ(o.mode, 0.0);
    EXPECT_EQ(o.inverter_opt, 1);
    EXPECT_EQ(o.internal_fanout, -1);
    EXPECT_EQ(o.print_stats, 0);
    EXPECT_EQ(o.verbose, 0);
    EXPECT_EQ(o.raw_map, 0);
    EXPECT_EQ(o.threshold, 0.0);
    EXPECT_EQ(o.library, nullptr);
    EXPECT_EQ(o.fanout_opt, 0);
    EXPECT_EQ(o.area_recover, 0);
    EXPECT_EQ(o.fanout_algs, nullptr);
    EXPECT_EQ(o.remove_inverters, 0);
    EXPECT_EQ(o.no_warning, 0);
    EXPECT_EQ(o.ignore_pipo, 0);
    EXPECT_EQ(o.load_estimation, 2);
    EXPECT_EQ(o.skip_inverter_delay, 1);
    EXPECT_EQ(o.cost_function, 0);
    EXPECT_EQ(o.iterations, 0);
    EXPECT_EQ(o.keep_trees, 0);
    EXPECT_EQ(o.allow_single_sink, 1);
    EXPECT_EQ(o.log_nodes, 0);
    EXPECT_EQ(o.debug_check, 0);
    // 1073741824 is 2^30, which still fits a 32-bit int.
    EXPECT_EQ(o.fanout_limit, 1073741824);
    EXPECT_EQ(o.enforce_load_limit, 1);
    EXPECT_EQ(o.load_penalty, 1000);
    EXPECT_EQ(o.resize_gates, 0);
    for (int spare : o.spare)
        EXPECT_EQ(spare, 0);
}

// std::to_string prints six decimals, so {2.5, 3.25} becomes "2.500000,3.250000", and a difference
// beyond the sixth decimal does not show.
std::string time_text(delay_time_t time) {
    return std::to_string(time.rise) + "," + std::to_string(time.fall);
}

// A network with an input and an output; the input may carry its own
// arrival, drive and load limit and the output its own required time and
// load.
struct terminals {
    // The nodes belong to this network, so input and output are valid only as long as the struct
    // lives.
    network_ptr network = owned(network_alloc());
    node_t* input;
    node_t* output;
    terminals(bool own_settings) {
        input = add_input(network.get(), "a");
        output = add_output(network.get(), input, "z");
        if (!own_settings)
            return;
        // The values 1 to 8 are all different, so a getter that mixes up rise and fall or two
        // parameters changes the text of settings().
        delay_set_parameter(input, DELAY_ARRIVAL_RISE, 1.0);
        delay_set_parameter(input, DELAY_ARRIVAL_FALL, 2.0);
        delay_set_parameter(input, DELAY_DRIVE_RISE, 3.0);
        delay_set_parameter(input, DELAY_DRIVE_FALL, 4.0);
        delay_set_parameter(input, DELAY_MAX_INPUT_LOAD, 5.0);
        delay_set_parameter(output, DELAY_REQUIRED_RISE, 6.0);
        delay_set_parameter(output, DELAY_REQUIRED_FALL, 7.0);
        delay_set_parameter(output, DELAY_OUTPUT_LOAD, 8.0);
    }
    // The five answers, separated by blanks.
    std::string settings() {
        // Arrival, drive and load limit are asked of the input, required time and load of the
        // output, and the expected strings below follow that order.
        return time_text(pipo_get_pi_arrival(input)) + " " + time_text(pipo_get_pi_drive(input)) +
               " " + std::to_string(pipo_get_pi_load_limit(input)) + " " +
               time_text(pipo_get_po_required(output)) + " " +
               std::to_string(pipo_get_po_load(output));
    }
};

TEST(MapTerminalSettings, OwnSettingElseTheRunsDefault) {
    start_map();
    // This is a copy of the global record, put back at the end. The checks in between are
    // non-fatal, so the restoring line is reached even after a mismatch.
    pipo_settings_t saved = pipo_settings;

    /* before any run every default reads 0 */
    pipo_settings = DEFAULT_PIPO_SETTINGS;
    // The temporary network lives until the end of the full expression, and settings() returns its
    // own string, so the comparison reads no freed node.
    EXPECT_EQ(terminals(false).settings(),
              "0.000000,0.000000 0.000000,0.000000 0.000000 0.000000,0.000000 0.000000");

    /* a run's defaults, and the terminals' own settings over them */
    pipo_settings.pi_arrival = {10.0, 11.0};
    pipo_settings.pi_drive = {12.0, 13.0};
    pipo_settings.pi_load_limit = 14.0;
    pipo_settings.po_required = {15.0, 16.0};
    pipo_settings.po_load = 17.0;
    EXPECT_EQ(terminals(false).settings(), "10.000000,11.000000 12.000000,13.000000 14.000000 "
                                           "15.000000,16.000000 17.000000");
    // The run's defaults are still 10 to 17 here, so a default that wrongly won over an own
    // setting would show as a two-digit number.
    EXPECT_EQ(terminals(true).settings(), "1.000000,2.000000 3.000000,4.000000 5.000000 "
                                          "6.000000,7.000000 8.000000");
    pipo_settings = saved;
}

TEST(MapTerminalSettings, DefaultRequiredTimeOnlyWhenMissing) {
    start_map();
    pipo_settings_t saved_settings = pipo_settings;
    map_options_t saved_options = pipo::global;
    network_t* saved_network = map_current_network;
    network_ptr network = owned(network_alloc());
    // The default required time is read back from this network. The global is a plain pointer, so
    // it must be set back before the network is released at the end of the scope.
    map_current_network = network.get();
    auto network_default = [&] {
        return time_text({delay_get_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_RISE),
                          delay_get_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_FALL)});
    };
    // Formatting DELAY_NOT_SET with the same helper lets the unset state be compared as text,
    // whatever its value is.
    const std::string not_given = time_text({DELAY_NOT_SET, DELAY_NOT_SET});

    struct Case {
        const char* what;
        int missing;
        int no_warning;
        const char* warning;
        // True when the call is expected to write 2.5 and 3.25 to both the run settings and the
        // network's defaults.
        bool stored;
    } cases[] = {
        {"not missing", 0, 0, "", false},
        {"missing", 1, 0, "WARNING: uses as primary output required the value (2.50,3.25)\n", true},
        {"missing, no warnings", 1, 1, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one network. Without this reset the third case would find the 2.5 and
        // 3.25 stored by the second and pass even if nothing was written.
        delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_RISE, DELAY_NOT_SET);
        delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_FALL, DELAY_NOT_SET);
        pipo_settings = DEFAULT_PIPO_SETTINGS;
        // 9.0 differs from both halves of the value passed in, so an unwanted overwrite is visible
        // in the "not missing" case.
        pipo_settings.po_required = {9.0, 9.0};
        pipo_settings.po_required_missing = c.missing;
        pipo::global = DEFAULT_OPTIONS;
        pipo::global.no_warning = c.no_warning;

        // The first text is what went to quorout and the second what went to quorerr, so the
        // warning must appear on the error stream only.
        auto streams = quor_streams_of([] { pipo_set_default_po_required({2.5, 3.25}); });
        EXPECT_EQ(streams.first, "");
        EXPECT_EQ(streams.second, c.warning);
        EXPECT_EQ(time_text(pipo_settings.po_required),
                  c.stored ? "2.500000,3.250000" : "9.000000,9.000000");
        // no_warning silences the message but not the effect: the third case expects empty text
        // and still a stored default.
        EXPECT_EQ(network_default(), c.stored ? "2.500000,3.250000" : not_given);
    }
    pipo_settings = saved_settings;
    pipo::global = saved_options;
    map_current_network = saved_network;
}

TEST(MapTerminalSettings, PolarityAndWireLoad) {
    start_map();
    network_t* saved = map_current_network;
    delay_pin_t pin = {{0, 0}, {0, 0}, DELAY_PHASE_NEITHER, 0, 0, {0, 0}};
    EXPECT_EQ(delay_get_polarity(&pin), DELAY_PHASE_NEITHER);

    /* the wire loads of the current run's network */
    network_ptr network = owned(network_alloc());
    // Two values are given for the same parameter. The checks expect 0.75, the later one, for an
    // argument of 2, and 0.0 for an argument of 0.
    delay_set_default_parameter(network.get(), DELAY_ADD_WIRE_LOAD, 0.5);
    delay_set_default_parameter(network.get(), DELAY_ADD_WIRE_LOAD, 0.75);
    map_current_network = network.get();
    EXPECT_EQ(map_compute_wire_load(0), 0.0);
    EXPECT_EQ(map_compute_wire_load(2), 0.75);
    // The pointer is put back before the network goes out of scope, so no later test sees a
    // released network.
    map_current_network = saved;
}

} // namespace
