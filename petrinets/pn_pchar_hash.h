// Hash and equality of zero-terminated keys for the converter's hash maps
// keyed by C texts (file suffixes, XML net types, ids).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct pchar_hasher {
    // h = 12345; per character c (a signed 8-bit value):
    // h ^= (h >> 2) + (h << 6) + c + 0x9E3779B9, in 32-bit arithmetic.
    std::size_t operator()(const char* key) const noexcept {
        std::uint32_t h = 12345;
        for (; *key; ++key)
            h ^= (h >> 2) + (h << 6) + static_cast<std::uint32_t>(static_cast<signed char>(*key)) +
                 0x9E3779B9u;
        return h;
    }
};

struct pchar_comparator {
    bool operator()(const char* a, const char* b) const noexcept { return std::strcmp(a, b) == 0; }
};
