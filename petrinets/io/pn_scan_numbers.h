// Decimal numbers of the scanned formats, converted with saturation: digits
// beyond the range give the largest value of the type.
#pragma once

#include <cstddef>
#include <cstdint>

// The digits as a signed 32-bit number; above 2147483647 gives 2147483647.
inline std::int32_t saturated_int32(const char* digits, std::size_t length) {
    std::int64_t value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        value = value * 10 + (digits[i] - '0');
        if (value > INT32_MAX)
            return INT32_MAX;
    }
    return static_cast<std::int32_t>(value);
}

// The digits as an unsigned 32-bit number; above 4294967295 gives 4294967295.
inline std::uint32_t saturated_uint32(const char* digits, std::size_t length) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        value = value * 10 + static_cast<std::uint64_t>(digits[i] - '0');
        if (value > UINT32_MAX)
            return UINT32_MAX;
    }
    return static_cast<std::uint32_t>(value);
}
