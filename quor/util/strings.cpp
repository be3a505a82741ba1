// New text blocks: copies, decimal text and concatenations.
#include <cstdio>
#include <cstring>

#include "util/util.h"

namespace {

// Measures all parts first, then copies them into one block of the exact size, which the caller
// frees. No part may be null, since strlen reads each.
char* join(const char* const* parts, int count) {
    std::size_t length = 0;
    for (int i = 0; i < count; i++)
        length += strlen(parts[i]);
    char* result = ALLOC(char, length + 1);
    // Reached only when the out-of-memory hook returns or is null; the default hook exits.
    if (!result) return nullptr;
    char* end = result;
    for (int i = 0; i < count; i++) {
        std::size_t n = strlen(parts[i]);
        memcpy(end, parts[i], n);
        end += n;
    }
    *end = '\0';
    return result;
}

} // namespace

char* util_strsav(const char* s) {
    if (!s)
        return nullptr;
    return join(&s, 1);
}

char* util_inttostr(int n) {
    // Room for any 32-bit int: "-2147483648" takes 11 characters plus the terminator.
    char digits[16];
    snprintf(digits, sizeof digits, "%d", n);
    return util_strsav(digits);
}

char* util_strcat3(const char* a, const char* b, const char* c) {
    const char* parts[] = {a, b, c};
    return join(parts, 3);
}

char* util_strcat4(const char* a, const char* b, const char* c, const char* d) {
    const char* parts[] = {a, b, c, d};
    return join(parts, 4);
}

char* util_tilde_expand(const char* name) { return util_strsav(name); }
