// Node values and elimination on small networks built in code.
#include <gtest/gtest.h>

#include "factor/factor.h"
#include "factor_test_support.h"

namespace {

TEST(NodeValue, Placeholder) { SUCCEED(); }

} // namespace
