// One process-wide growable error text.
#include "error/error.h"

#include <cstring>

#include "error/error_internal.h"
#include "util/util.h"

namespace {
char* error_str = nullptr;        // the text, null while there is no block
std::size_t error_str_len = 0;    // characters held, without the terminator
std::size_t error_str_maxlen = 0; // bytes of the block, 0 without one
} // namespace

void error_init() {
    MMfree(error_str);
    error_str = ALLOC(char, 100);
    error_str_len = 0;
    error_str_maxlen = error_str ? 100 : 0;
    if (error_str) error_str[0] = '\0';
}

void error_append(const char* text) {
    std::size_t n = strlen(text);
    std::size_t total = error_str_len + n;
    if (total >= error_str_maxlen) {
        /* twice the length needed; a request of 0 bytes is served with 4 */
        std::size_t maxlen = 2 * total > 0 ? 2 * total : 4;
        char* grown = REALLOC(char, error_str, maxlen);
        if (!grown) return;
        error_str = grown;
        error_str_maxlen = maxlen;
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

std::size_t error_buffer_size() { return error_str_maxlen; }
