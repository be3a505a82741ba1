// The error exit of the timing analyses: a delay error ends the innermost
// analysis in progress, which returns 0 with the message in the error
// buffer; analyses nest, each with its own exit.
#include "delay/delay_internal.h"
#include "error/error.h"
#include "util/util.h"

namespace {

int running_analyses = 0;

// Ends the innermost analysis; with none running, reports the message (the
// error buffer when there is none) and stops.
[[noreturn]] void end_analysis(const char* message) {
    if (running_analyses == 0) {
        if (!message)
            message = error_string();
        fail(delay_file, __LINE__, message && *message ? message : "delay error");
    }
    throw delay_error_exit{};
}

} // namespace

void (*delay_arrival_hook)(node_t* node, delay_model_t model) = nullptr;

delay_analysis_scope::delay_analysis_scope() { running_analyses++; }

delay_analysis_scope::~delay_analysis_scope() { running_analyses--; }

void delay_error(const std::string& message) {
    error_append(message.c_str());
    end_analysis(message.c_str());
}

void delay_error() { end_analysis(nullptr); }

int delay_run_analysis(const std::function<void()>& analysis) {
    delay_analysis_scope scope;
    try {
        analysis();
        return 1;
    } catch (const delay_error_exit&) {
        return 0;
    }
}

void delay_analysis_error(const char* message) {
    if (message)
        delay_error(message);
    delay_error();
}
