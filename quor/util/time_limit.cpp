// Time limits of long commands: SIGALRM sets a flag that the computations
// poll, so that they give up at a point where their state is sound. A limit
// keeps what was there before it: the SIGALRM disposition in force and an
// alarm already pending come back when it stops.
#include <csignal>
#include <ctime>
#include <vector>

#include <unistd.h>

#include "util/util.h"

volatile sig_atomic_t util_time_limit_flag = 0;

namespace {

// What a running limit replaced, restored when it stops; limits may nest.
struct saved_limit_t {
    struct sigaction disposition;
    unsigned int pending_alarm; // seconds left of the alarm pending at the start, 0 for none
    timespec started;
    sig_atomic_t flag;                     // util_time_limit_flag at the start
    util_time_limit_notify_t outer_notify; // of the limit this one is in
};

std::vector<saved_limit_t> running;
bool expire_next = false;
// The caller's notice of the innermost limit, run by the handler as well.
volatile util_time_limit_notify_t notify = nullptr;

void on_alarm(int) {
    util_time_limit_flag = 1;
    if (notify)
        notify();
}

double seconds_between(const timespec& from, const timespec& to) {
    return (double)(to.tv_sec - from.tv_sec) + (double)(to.tv_nsec - from.tv_nsec) / 1e9;
}

} // namespace

void util_time_limit_start(unsigned int seconds) { util_time_limit_start_notify(seconds, nullptr); }

void util_time_limit_start_notify(unsigned int seconds, util_time_limit_notify_t on_expiry) {
    /* what the limit replaces */
    saved_limit_t saved = {};
    saved.flag = util_time_limit_flag;
    saved.outer_notify = notify;
    clock_gettime(CLOCK_MONOTONIC, &saved.started);

    /* the flag starts clear, or expired through the test hook */
    util_time_limit_flag = 0;
    notify = on_expiry;
    if (expire_next) {
        expire_next = false;
        on_alarm(SIGALRM);
    }

    /* our handler, then the alarm; the one pending before is remembered */
    struct sigaction action = {};
    action.sa_handler = on_alarm;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &saved.disposition);
    saved.pending_alarm = alarm(seconds);
    running.push_back(saved);
}

void util_time_limit_stop() {
    alarm(0);
    if (running.empty()) {
        util_time_limit_flag = 0;
        return;
    }
    saved_limit_t saved = running.back();
    running.pop_back();

    /* the flag, the notice and the disposition as they were */
    util_time_limit_flag = saved.flag;
    notify = saved.outer_notify;
    sigaction(SIGALRM, &saved.disposition, nullptr);

    /* the alarm pending before, with the time it has left, or at once when
       it fell due meanwhile */
    if (saved.pending_alarm > 0) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        double left = saved.pending_alarm - seconds_between(saved.started, now);
        unsigned int rearm = (unsigned int)(left + 0.5);
        if (left <= 0.0)
            raise(SIGALRM);
        else
            alarm(rearm > 0 ? rearm : 1);
    }
}

void util_time_limit_expire_next() { expire_next = true; }
