// util_cpu_time, util_print_time and util_print_cpu_stats.
#include <gtest/gtest.h>

#include <ctime>
#include <unistd.h>

#include "util/util.h"

namespace {

TEST(PrintTime, Table) {
    struct Case {
        int milliseconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "0.00 sec"},
        {5, "0.00 sec"},
        {9, "0.00 sec"},
        {10, "0.01 sec"},
        {999, "0.99 sec"},
        {1000, "1.00 sec"},
        {1009, "1.00 sec"},
        {1234, "1.23 sec"},
        {59999, "59.99 sec"},
        {123456789, "123456.78 sec"},
        {2147483647, "2147483.64 sec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        EXPECT_STREQ(util_print_time(c.milliseconds), c.text);
    }
}

TEST(PrintTime, OneBufferOverwrittenByTheNextCall) {
    char* first = util_print_time(1234);
    char* second = util_print_time(5000);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "5.00 sec");
}

TEST(CpuTime, CountsProcessorMillisecondsNotWallTime) {
    /* burn processor time until the clock has moved by a tenth of a second */
    int start = util_cpu_time();
    EXPECT_GE(start, 0);
    volatile unsigned long sink = 0;
    while (util_cpu_time() - start < 100)
        for (int i = 0; i < 100000; i++)
            sink = sink + i;
    /* the same reading as the C library's clock, in milliseconds */
    long from_clock = (long)(clock() * 1000 / CLOCKS_PER_SEC);
    EXPECT_NEAR(util_cpu_time(), from_clock, 20);

    /* sleeping uses hardly any processor time */
    int before_sleep = util_cpu_time();
    usleep(300 * 1000);
    EXPECT_LT(util_cpu_time() - before_sleep, 150);
}

TEST(CpuStats, NotAvailable) {
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    util_print_cpu_stats(file);
    rewind(file);
    char text[64] = {};
    fread(text, 1, sizeof text - 1, file);
    EXPECT_STREQ(text, "Usage statistics not available\n");
    fclose(file);
}

} // namespace
