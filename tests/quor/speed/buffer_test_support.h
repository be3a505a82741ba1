// Helpers of the buffering tests: the whole environment started once,
// fixture libraries made current through read_library, networks from BLIF
// text, and the text a call prints on quorout.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "../environment_once.h"
#include "../quor_streams.h"
#include "command/command.h"
#include "io/io.h"
#include "map/map.h"
#include "network/network.h"
#include "speed/speed_internal.h"

namespace buffer_test {

inline std::string fixture(const std::string& name) {
    return std::string(getenv("TESTS_DIR")) + "/data/" + name;
}

// Runs one command line on a scratch network.
inline int run(const std::string& line) {
    network_t* network = network_alloc();
    int status = com_execute(&network, line.c_str());
    network_free(network);
    return status;
}

// Makes a fixture library current.
inline void read_library(const char* name) {
    ASSERT_EQ(run("read_library " + fixture(name)), 0);
}

using network_ptr = std::unique_ptr<network_t, void (*)(network_t*)>;

inline network_ptr network_of_blif(const std::string& text) {
    FILE* file = fmemopen((void*)text.data(), text.size(), "r");
    network_t* network = nullptr;
    read_blif(file, &network);
    fclose(file);
    read_register_filename(nullptr);
    return network_ptr(network, network_free);
}

inline std::string quorout_of(const std::function<void()>& call) {
    return quor_test::quor_streams_of(call).first;
}

} // namespace buffer_test
