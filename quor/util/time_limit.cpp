// Time limits of long commands: SIGALRM sets a flag that the computations
// poll, so that they give up at a point where their state is sound.
#include <csignal>

#include <unistd.h>

#include "util/util.h"

volatile sig_atomic_t util_time_limit_flag = 0;
long util_time_limit_polls_left = 0;

namespace {

bool expire_next = false;
long expire_after = 0; // the armed poll count of the next limit, 0: none
bool running = false;
struct sigaction previous;

void on_alarm(int) { util_time_limit_flag = 1; }

} // namespace

void util_time_limit_start(unsigned int seconds) {
    util_time_limit_flag = 0;
    if (expire_next) {
        expire_next = false;
        util_time_limit_flag = 1;
    }
    util_time_limit_polls_left = expire_after;
    expire_after = 0;
    struct sigaction action = {};
    action.sa_handler = on_alarm;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &previous);
    running = true;
    alarm(seconds);
}

void util_time_limit_stop() {
    alarm(0);
    if (running)
        sigaction(SIGALRM, &previous, nullptr);
    running = false;
    util_time_limit_flag = 0;
    util_time_limit_polls_left = 0;
}

void util_time_limit_expire_next() { expire_next = true; }

void util_time_limit_expire_after(long polls) { expire_after = polls > 0 ? polls : 0; }
