// Arithmetic of exact non-negative integers held as 32-bit limbs.
#include "cuPort/apa_number.h"

#include <algorithm>
#include <cmath>

namespace {

// Does schoolbook arithmetic limb by limb, from the least significant up, with 64-bit
// intermediates that carry the excess into the next limb. Each operation returns a new number and
// leaves its operands alone. Results never keep a zero limb on top, so zero is the empty vector;
// bits, compare and is_zero depend on this, and operations that could leave such limbs end with
// trim. The decimal and exponential forms are derived from the limbs only when asked for.
void trim(bdd_apa_t* n) {
    while (!n->limbs.empty() && n->limbs.back() == 0)
        n->limbs.pop_back();
}

} // namespace

bdd_apa_t bdd_apa_t::of(uint64_t value) {
    bdd_apa_t n;
    // Both halves are stored and trim drops what is not needed: 5 becomes {5, 0} and then {5}, and
    // 0 becomes the empty vector.
    n.limbs = {(uint32_t)value, (uint32_t)(value >> 32)};
    trim(&n);
    return n;
}

bdd_apa_t bdd_apa_t::power_of_two(int exponent) { return of(1).shifted_left(exponent); }

int bdd_apa_t::bits() const {
    if (limbs.empty())
        return 0;
    int top = 32;
    // Ends because the top limb is never zero. For limbs {0, 5} top stops at 3, giving 32 + 3 = 35
    // bits.
    while (!((limbs.back() >> (top - 1)) & 1u))
        top--;
    return (int)(limbs.size() - 1) * 32 + top;
}

bdd_apa_t bdd_apa_t::plus(const bdd_apa_t& other) const {
    bdd_apa_t sum;
    uint64_t carry = 0;
    // The carry keeps the loop going past both operands: {0xFFFFFFFF} plus {1} stores 0, carries
    // 1, and a second round stores it, giving {0, 1}.
    for (size_t i = 0; i < std::max(limbs.size(), other.limbs.size()) || carry; i++) {
        uint64_t digit = carry;
        if (i < limbs.size())
            digit += limbs[i];
        if (i < other.limbs.size())
            digit += other.limbs[i];
        sum.limbs.push_back((uint32_t)digit);
        carry = digit >> 32;
    }
    trim(&sum);
    return sum;
}

bdd_apa_t bdd_apa_t::minus(const bdd_apa_t& other) const {
    bdd_apa_t difference;
    int64_t borrow = 0;
    for (size_t i = 0; i < limbs.size(); i++) {
        // Signed arithmetic makes a shortfall visible as a negative digit, which is repaired by
        // adding 2^32 and borrowing from the next limb. {0, 1} minus {1} gives -1, stored as
        // 0xFFFFFFFF, then 1 - 1 = 0, which trim removes. A borrow left after the last limb would
        // be lost, hence the rule that other is not larger.
        int64_t digit = (int64_t)limbs[i] - borrow - (i < other.limbs.size() ? other.limbs[i] : 0);
        borrow = digit < 0;
        difference.limbs.push_back((uint32_t)(digit + (borrow << 32)));
    }
    trim(&difference);
    return difference;
}

bdd_apa_t bdd_apa_t::times(uint32_t factor) const {
    bdd_apa_t product;
    uint64_t carry = 0;
    for (uint32_t limb : limbs) {
        // Cannot overflow: the largest product plus the largest carry is (2^32 - 1) * 2^32, which
        // is below 2^64.
        uint64_t digit = (uint64_t)limb * factor + carry;
        product.limbs.push_back((uint32_t)digit);
        carry = digit >> 32;
    }
    if (carry)
        product.limbs.push_back((uint32_t)carry);
    trim(&product);
    return product;
}

bdd_apa_t bdd_apa_t::shifted_left(int count) const {
    // A negative count shifts the other way, so power_of_two(-1) comes out as zero.
    if (is_zero() || count <= 0)
        return count < 0 ? shifted_right(-count) : *this;
    bdd_apa_t shifted;
    shifted.limbs.assign(count / 32, 0);
    int bit = count % 32;
    uint32_t carry = 0;
    for (uint32_t limb : limbs) {
        // A shift by whole limbs is handled apart, because shifting a 32-bit value by 32 is
        // undefined. Shifting {5} by 33 puts down one zero limb and then 5 << 1, giving {0, 10}.
        shifted.limbs.push_back(bit ? (limb << bit) | carry : limb);
        carry = bit ? limb >> (32 - bit) : 0;
    }
    if (carry)
        shifted.limbs.push_back(carry);
    return shifted;
}

bdd_apa_t bdd_apa_t::shifted_right(int count) const {
    if (count <= 0)
        return count < 0 ? shifted_left(-count) : *this;
    bdd_apa_t shifted;
    size_t skip = count / 32;
    int bit = count % 32;
    for (size_t i = skip; i < limbs.size(); i++) {
        // The low bits of the next limb up fill the top of this one. When skip passes the last
        // limb the loop never runs and the result is zero.
        uint32_t above = i + 1 < limbs.size() ? limbs[i + 1] : 0;
        shifted.limbs.push_back(bit ? (limbs[i] >> bit) | (above << (32 - bit)) : limbs[i]);
    }
    trim(&shifted);
    return shifted;
}

int bdd_apa_t::compare(const bdd_apa_t& other) const {
    // More limbs means a larger number only because neither side has zero limbs on top.
    if (limbs.size() != other.limbs.size())
        return limbs.size() < other.limbs.size() ? -1 : 1;
    for (size_t i = limbs.size(); i-- > 0;)
        if (limbs[i] != other.limbs[i])
            return limbs[i] < other.limbs[i] ? -1 : 1;
    return 0;
}

std::string bdd_apa_t::decimal() const {
    if (is_zero())
        return "0";
    /* nine decimal digits at a time, by division by 10^9 */
    std::vector<uint32_t> rest = limbs;
    std::string digits;
    while (!rest.empty()) {
        uint64_t remainder = 0;
        for (size_t i = rest.size(); i-- > 0;) {
            // The remainder is below 10^9, so the quotient always fits back into 32 bits.
            uint64_t value = (remainder << 32) | rest[i];
            rest[i] = (uint32_t)(value / 1000000000u);
            remainder = value % 1000000000u;
        }
        while (!rest.empty() && rest.back() == 0)
            rest.pop_back();
        // Every block gives nine digits, even the highest, so its padding zeros are stripped
        // afterwards. For 1000000005 the blocks are 5 and then 1, written lowest digit first and
        // reversed at the end.
        for (int k = 0; k < 9; k++) {
            digits.push_back((char)('0' + remainder % 10));
            remainder /= 10;
        }
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::reverse(digits.begin(), digits.end());
    return digits;
}

void bdd_apa_t::binary_exponential(double* mantissa, int* exponent) const {
    if (is_zero()) {
        *mantissa = 0.0;
        *exponent = 0;
        return;
    }
    /* the top 64 bits, then normalised */
    int width = bits();
    int dropped = width > 64 ? width - 64 : 0;
    bdd_apa_t top = shifted_right(dropped);
    // Limb 0 exists because the number is not zero and at least its top bit survives the shift.
    uint64_t value = top.limbs[0] | (top.limbs.size() > 1 ? (uint64_t)top.limbs[1] << 32 : 0);
    int e;
    // For 10, frexp gives 0.625 and 4; doubling the mantissa and lowering the exponent by one
    // gives 1.25 * 2^3. The dropped bits are added back to the exponent.
    double m = std::frexp((double)value, &e); // in [0.5, 1)
    *mantissa = m * 2;
    *exponent = e - 1 + dropped;
    if (*mantissa >= 2.0) {
        *mantissa /= 2;
        (*exponent)++;
    }
}
