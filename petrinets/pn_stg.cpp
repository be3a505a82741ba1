// STG signal and transition queries.
#include "petrinets/pn_stg.h"

#include <algorithm>
#include <unordered_set>

namespace PetriNets {

// Relies on sort_signals() having run since the last change to the signals: the group ends must
// match the vector, and names inside a group must be in shortlex order.
STGsignal* find_signal_by_name(const STGNet& net, const std::string& name) {
    const std::size_t group_ends[] = {net.inputs_end, net.outputs_end, net.internals_end,
                                      net.signals.size()};
    const STGsignal::T_signal group_types[] = {STGsignal::INPUT, STGsignal::OUTPUT,
                                               STGsignal::INTERNAL, STGsignal::DUMMY};
    std::size_t group_begin = 0;
    for (int group = 0; group < 4; ++group) {
        // CmpSignalsLess compares types first, so the key takes the group's own type; the search
        // inside the group then depends on the name alone.
        STGsignal key;
        key.type = group_types[group];
        key.name = name;
        auto begin = net.signals.begin() + group_begin;
        auto end = net.signals.begin() + group_ends[group];
        auto found = std::lower_bound(begin, end, &key, CmpSignalsLess());
        // lower_bound gives the first signal not less than the key, which may be a later name or
        // the group's end, so the name is tested again.
        if (found != end && (*found)->name == name)
            return *found;
        group_begin = group_ends[group];
    }
    return nullptr;
}

std::vector<STGtransition*> find_signal_transitions(const STGNet& net, const STGsignal* signal) {
    std::vector<STGtransition*> found;
    for (STGtransition* transition : net.transitions)
        if (transition->label.signal == signal)
            found.push_back(transition);
    return found;
}

std::vector<std::vector<STGtransition*>> find_signal_transitions(const STGNet& net,
                                                                 bool with_dummies) {
    // Signals are numbered inputs, outputs, internals, then dummies, so dropping the dummies just
    // shortens the table. With 2 inputs, 1 output, 1 internal and 3 dummies it has 4 rows, or 7
    // with dummies.
    std::vector<std::vector<STGtransition*>> by_signal(with_dummies ? net.signals.size()
                                                                    : net.internals_end);
    for (STGtransition* transition : net.transitions) {
        // The null test must come first, and dummies must be skipped because their numbers lie
        // beyond the shortened table.
        if (!transition->label.signal || (!with_dummies && is_dummy(transition)))
            continue;
        by_signal[transition->label.signal->number].push_back(transition);
    }
    return by_signal;
}

std::vector<STGtransition*> find_signal_transitions(const STGNet& net,
                                                    const std::vector<STGsignal*>& signals) {
    // The third argument is a minimum bucket count, which spares rehashing while the set is
    // filled.
    const std::unordered_set<const STGsignal*> wanted(signals.begin(), signals.end(),
                                                      signals.size());
    std::vector<STGtransition*> found;
    for (STGtransition* transition : net.transitions)
        if (wanted.count(transition->label.signal))
            found.push_back(transition);
    return found;
}

std::vector<STGsignal*> find_transition_signals(const std::vector<STGtransition*>& transitions) {
    std::vector<STGsignal*> signals;
    for (const STGtransition* transition : transitions)
        if (transition->label.signal && !is_dummy(transition))
            signals.push_back(transition->label.signal);
    // Equal numbers mean the same signal within one sorted net, so a signal reached through
    // several transitions is kept once.
    sort_unique(signals, CmpNumbersLess());
    return signals;
}

std::string pl_pair(const std::string& a, const std::string& b) { return "<" + a + "," + b + ">"; }

} // namespace PetriNets

std::string duplicate_signal_decl(const std::string& signal, const std::string& file,
                                  unsigned line) {
    return "signal " + signal + " is declared more then once (file " + file + ", line " +
           std::to_string(line) + ")";
}
