// Tests over the shared benchmark files (PLA, BLIF, KISS2 circuits kept beside
// the project, never inside it). A lone clone has no such folder: those tests
// skip. CI sets ZORVEL_REQUIRE_SHARED_DATA, and then a missing file fails.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace quor_test {

inline bool shared_data_required() {
    const char* value = std::getenv("ZORVEL_REQUIRE_SHARED_DATA");
    return value && *value && std::string(value) != "0";
}

// A skip normally, a fatal failure when the data is required.
inline testing::TestPartResult::Type shared_data_missing_result() {
    return shared_data_required() ? testing::TestPartResult::kFatalFailure
                                  : testing::TestPartResult::kSkip;
}

} // namespace quor_test

// Ends the current test when shared data is missing: a skip, or a failure
// when the data is required. Stream the reason after it, as after GTEST_SKIP.
#define SHARED_DATA_MISSING()                                                                      \
    return ::testing::internal::AssertHelper(quor_test::shared_data_missing_result(), __FILE__,    \
                                             __LINE__, "shared benchmark data missing") =          \
               ::testing::Message()
