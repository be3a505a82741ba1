// The built-in compare and hash functions of pointer, integer and string keys.
#include <cstdint>

#include "st/st.h"
#include "st/st_internal.h"

// Keys compare as whole words or hash to a bin below the modulus, which must be positive.
int st_ptrcmp(const char* key1, const char* key2) { return key1 == key2 ? 0 : 1; }

int st_numcmp(const char* key1, const char* key2) { return key1 == key2 ? 0 : 1; }

int st_ptrhash(const char* key, int modulus) { return (int)st_internal::ptr_bin(key, modulus); }

// Hashes the magnitude, so -7 and 7 share bin 2 of 5.
int st_numhash(const char* key, int modulus) { return (int)st_internal::num_bin(key, modulus); }

int st_strhash(const char* string, int modulus) {
    return (int)(st_internal::string_hash(string) % (unsigned)modulus);
}

// Must stay the slot tables' hash: its address marks their kind.
int st_slothash(const char* string, int modulus) {
    return (int)st_internal::slot_bin(st_internal::slot_hash(string), (std::size_t)modulus);
}
