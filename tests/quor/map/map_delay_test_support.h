// Helpers of the tests of mapping's delay arithmetic: the whole environment
// started once, fixture libraries and networks read through the
// interpreter, piecewise-linear functions released at the end of a scope,
// and gates and nodes given hand-made delays.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "../environment_once.h"
#include "../exact_text.h"
#include "../quor_streams.h"
#include "command/command.h"
#include "map/map_delay_internal.h"
#include "network/network.h"
#include "util/util.h"

namespace map_delay_test {

inline std::string fixture(const std::string& name) {
    return std::string(getenv("TESTS_DIR")) + "/data/" + name;
}

// Makes a fixture library current through read_library.
inline void read_library(const char* name) {
    network_t* network = network_alloc();
    std::string line = "read_library " + fixture(name);
    ASSERT_EQ(com_execute(&network, line.c_str()), 0) << line;
    network_free(network);
}

// A network released at the end of the scope.
using network_ptr = std::unique_ptr<network_t, void (*)(network_t*)>;

// A fixture network read with read_blif, every node given a mapping record.
inline network_ptr read_network(const char* name) {
    network_t* network = network_alloc();
    std::string line = "read_blif " + fixture(name);
    EXPECT_EQ(com_execute(&network, line.c_str()), 0) << line;
    map_setup_network(network);
    return network_ptr(network, network_free);
}

// A function released at the end of the scope.
using pwl_ptr = std::unique_ptr<pwl_t, void (*)(pwl_t*)>;
inline pwl_ptr owned_pwl(pwl_t* f) { return pwl_ptr(f, pwl_free); }

inline pwl_ptr make_pwl(const std::vector<pwl_point_t>& points) {
    array_t* array = array_make(pwl_point_t, 0);
    for (const pwl_point_t& p : points)
        array_store_last(pwl_point_t, array, p);
    pwl_t* f = pwl_create(array);
    array_free(array);
    return owned_pwl(f);
}

// A one-piece function y + slope * L.
inline pwl_t* line_pwl(double y, double slope, void* data = nullptr) {
    pwl_point_t line = {0.0, y, slope, data};
    return pwl_create_linear_max(1, &line);
}

inline void expect_points(pwl_t* f, const std::vector<pwl_point_t>& expected) {
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->npoints, (int)expected.size());
    for (int i = 0; i < f->npoints; i++) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(f->points[i].x, expected[i].x);
        EXPECT_DOUBLE_EQ(f->points[i].y, expected[i].y);
        EXPECT_DOUBLE_EQ(f->points[i].slope, expected[i].slope);
        EXPECT_EQ(f->points[i].data, expected[i].data);
    }
}

inline void expect_time(delay_time_t time, double rise, double fall) {
    EXPECT_DOUBLE_EQ(time.rise, rise);
    EXPECT_DOUBLE_EQ(time.fall, fall);
}

// The report of an internal error, as a regular expression.
inline std::string fatal_report(const std::string& unit, const std::string& message) {
    std::string head = quor_test::exact("Fatal error: file " + unit + ", line ");
    std::string tail = quor_test::exact("\n" + message + "\n");
    return head.substr(0, head.size() - 1) + "[0-9]+" + tail.substr(1);
}

// A delay-pin record.
inline delay_pin_t pin(delay_time_t block, delay_time_t drive, int phase, double load = 1.0,
                       double max_load = 999.0) {
    return {block, drive, phase, load, max_load, {0.0, 0.0}};
}

// A gate over hand-made pin records, with a network of as many inputs,
// owned by the test.
struct test_gate {
    std::vector<delay_pin_t> records;
    std::vector<delay_pin_t*> pointers;
    lib_gate_t gate{};
    std::string name;

    test_gate(const char* gate_name, const std::vector<delay_pin_t>& pins)
        : records(pins), name(gate_name) {
        for (delay_pin_t& record : records)
            pointers.push_back(&record);
        gate.name = &name[0];
        gate.delay_info = pointers.data();
        gate.latch_pin = -1;
        gate.network = network_alloc();
        for (std::size_t i = 0; i < records.size(); i++)
            network_add_primary_input(gate.network, node_alloc());
    }
    ~test_gate() { network_free(gate.network); }
    test_gate(const test_gate&) = delete;
    test_gate& operator=(const test_gate&) = delete;
};

// Fills a sink set with copies of the given links (the sinks are not
// looked at) and preprocesses it.
inline void fill_sink_set(fanout_info_t* info, const std::vector<gate_link_t>& links) {
    info->sinks = st_init_table(st_ptrcmp, st_ptrhash);
    for (const gate_link_t& link : links) {
        gate_link_t* copy = ALLOC(gate_link_t, 1);
        *copy = link;
        st_insert(info->sinks, (char*)copy, nullptr);
    }
    fanout_info_preprocess(info);
}

// A sink set released at the end of the scope.
struct sink_set {
    fanout_info_t info{};
    explicit sink_set(const std::vector<gate_link_t>& links) { fill_sink_set(&info, links); }
    ~sink_set() { fanout_info_free(&info, 1); }
    gate_link_t* sorted(int i) { return array_item(gate_link_t*, info.sorted, i); }
};

// The two sink sets of a signal: 0 reads it, 1 its complement.
struct sink_pair {
    fanout_info_t pair[2]{};
    sink_pair(const std::vector<gate_link_t>& positive, const std::vector<gate_link_t>& negative) {
        fill_sink_set(&pair[0], positive);
        fill_sink_set(&pair[1], negative);
    }
    ~sink_pair() {
        fanout_info_free(&pair[0], 1);
        fanout_info_free(&pair[1], 1);
    }
};

} // namespace map_delay_test
