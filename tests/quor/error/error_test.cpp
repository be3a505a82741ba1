// The process-wide error buffer: its text and the growth of its block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "error/error.h"
#include "error/error_internal.h"

namespace {

// One step on the buffer: 'i' error_init, 'a' error_append of the text,
// 'c' error_cleanup.
struct Step {
    char operation;
    std::string text;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* text; // null: no block
    // The size expected after the last step; 0 also tells the test that error_string() must be
    // null.
    std::size_t size;
};

std::string chars(std::size_t n) { return std::string(n, 'x'); }

// Where an append outgrows the block, the expected size is twice the whole text's length: 60 + 40
// characters give 200, 150 give 300, "abc" gives 6. An empty text with no block still gets 4. The
// terminator takes a place too, so 99 characters fill a block of 100.
const Case cases[] = {
    {"init gives an empty text", {{'i', ""}}, "", 100},
    {"99 characters fit the first block", {{'i', ""}, {'a', chars(99)}}, nullptr, 100},
    {"the 100th character doubles the length needed",
     {{'i', ""}, {'a', chars(99)}, {'a', "y"}},
     nullptr,
     200},
    {"60 and 40 characters", {{'i', ""}, {'a', chars(60)}, {'a', chars(40)}}, nullptr, 200},
    {"a large text at once", {{'i', ""}, {'a', chars(150)}}, nullptr, 300},
    {"pieces kept in order", {{'i', ""}, {'a', "a"}, {'a', "b"}, {'a', "c\n"}}, "abc\n", 100},
    {"init discards earlier text", {{'i', ""}, {'a', "old"}, {'i', ""}, {'a', "new"}}, "new", 100},
    {"cleanup leaves no block", {{'i', ""}, {'a', "a"}, {'c', ""}}, nullptr, 0},
    {"empty append without a block", {{'c', ""}, {'a', ""}}, "", 4},
    {"append without init", {{'c', ""}, {'a', "abc"}}, "abc", 6},
    {"second empty append keeps the block", {{'c', ""}, {'a', ""}, {'a', ""}}, "", 4},
};

TEST(ErrorBuffer, TextAndSize) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the block left by the previous case, whose size would otherwise carry over into
        // this one.
        error_cleanup();
        // Follows the steps in parallel with the buffer, so long texts need not be spelled out in
        // the table.
        std::string expected;
        for (const Step& step : c.steps) {
            if (step.operation == 'i') {
                error_init();
                expected.clear();
            } else if (step.operation == 'a') {
                error_append(step.text.c_str());
                expected += step.text;
            } else {
                error_cleanup();
                expected.clear();
            }
        }
        bool has_block = c.size != 0;
        // Has to be an ASSERT: the comparison below must not read a null text.
        ASSERT_EQ(error_string() != nullptr, has_block);
        if (has_block) {
            // A null text in a case that expects a block means comparing with the text gathered
            // from its steps.
            EXPECT_EQ(error_string(), c.text ? std::string(c.text) : expected);
        }
        EXPECT_EQ(error_buffer_size(), c.size);
    }
    error_cleanup();
}

} // namespace
