// The whole environment, started as the converter starts it, once for a
// test program and ended after its last test.
#pragma once

#include <gtest/gtest.h>

#include "command/child_process.h"

namespace quor_test {

class EnvironmentOnce : public ::testing::Environment {
  public:
    void SetUp() override { start_environment(); }
    void TearDown() override { stop_environment(); }
};

// Registers the environment; call from one static initialiser per program.
inline bool start_environment_once() {
    static bool started = false;
    if (!started)
        ::testing::AddGlobalTestEnvironment(new EnvironmentOnce);
    started = true;
    return true;
}

} // namespace quor_test
