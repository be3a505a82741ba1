// STGNet: ownership of its signals, moves and signal creation.
#include "petrinets/pn_net.h"

namespace PetriNets {

STGNet::~STGNet() {
    release_signals();
}

// Signals stay at their addresses, because the pool hands over whole chunks, so pointers to them
// in transition labels remain valid.
STGNet::STGNet(STGNet&& other) noexcept
    : Net(std::move(other)), signals(std::move(other.signals)), inputs_end(other.inputs_end),
      outputs_end(other.outputs_end), internals_end(other.internals_end),
      signal_pool(std::move(other.signal_pool)) {
    other.signals.clear();
    other.inputs_end = other.outputs_end = other.internals_end = 0;
}

STGNet& STGNet::operator=(STGNet&& other) noexcept {
    if (this != &other) {
        release_signals();
        // Moves only the base part, so the signal members of `other` are still intact for the
        // lines below.
        Net::operator=(std::move(other));
        signals = std::move(other.signals);
        signal_pool = std::move(other.signal_pool);
        inputs_end = other.inputs_end;
        outputs_end = other.outputs_end;
        internals_end = other.internals_end;
        other.signals.clear();
        other.inputs_end = other.outputs_end = other.internals_end = 0;
    }
    return *this;
}

STGsignal* STGNet::new_signal(const STGsignal& signal) {
    STGsignal* added = make_signal();
    // Taken before the append, so it equals the signal's index: with three signals present, the
    // new one gets number 3.
    added->number = static_cast<std::uint32_t>(signals.size());
    added->name = signal.name;
    added->type = signal.type;
    added->initial_value = signal.initial_value;
    signals.push_back(added);
    return added;
}

void STGNet::release_signals() {
    // Destroys the signals themselves; the vector holds bare pointers, which would dangle if it
    // were not emptied too.
    signal_pool.clear();
    signals.clear();
    inputs_end = outputs_end = internals_end = 0;
}

} // namespace PetriNets
