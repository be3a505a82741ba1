// Time limits of long commands: SIGALRM sets a flag that the computations
// poll, so that they give up at a point where their state is sound. An
// alarm pending when a limit starts is armed again when it stops.
#include <csignal>
#include <ctime>

#include <unistd.h>

#include "util/util.h"

volatile sig_atomic_t util_time_limit_flag = 0;
long util_time_limit_polls_left = 0;

namespace {

bool expire_next = false;
long expire_after = 0; // the armed poll count of the next limit, 0: none
bool running = false;
struct sigaction previous;
// The caller's notice of the running limit, run by the handler as well.
volatile util_time_limit_notify_t notify = nullptr;
// The alarm pending when the running limit started (seconds left, 0 for
// none) and when it started.
unsigned int pending_alarm = 0;
timespec started;

void on_alarm(int) {
    util_time_limit_flag = 1;
    if (notify)
        notify();
}

// The alarm pending before the limit, with the time it has left, or at once
// when it fell due meanwhile.
void rearm_pending_alarm() {
    if (pending_alarm == 0)
        return;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    double left = pending_alarm - ((double)(now.tv_sec - started.tv_sec) +
                                   (double)(now.tv_nsec - started.tv_nsec) / 1e9);
    pending_alarm = 0;
    if (left <= 0.0)
        raise(SIGALRM);
    else
        alarm(left < 1.0 ? 1u : (unsigned int)(left + 0.5));
}

} // namespace

void util_time_limit_start(unsigned int seconds) { util_time_limit_start_notify(seconds, nullptr); }

void util_time_limit_start_notify(unsigned int seconds, util_time_limit_notify_t on_expiry) {
    util_time_limit_flag = 0;
    notify = on_expiry;
    if (expire_next) {
        expire_next = false;
        on_alarm(SIGALRM);
    }
    util_time_limit_polls_left = expire_after;
    expire_after = 0;
    struct sigaction action = {};
    action.sa_handler = on_alarm;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &previous);
    running = true;
    clock_gettime(CLOCK_MONOTONIC, &started);
    pending_alarm = alarm(seconds);
}

void util_time_limit_stop() {
    alarm(0);
    if (running)
        sigaction(SIGALRM, &previous, nullptr);
    running = false;
    notify = nullptr;
    util_time_limit_flag = 0;
    util_time_limit_polls_left = 0;
    rearm_pending_alarm();
}

void util_time_limit_expire_next() { expire_next = true; }

void util_time_limit_expire_after(long polls) { expire_after = polls > 0 ? polls : 0; }
