// Dummy transitions: renaming them apart, and closing transition lists
// backwards or forwards through them.
#include "petrinets/pn_stg_dummies.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "petrinets/pn_stg.h"

namespace PetriNets {

void rename_dummies(STGNet& net) {
    /* the dummy transitions, in transition order */
    std::vector<STGtransition*> dummies;
    for (STGtransition* transition : net.transitions)
        if (is_dummy(transition))
            dummies.push_back(transition);

    /* drop every dummy signal */
    net.signals.resize(net.internals_end);
    net.sort_signals();
    for (STGtransition* transition : dummies)
        transition->label.signal = nullptr;

    /* one new name per dummy transition, apart from the remaining signals */
    std::vector<std::string> new_names;
    new_names.reserve(dummies.size());
    unsigned counter = 0;
    for (std::size_t i = 0; i < dummies.size(); ++i) {
        std::string name;
        do
            name = "dum" + std::to_string(++counter);
        while (find_signal_by_name(net, name));
        new_names.push_back(name);
    }

    /* a signal of its own for each, then the signal order again */
    for (std::size_t i = 0; i < dummies.size(); ++i) {
        STGsignal added;
        added.name = new_names[i];
        added.type = STGsignal::DUMMY;
        added.initial_value = STGsignal::UNKNOWN;
        STGtransition* transition = dummies[i];
        transition->name = new_names[i];
        transition->label.signal = net.new_signal(added);
        transition->label.sign = SIGN_TOGGLE;
    }
    net.sort_signals();
}

namespace {

// Calls visit(u) for the transitions before t: the presets of the places
// of t's preset, place by place.
template <class Visit> void for_each_predecessor(const STGtransition* t, Visit visit) {
    for (const STGplace* place : t->preset)
        for (STGtransition* before : place->preset)
            visit(before);
}

// Calls visit(u) for the transitions after t: the postsets of the places
// of t's postset, place by place.
template <class Visit> void for_each_successor(const STGtransition* t, Visit visit) {
    for (const STGplace* place : t->postset)
        for (STGtransition* after : place->postset)
            visit(after);
}

// Replaces every dummy of the list by its neighbours (for_each_neighbour),
// expanding the dummies among them in turn; each transition enters the
// list once. The result is sorted by number.
template <class ForEachNeighbour>
void close_dummies(std::vector<STGtransition*>& transitions, ForEachNeighbour for_each_neighbour) {
    if (transitions.empty())
        return;
    std::unordered_set<const STGtransition*> seen(transitions.begin(), transitions.end());
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        STGtransition* transition = transitions[i];
        if (!is_dummy(transition))
            continue;
        for_each_neighbour(transition, [&](STGtransition* neighbour) {
            if (seen.insert(neighbour).second)
                transitions.push_back(neighbour);
        });
        transitions[i] = nullptr;
    }
    erase_remove(transitions, static_cast<STGtransition*>(nullptr));
    std::sort(transitions.begin(), transitions.end(), CmpNumbersLess());
}

} // namespace

void downclose_dummies(std::vector<STGtransition*>& transitions) {
    close_dummies(transitions,
                  [](const STGtransition* t, auto visit) { for_each_predecessor(t, visit); });
}

void upclose_dummies(std::vector<STGtransition*>& transitions) {
    close_dummies(transitions,
                  [](const STGtransition* t, auto visit) { for_each_successor(t, visit); });
}

void find_preceeding_dummies(std::vector<STGtransition*>& transitions) {
    if (transitions.empty())
        return;
    std::unordered_set<const STGtransition*> seen(transitions.begin(), transitions.end());
    for (std::size_t i = 0; i < transitions.size(); ++i)
        for_each_predecessor(transitions[i], [&](STGtransition* before) {
            if (is_dummy(before) && seen.insert(before).second)
                transitions.push_back(before);
        });
    transitions.erase(std::remove_if(transitions.begin(), transitions.end(),
                                     [](const STGtransition* t) { return !is_dummy(t); }),
                      transitions.end());
    std::sort(transitions.begin(), transitions.end(), CmpNumbersLess());
}

bool can_delay_inputs(const std::vector<STGtransition*>& transitions) {
    auto any = [&transitions](bool (*test)(const STGtransition*)) {
        return std::any_of(transitions.begin(), transitions.end(), test);
    };
    if (any(is_input))
        return true;
    if (!any(is_dummy))
        return false;
    std::vector<STGtransition*> after = transitions;
    upclose_dummies(after);
    return std::any_of(after.begin(), after.end(),
                       [](const STGtransition* t) { return is_input(t); });
}

bool can_delay_inputs(STGtransition* transition) {
    if (is_input(transition))
        return true;
    if (is_dummy(transition))
        return can_delay_inputs(std::vector<STGtransition*>{transition});
    return false;
}

} // namespace PetriNets
