// Trigger signals: the signals of the transitions before each output and
// internal transition, with dummies replaced by what precedes them.
#include "petrinets/pn_stg_triggers.h"

#include "petrinets/pn_stg_dummies.h"

namespace PetriNets {

SignalTriggers compute_synt_sig_triggers(const STGNet& net) {
    SignalTriggers triggers;
    for (const STGtransition* transition : net.transitions) {
        const STGsignal* signal = transition->label.signal;
        if (!signal || !(is_output(signal) || is_internal(signal)))
            continue;
        std::vector<STGsignal*>& entry = triggers[signal];

        /* the transitions before this one, once each */
        std::size_t count = 0;
        for (const STGplace* place : transition->preset)
            count += place->preset.size();
        std::vector<STGtransition*> before;
        before.reserve(count);
        for (const STGplace* place : transition->preset)
            before.insert(before.end(), place->preset.begin(), place->preset.end());
        sort_unique(before, CmpNumbersLess());

        /* looking through dummies */
        downclose_dummies(before);
        for (const STGtransition* trigger : before)
            if (trigger->label.signal)
                entry.push_back(trigger->label.signal);
    }
    for (auto& entry : triggers)
        sort_unique(entry.second, CmpNumbersLess());
    return triggers;
}

} // namespace PetriNets
