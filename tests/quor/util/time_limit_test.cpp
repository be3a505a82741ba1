// Time limits: the flag, the caller's notice, and what a limit leaves
// behind: the SIGALRM disposition and an alarm that was pending.
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>

#include <unistd.h>

#include "util/util.h"

namespace {

volatile sig_atomic_t noticed = 0;
volatile sig_atomic_t outer_alarms = 0;

void notice() { noticed = 1; }
void count_alarm(int) { outer_alarms = outer_alarms + 1; }

void (*current_alarm_handler())(int) {
    struct sigaction current;
    sigaction(SIGALRM, nullptr, &current);
    return current.sa_handler;
}

// An outer SIGALRM handler of the test's own, as a command like `timeout`
// installs one; the previous disposition comes back at the end.
struct outer_handler {
    struct sigaction saved;
    outer_handler() {
        struct sigaction action = {};
        action.sa_handler = count_alarm;
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, &saved);
        outer_alarms = 0;
    }
    ~outer_handler() {
        alarm(0);
        sigaction(SIGALRM, &saved, nullptr);
    }
};

TEST(TimeLimit, TheHookExpiresTheNextLimitAndRunsTheNotice) {
    noticed = 0;
    util_time_limit_expire_next();
    util_time_limit_start_notify(100, notice);
    EXPECT_TRUE(util_time_limit_expired());
    EXPECT_EQ(noticed, 1);
    util_time_limit_stop();
    EXPECT_FALSE(util_time_limit_expired());

    /* the hook is used up */
    noticed = 0;
    util_time_limit_start_notify(100, notice);
    EXPECT_FALSE(util_time_limit_expired());
    EXPECT_EQ(noticed, 0);
    util_time_limit_stop();
}

TEST(TimeLimit, AnAlarmRunsOutAndNotifies) {
    noticed = 0;
    util_time_limit_start_notify(1, notice);
    timespec pause = {0, 50 * 1000 * 1000};
    for (int i = 0; i < 60 && !util_time_limit_expired(); i++)
        nanosleep(&pause, nullptr);
    EXPECT_TRUE(util_time_limit_expired());
    EXPECT_EQ(noticed, 1);
    util_time_limit_stop();
    EXPECT_FALSE(util_time_limit_expired());
}

TEST(TimeLimit, APendingAlarmAndTheDispositionComeBack) {
    outer_handler outer;
    alarm(100);
    util_time_limit_start(5);
    EXPECT_NE(current_alarm_handler(), count_alarm);
    util_time_limit_stop();
    EXPECT_EQ(current_alarm_handler(), count_alarm);
    unsigned int left = alarm(0);
    EXPECT_GE(left, 98u);
    EXPECT_LE(left, 100u);
    EXPECT_EQ(outer_alarms, 0);
}

TEST(TimeLimit, AnAlarmThatFellDueMeanwhileIsDeliveredAtTheStop) {
    outer_handler outer;
    alarm(1);
    util_time_limit_start(30);
    timespec pause = {1, 300 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    EXPECT_EQ(outer_alarms, 0);
    EXPECT_FALSE(util_time_limit_expired());
    util_time_limit_stop();
    EXPECT_EQ(outer_alarms, 1);
    EXPECT_EQ(alarm(0), 0u);
}

} // namespace
