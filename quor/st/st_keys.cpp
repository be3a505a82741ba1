// The built-in compare and hash functions of pointer, integer and string keys.
#include <cstdint>

#include "st/st.h"
#include "st/st_internal.h"

int st_ptrcmp(const char* key1, const char* key2) { return key1 == key2 ? 0 : 1; }

int st_numcmp(const char* key1, const char* key2) { return key1 == key2 ? 0 : 1; }

int st_ptrhash(const char* key, int modulus) { return (int)st_internal::ptr_bin(key, modulus); }

int st_numhash(const char* key, int modulus) { return (int)st_internal::num_bin(key, modulus); }

int st_strhash(const char* string, int modulus) {
    std::uint32_t h = 0;
    for (const char* c = string; *c; c++)
        h = h * 997u + (std::uint32_t)(std::int32_t)(signed char)*c;
    return (int)(st_internal::magnitude((std::int32_t)h) % (unsigned)modulus);
}
