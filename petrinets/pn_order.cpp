// Signal order of an STG: sorted by type and name, numbered, grouped.
#include <algorithm>

#include "petrinets/pn_net.h"

namespace PetriNets {

void STGNet::sort_signals() {
    std::sort(signals.begin(), signals.end(), CmpSignalsLess());
    for (std::size_t i = 0; i < signals.size(); ++i)
        signals[i]->number = static_cast<std::uint32_t>(i);

    /* each group ends at the first signal of another type */
    auto group_end = [this](std::size_t from, STGsignal::T_signal type) {
        auto it = std::find_if(signals.begin() + from, signals.end(),
                               [type](const STGsignal* s) { return s->type != type; });
        return static_cast<std::size_t>(it - signals.begin());
    };
    inputs_end = group_end(0, STGsignal::INPUT);
    outputs_end = group_end(inputs_end, STGsignal::OUTPUT);
    internals_end = group_end(outputs_end, STGsignal::INTERNAL);
}

} // namespace PetriNets
