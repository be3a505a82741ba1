// Final codes of configurations of STG unfolding prefixes, the output and
// internal signals enabled after them, the USC and CSC conflict tests, and
// the two adjustments of configurations around dummy events.
#include <algorithm>
#include <unordered_set>

#include "petrinets/pn_stg_br_proc.h"

namespace PetriNets {

namespace {

bool is_dummy_event(const STGevent* event) { return is_dummy(event->original); }

std::uint32_t non_dummy_signal_count(const STGBP& prefix) {
    return static_cast<std::uint32_t>(prefix.original_net.internals_end);
}

/* ordered merge walks over lists sorted by event number */

// True when every event of `wanted` is in `configuration`.
bool holds_all(const EventList& configuration, const EventList& wanted) {
    std::size_t i = 0;
    for (const STGevent* event : wanted) {
        while (i < configuration.size() && configuration[i]->number < event->number)
            ++i;
        if (i == configuration.size() || configuration[i]->number != event->number)
            return false;
    }
    return true;
}

// True when no event of `unwanted` is in `configuration`.
bool holds_none(const EventList& configuration, const EventList& unwanted) {
    std::size_t i = 0;
    for (const STGevent* event : unwanted) {
        while (i < configuration.size() && configuration[i]->number < event->number)
            ++i;
        if (i < configuration.size() && configuration[i]->number == event->number)
            return false;
    }
    return true;
}

// The events of the prefix outside the configuration, in event order.
EventList events_outside(const STGBP& prefix, const EventList& configuration) {
    EventList outside;
    std::size_t i = 0;
    for (STGevent* event : prefix.transitions) {
        while (i < configuration.size() && configuration[i]->number < event->number)
            ++i;
        if (i == configuration.size() || configuration[i]->number != event->number)
            outside.push_back(event);
    }
    return outside;
}

// Whether the non-dummy `candidate` outside the configuration can fire
// after it, once the dummy events before it have fired: the non-dummy
// events reached back through dummy events must be in the configuration,
// and the events in conflict with it or with those dummy events (cut-offs
// aside) must not. An event reached twice is walked twice.
bool is_enabled_after(STGevent* candidate, const EventList& configuration) {
    EventList required, conflicting;
    if (!candidate->is_cut_off())
        conflicting.push_back(candidate);

    /* back through dummy events */
    std::vector<STGevent*> stack{candidate};
    while (!stack.empty()) {
        STGevent* x = stack.back();
        stack.pop_back();
        for (const STGBPcond* condition : x->preset) {
            if (STGevent* pre_event = condition->pre_event) {
                if (is_dummy_event(pre_event))
                    stack.push_back(pre_event);
                else
                    required.push_back(pre_event);
            }
            for (STGevent* other : condition->postset)
                if (!other->is_cut_off() && other != x)
                    conflicting.push_back(other);
        }
    }

    sort_unique(required, CmpNumbersLess());
    sort_unique(conflicting, CmpNumbersLess());
    return holds_all(configuration, required) && holds_none(configuration, conflicting);
}

} // namespace

BitArray find_dummies(const STGBP& prefix) {
    BitArray dummies(static_cast<std::uint32_t>(prefix.transitions.size()));
    for (const STGevent* event : prefix.transitions)
        if (is_dummy_event(event))
            dummies.set(event->number);
    return dummies;
}

BitArray compute_final_code_no_init(const STGBP& prefix, const EventList& configuration) {
    BitArray code(non_dummy_signal_count(prefix));
    for (const STGevent* event : configuration)
        if (!is_dummy_event(event))
            code.toggle(event->original->label.signal->number);
    return code;
}

BitArray compute_final_code(const STGBP& prefix, const EventList& configuration) {
    BitArray code = compute_final_code_no_init(prefix, configuration);
    const std::uint32_t signal_count = non_dummy_signal_count(prefix);
    for (std::uint32_t i = 0; i < signal_count; ++i)
        if (prefix.original_net.signals[i]->initial_value == STGsignal::HIGH)
            code.toggle(i);
    return code;
}

SignalList compute_enabled_outputs(const STGBP& prefix, const EventList& configuration) {
    SignalList enabled;
    for (STGevent* candidate : events_outside(prefix, configuration)) {
        if (is_dummy_event(candidate) || !is_enabled_after(candidate, configuration))
            continue;
        STGsignal* signal = candidate->original->label.signal;
        if (is_output(signal) || is_internal(signal))
            enabled.push_back(signal);
    }
    std::sort(enabled.begin(), enabled.end(), CmpSignalsLess());
    return enabled;
}

bool in_USC_conflict(const STGBP& prefix, const EventList& configuration1,
                     const EventList& configuration2) {
    /* both markings first: an unsafe one ends the process */
    const BitArray code1 = compute_final_code_no_init(prefix, configuration1);
    const std::vector<STGplace*> marking1 = compute_final_marking(prefix, configuration1, true);
    const BitArray code2 = compute_final_code_no_init(prefix, configuration2);
    const std::vector<STGplace*> marking2 = compute_final_marking(prefix, configuration2, true);
    /* markings differ in length or in a place somewhere */
    return code1 == code2 && marking1 != marking2;
}

bool in_CSC_conflict(const STGBP& prefix, const EventList& configuration1,
                     const EventList& configuration2) {
    if (compute_final_code_no_init(prefix, configuration1) !=
        compute_final_code_no_init(prefix, configuration2))
        return false;
    return compute_enabled_outputs(prefix, configuration1) !=
           compute_enabled_outputs(prefix, configuration2);
}

void strip_max_dummies(EventList& configuration) {
    std::unordered_set<const STGevent*> members(configuration.begin(), configuration.end());
    std::sort(configuration.begin(), configuration.end(), CmpNumbersLess());

    /* from the highest event number down, so that successors go first */
    for (std::size_t i = configuration.size(); i-- > 0;) {
        STGevent* event = configuration[i];
        if (!is_dummy_event(event))
            continue;
        EventList successors;
        for (const STGBPcond* condition : event->postset)
            successors.insert(successors.end(), condition->postset.begin(),
                              condition->postset.end());
        sort_unique(successors, CmpNumbersLess());
        bool followed = false;
        for (const STGevent* successor : successors)
            followed = followed || members.count(successor) != 0;
        if (followed)
            continue;
        configuration[i] = nullptr;
        members.erase(event);
    }
    erase_remove(configuration, static_cast<STGevent*>(nullptr));
}

void downclose_dummies(EventList& events) {
    std::unordered_set<const STGevent*> members(events.begin(), events.end());
    EventList work;
    work.swap(events);

    /* the work list grows while it is walked */
    for (std::size_t i = 0; i < work.size(); ++i) {
        STGevent* event = work[i];
        if (!is_dummy_event(event)) {
            events.push_back(event);
            continue;
        }
        for (const STGBPcond* condition : event->preset)
            if (STGevent* pre_event = condition->pre_event)
                if (members.insert(pre_event).second)
                    work.push_back(pre_event);
    }
    std::sort(events.begin(), events.end(), CmpNumbersLess());
}

} // namespace PetriNets
