// One process-wide growable error text.
#include "error/error.h"

#include <cstring>

#include "util/util.h"

namespace {
char* error_str = nullptr;
std::size_t error_str_len = 0;
std::size_t error_str_maxlen = 0;
} // namespace

void error_init() {
    MMfree(error_str);
    error_str = ALLOC(char, 100);
    error_str[0] = '\0';
    error_str_len = 0;
    error_str_maxlen = 100;
}

void error_append(const char* text) {
    std::size_t n = strlen(text);
    std::size_t total = error_str_len + n;
    if (total >= error_str_maxlen) {
        error_str_maxlen = 2 * total;
        error_str = REALLOC(char, error_str, error_str_maxlen);
    }
    memcpy(error_str + error_str_len, text, n + 1);
    error_str_len = total;
}

char* error_string() { return error_str; }

void error_cleanup() {
    MMfree(error_str);
    error_str = nullptr;
    error_str_len = 0;
    error_str_maxlen = 0;
}
