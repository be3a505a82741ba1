// Exact non-negative integers of any size, for minterm counts beyond the
// precision of a double.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct bdd_apa_t {
    std::vector<uint32_t> limbs; // least significant first, no leading zeros

    static bdd_apa_t of(uint64_t value);
    static bdd_apa_t power_of_two(int exponent);
    bool is_zero() const { return limbs.empty(); }
    // The number of significant bits.
    int bits() const;

    bdd_apa_t plus(const bdd_apa_t& other) const;
    // this - other, other not larger.
    bdd_apa_t minus(const bdd_apa_t& other) const;
    bdd_apa_t times(uint32_t factor) const;
    bdd_apa_t shifted_left(int count) const;
    bdd_apa_t shifted_right(int count) const;
    // Negative, zero or positive as this is below, equal to or above other.
    int compare(const bdd_apa_t& other) const;
    std::string decimal() const;
    // mantissa * 2^exponent with the mantissa in [1, 2), rounded to a
    // double's precision; 0 and 0 for zero.
    void binary_exponential(double* mantissa, int* exponent) const;
};
