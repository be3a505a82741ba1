// The message level and the two message kinds built on the formatter.
#include "zorvel/error.h"

#include <atomic>
#include <cstdio>

#include "zorvel/logfile.h"

namespace {
std::atomic<unsigned> err_lev{0};
}

unsigned error_level(unsigned level) {
    unsigned old = err_lev.load();
    // compare_exchange_weak reloads `old` on failure
    while (level > old && !err_lev.compare_exchange_weak(old, level)) {
    }
    return old;
}

void Error(const std::string& message) {
    print_message(stderr, "\nError: %s\n", message.c_str());
    error_level(2);
}

void Warning(const std::string& message) {
    print_message(stderr, "\nWarning: %s\n", message.c_str());
    error_level(1);
}

std::string cannot_open_file_inp(const std::string& file) {
    return "cannot open \"" + file + "\" for input";
}

std::string cannot_open_file_outp(const std::string& file) {
    return "cannot open \"" + file + "\" for output";
}
