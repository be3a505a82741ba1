// The message level and the message format.
#include <gtest/gtest.h>

#include <cstdlib>

#include "zorvel/error.h"
#include "zorvel/logfile.h"

namespace {

// Each sequence runs in a fresh process, so the level starts at 0; the
// child's exit status is the level it ends with.
struct LevelCase {
    const char* name;
    void (*raise)();
    int final_level;
};

const LevelCase level_cases[] = {
    {"nothing", [] {}, 0},
    {"warning then error", [] { Warning("w"); Error("e"); }, 2},
    {"error then warning", [] { Error("e"); Warning("w"); }, 2},
    {"five survives a warning",
     [] {
         // Error lifts the level from 0 to 2, so error_level(5) returns 2 while storing 5;
         // error_level(1) then returns 5 and stores nothing. Statuses 100 and 101 cannot be
         // mistaken for a level and tell which step went wrong.
         Error("e");
         if (error_level(5) != 2) std::exit(100);
         if (error_level(1) != 5) std::exit(101);
         Warning("w");
     },
     5},
};

TEST(MessageLevel, NeverDecreases) {
    for (const LevelCase& c : level_cases) {
        SCOPED_TRACE(c.name);
        // The empty pattern accepts whatever the messages print; only the status counts.
        EXPECT_EXIT(
            {
                c.raise();
                std::exit(static_cast<int>(error_level(0)));
            },
            testing::ExitedWithCode(c.final_level), "");
    }
}

TEST(MessageLevel, ReturnsPreviousLevel) {
    EXPECT_EXIT(
        {
            int first = error_level(0);
            int before_raise = error_level(2);
            int after_raise = error_level(0);
            std::exit(first == 0 && before_raise == 0 && after_raise == 2 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

struct FormatCase {
    const char* name;
    void (*report)();
    std::string expected;
};

TEST(Messages, Format) {
    // The cut applies to prefix and text together: "\nError: " takes 8 of the 9999 characters,
    // leaving 9991 letters and no closing newline. The zero-byte case passes explicit lengths,
    // since a string built from a bare literal would stop at the zero: 8 + 5 + 1 = 14 bytes.
    const FormatCase cases[] = {
        {"error", [] { Error("x"); }, "\nError: x\n"},
        {"warning", [] { Warning("y z"); }, "\nWarning: y z\n"},
        {"long error cut at 9999 characters", [] { Error(std::string(20000, 'a')); },
         "\nError: " + std::string(9999 - 8, 'a')},
        {"verbose", [] { verbose_aux("%d-%s", 7, "q"); }, "7-q"},
        {"an embedded zero byte is written with the rest", [] { Error(std::string("ab\0cd", 5)); },
         std::string("\nError: ab\0cd\n", 14)},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        c.report();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
    }
}

TEST(Messages, FileTexts) {
    EXPECT_EQ(cannot_open_file_inp("a b.g"), "cannot open \"a b.g\" for input");
    EXPECT_EQ(cannot_open_file_outp("x.lola"), "cannot open \"x.lola\" for output");
}

} // namespace
