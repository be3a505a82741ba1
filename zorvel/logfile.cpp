// Message formatting into a bounded buffer.
#include "zorvel/logfile.h"

namespace {
constexpr std::size_t message_buffer_size = 10000;

// Writes by length, so zero bytes get through; the flush hands the text over before the caller
// goes on.
void write_text(FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}
} // namespace

std::string vf_message(const char* format, va_list args) {
    char buffer[message_buffer_size];
    // Keeps at most 9999 characters plus the terminator; the returned string ends at the first
    // zero byte.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

void print_message(FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vf_message(format, args);
    va_end(args);
    write_text(stream, text);
}

void print_text(FILE* stream, std::string text) {
    // A text of 9999 passes whole and one of 10000 loses its last character, the same limit as in
    // vf_message.
    if (text.size() >= message_buffer_size)
        text.resize(message_buffer_size - 1);
    write_text(stream, text);
}

void verbose_aux(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vf_message(format, args);
    va_end(args);
    write_text(stderr, text);
}
