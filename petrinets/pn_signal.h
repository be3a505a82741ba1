// Signals of STGs and the label of an STG transition: its signal and sign.
#pragma once

#include <cstdint>
#include <string>

namespace PetriNets {

// Sign of an STG transition or STG unfolding event.
enum STGtransitionSign : std::uint32_t {
    SIGN_PLUS = 0,   // rising, "+"
    SIGN_MINUS = 1,  // falling, "-"
    SIGN_TOGGLE = 2, // toggle or not yet known, "~"
};

// A signal, owned by its STGNet.
struct STGsignal {
    enum T_signal : std::uint8_t { INPUT = 0, OUTPUT = 1, INTERNAL = 2, DUMMY = 3 };
    enum T_value : std::uint8_t { LOW = 0, HIGH = 1, UNKNOWN = 2 };

    std::uint32_t number = UINT32_MAX; // position in the net's signal vector
    std::string name;
    T_signal type = INPUT;
    T_value initial_value = UNKNOWN;
};

inline bool is_input(const STGsignal* signal) {
    return signal->type == STGsignal::INPUT;
}
inline bool is_output(const STGsignal* signal) {
    return signal->type == STGsignal::OUTPUT;
}
inline bool is_internal(const STGsignal* signal) {
    return signal->type == STGsignal::INTERNAL;
}
inline bool is_dummy(const STGsignal* signal) {
    return signal->type == STGsignal::DUMMY;
}

// The signal transition an STG transition stands for.
struct STGTransitionExtraLabel {
    STGsignal* signal = nullptr;
    STGtransitionSign sign = SIGN_TOGGLE;
};

} // namespace PetriNets
