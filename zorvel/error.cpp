// The message level and the two message kinds built on the formatter.
#include "zorvel/error.h"

#include <atomic>
#include <cstdio>

#include "zorvel/logfile.h"

namespace {
std::atomic<unsigned> err_lev{0};
std::atomic<unsigned long> errors_reported{0};
}

unsigned error_level(unsigned level) {
    unsigned old = err_lev.load();
    // compare_exchange_weak reloads `old` on failure
    while (level > old && !err_lev.compare_exchange_weak(old, level)) {
    }
    return old;
}

void reset_error_level_for_harness() { err_lev.store(0); }

unsigned long error_count() { return errors_reported.load(); }

void Error(const std::string& message) {
    /* the whole message, whatever bytes it holds */
    print_text(stderr, "\nError: " + message + "\n");
    ++errors_reported;
    error_level(2);
}

void Warning(const std::string& message) {
    print_text(stderr, "\nWarning: " + message + "\n");
    error_level(1);
}

std::string cannot_open_file_inp(const std::string& file) {
    return "cannot open \"" + file + "\" for input";
}

std::string cannot_read_file(const std::string& file, const std::string& reason) {
    return "cannot read \"" + file + "\"" + (reason.empty() ? "" : ": " + reason);
}

std::string cannot_open_file_outp(const std::string& file) {
    return "cannot open \"" + file + "\" for output";
}
