// Local configurations of STG unfolding prefixes: the well-formedness check
// the analyses start from, [e] of one event, the iterator over all events
// with its extension step, cuts and final markings of configurations, and
// the signal values and event signs derived from the iterator's walk.
#include "petrinets/pn_stg_br_proc.h"

#include <cstdlib>
#include <unordered_set>

#include "petrinets/pn_stg.h"
#include "petrinets/pn_stg_br_proc_internal.h"
#include "zorvel/error.h"
#include "zorvel/tmp_file.h"

namespace PetriNets {

namespace {

/* the well-formedness check */

bool report_malformed(const std::string& what) {
    // The constant false lets a check report and fail in a single return statement.
    Error("the branching process is malformed: " + what);
    return false;
}

// True when `node` is the node at position `node->number` of `nodes`.
template <class Node> bool is_node_of(const Node* node, const std::vector<Node*>& nodes) {
    // The range test guards the indexing, and the final pointer comparison rejects a node of
    // another net whose number happens to be in range.
    return node && node->number < nodes.size() && nodes[node->number] == node;
}

// Establishes that a node's number is its index, which is_node_of() and the arrays indexed by
// number in the later checks build on.
template <class Node> bool check_numbering(const std::vector<Node*>& nodes, const char* kind) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!nodes[i])
            return report_malformed(std::string("no ") + kind + " at position " +
                                    std::to_string(i));
        if (nodes[i]->number != i)
            return report_malformed(std::string("the ") + kind + " at position " +
                                    std::to_string(i) + " is numbered " +
                                    std::to_string(nodes[i]->number));
    }
    return true;
}

bool check_links(const STGBP& prefix) {
    const auto& conditions = prefix.places;
    const auto& events = prefix.transitions;
    auto outside = [](const std::string& name) {
        return report_malformed(name + " is linked to a node outside the net");
    };
    for (const STGBPcond* condition : conditions) {
        // A null pre-event is legal and marks an initial condition, whereas a null entry in a
        // postset or preset fails is_node_of().
        if (condition->pre_event && !is_node_of(condition->pre_event, events))
            return outside(condition->get_name());
        for (const STGevent* event : condition->postset)
            if (!is_node_of(event, events))
                return outside(condition->get_name());
        // The original is mandatory. Later code reads its number and uses it as an index without
        // testing it again.
        if (!is_node_of(condition->original, prefix.original_net.places))
            return report_malformed(condition->get_name() +
                                    " has no original place in the original net");
    }
    for (const STGevent* event : events) {
        for (const STGBPcond* condition : event->preset)
            if (!is_node_of(condition, conditions))
                return outside(event->get_name());
        for (const STGBPcond* condition : event->postset)
            if (!is_node_of(condition, conditions))
                return outside(event->get_name());
        if (!is_node_of(event->original, prefix.original_net.transitions))
            return report_malformed(event->get_name() +
                                    " has no original transition in the original net");
    }
    return true;
}

// Every condition an event produces has that event as its pre-event; a
// condition produced by two events has lost one of them.
bool check_pre_events(const STGBP& prefix) {
    // If e1 and e2 both list c in their postsets, c can store only one of them, say e2, and the
    // check fails at e1. Dereferencing the postset entries is possible because check_links() has
    // already accepted them.
    for (const STGevent* event : prefix.transitions)
        for (const STGBPcond* condition : event->postset)
            if (condition->pre_event != event)
                return report_malformed(
                    condition->get_name() + " is in the postset of " + event->get_name() +
                    (condition->pre_event
                         ? " but its pre-event is " + condition->pre_event->get_name()
                         : std::string(" but has no pre-event")));
    return true;
}

// Depth-first search backwards along pre-events; an event met again while
// it is still on the search path precedes itself.
bool check_acyclic(const STGBP& prefix) {
    // ON_PATH and DONE must stay distinct: meeting a finished event again is just two paths
    // joining, while meeting one on the path closes a cycle.
    enum : unsigned char { UNSEEN, ON_PATH, DONE };
    // One level of the search, kept in a vector so that a long causal chain does not use up the
    // call stack. next_condition is where the scan of the preset resumes once the search returns
    // to this event.
    struct Frame {
        const STGevent* event;
        std::uint32_t next_condition;
    };
    const auto& events = prefix.transitions;
    std::vector<unsigned char> state(events.size(), UNSEEN);
    std::vector<Frame> path;
    for (const STGevent* root : events) {
        if (state[root->number] != UNSEEN)
            continue;
        state[root->number] = ON_PATH;
        path.push_back({root, 0});
        while (!path.empty()) {
            // This reference is valid only until the push_back below, which may move the frames.
            // The position is therefore advanced through it before the push, and it is not used
            // afterwards.
            Frame& top = path.back();
            if (top.next_condition == top.event->preset.size()) {
                // The whole causal past of the event has been searched without finding a cycle, so
                // later roots need not enter it again.
                state[top.event->number] = DONE;
                path.pop_back();
                continue;
            }
            const STGevent* predecessor = top.event->preset[top.next_condition++]->pre_event;
            if (!predecessor)
                continue;
            if (state[predecessor->number] == ON_PATH)
                return report_malformed(predecessor->get_name() + " causally precedes itself");
            // A predecessor that is DONE falls through here, and the loop goes on with the next
            // condition of the same frame.
            if (state[predecessor->number] == UNSEEN) {
                state[predecessor->number] = ON_PATH;
                path.push_back({predecessor, 0});
            }
        }
    }
    return true;
}

/* signal values and event signs */

STGtransitionSign sign_of_value(unsigned value_after) {
    return value_after ? SIGN_PLUS : SIGN_MINUS;
}

// Meant for signs made by sign_of_value(), which are plus or minus; a toggle would come out as
// plus.
STGtransitionSign opposite(STGtransitionSign sign) {
    return sign == SIGN_PLUS ? SIGN_MINUS : SIGN_PLUS;
}

// Signals whose initial value is only assumed to be 0, each with the events
// whose signs were derived from that assumption, in visiting order.
class TentativeValues {
  public:
    // Both tables are indexed by signal number, so signal_count must cover the signals that get a
    // value. Dummies are numbered after those and must not be passed in.
    explicit TentativeValues(std::size_t signal_count)
        : assumed(signal_count, false), derived(signal_count) {}

    bool holds(const STGsignal* signal) const { return assumed[signal->number]; }
    void enter(const STGsignal* signal) { assumed[signal->number] = true; }
    void append(const STGsignal* signal, STGevent* event) {
        derived[signal->number].push_back(event);
    }
    // The assumption was wrong: every event signed from it turns round.
    void drop_and_swap(const STGsignal* signal) {
        // The value after an event is the initial value XOR a fixed parity, so flipping the
        // initial value flips each derived sign. Nothing has to be computed again.
        for (STGevent* event : derived[signal->number])
            event->sign = opposite(event->sign);
        // With the assumption gone, the value counts as fixed: later events are no longer
        // recorded, and a later contradiction makes sign_event() fail.
        derived[signal->number].clear();
        assumed[signal->number] = false;
    }

  private:
    std::vector<bool> assumed;
    std::vector<EventList> derived;
};

// Gives `event` (of the non-dummy signal s, with `parity` events of s in
// [event]) its sign and fixes or checks the value of s; false when the
// event contradicts a value that is no longer an assumption.
bool sign_event(STGevent* event, unsigned parity, TentativeValues& tentative) {
    // The parity counts the event itself, since [event] contains it. The value of s after [event]
    // is therefore its initial value XOR parity, and the cases below solve this equation for
    // whichever part is unknown.
    const STGtransition* transition = event->original;
    STGsignal* signal = transition->label.signal;
    const STGtransitionSign written = transition->label.sign;

    /* first event of the signal: its value follows from the event */
    if (signal->initial_value == STGsignal::UNKNOWN) {
        if (written == SIGN_TOGGLE) {
            // With the initial value assumed to be 0, the value after [event] is the parity
            // itself: an odd count gives plus, an even one minus.
            event->sign = sign_of_value(parity);
            signal->initial_value = STGsignal::LOW;
            tentative.enter(signal);
            tentative.append(signal, event);
        } else {
            event->sign = written;
            /* the value after [event] is 1 for '+' and 0 for '-' */
            const unsigned after = written == SIGN_PLUS ? 1 : 0;
            // XOR solves for the initial value. A '-' event with parity 1 leaves 0 behind, so the
            // signal started at 0 ^ 1 = 1, HIGH. This value comes from a written sign and is not
            // recorded as tentative.
            signal->initial_value = static_cast<STGsignal::T_value>(after ^ parity);
        }
        return true;
    }

    /* the value is known or assumed */
    const unsigned value_after = signal->initial_value ^ parity;
    if (written == SIGN_TOGGLE) {
        event->sign = sign_of_value(value_after);
        if (tentative.holds(signal))
            tentative.append(signal, event);
        return true;
    }
    event->sign = written;
    if (sign_of_value(value_after) == written)
        return true;
    // A value given before the walk or derived from a written sign cannot be revised, so the
    // contradiction is final.
    if (!tentative.holds(signal))
        return false;
    // Suppose a toggle event with parity 1 made the signal LOW by assumption and got plus. A '+'
    // event with parity 0 now gives value 0, a contradiction. Switching to HIGH gives 1 ^ 0 = 1,
    // which fits, and the toggle event turns to minus. The current event has its written sign and
    // is not in the derived list, so the swap leaves it alone.
    signal->initial_value =
        signal->initial_value == STGsignal::LOW ? STGsignal::HIGH : STGsignal::LOW;
    tentative.drop_and_swap(signal);
    return true;
}

} // namespace

// Uses the names of the original transitions, so an original that occurs several times in the
// configuration is repeated in the text.
std::string join_transition_names(const EventList& events) {
    std::string names;
    for (const STGevent* event : events) {
        if (!names.empty())
            names += ", ";
        names += event->original->name;
    }
    return names;
}

// The trace is the local configuration of the event, the smallest causally closed set of events
// that contains it, listed by event number.
void report_inconsistent_STG(STGevent* event) {
    Error("the STG is inconsistent, signal " + event->original->label.signal->name + "; trace:\n" +
          join_transition_names(compute_local_conf(event)));
}

// The && chain stops at the first failure, so one message is reported. Numbering comes first
// because the link check indexes by number, and the cycle search comes last because it follows
// pre-events that must already be known to lie in this prefix.
bool check_prefix_well_formed(const STGBP& prefix) {
    /* each step relies on the ones before it */
    return check_numbering(prefix.places, "condition") &&
           check_numbering(prefix.transitions, "event") && check_links(prefix) &&
           check_pre_events(prefix) && check_acyclic(prefix);
}

// Collects the event and its causal predecessors by walking backwards from presets to pre-events.
// The hash set needs no event count, so the function works from the event alone, without the
// prefix.
EventList compute_local_conf(STGevent* event) {
    EventList result;
    std::unordered_set<const STGevent*> seen;
    std::vector<STGevent*> stack{event};
    while (!stack.empty()) {
        STGevent* x = stack.back();
        stack.pop_back();
        // An event reachable through several conditions is pushed several times; only the first
        // visit adds it and expands its preset.
        if (!seen.insert(x).second)
            continue;
        result.push_back(x);
        for (const STGBPcond* condition : x->preset)
            if (condition->pre_event)
                stack.push_back(condition->pre_event);
    }
    std::sort(result.begin(), result.end(), CmpNumbersLess());
    return result;
}

namespace LCiteratorAux {

// One slot per event is enough for the scratch array, because the seen bits admit an event at most
// once per call.
ConsPol::ConsPol(std::uint32_t event_count)
    : scratch(new STGevent*[event_count]), scratch_capacity(event_count), seen(event_count + 1) {}

// Extends the configuration by the part of [event] it lacks. The membership bits must mirror the
// configuration, which must be causally closed: the walk stops at a member because its
// predecessors are then members too. With {e0, e1} present and e3 depending on e1 and e2, and e2
// on e0, the call appends e2, e3. The counts are added to, so a caller starting afresh must zero
// them first.
void ConsPol::update_local_conf(STGevent* event, EventList& configuration, BitArray& membership,
                                std::vector<unsigned>& counts) {
    /* collect the missing events of [event] */
    stack.push_back(event);
    while (!stack.empty()) {
        STGevent* x = stack.back();
        stack.pop_back();
        /* an event beyond the sized range (another prefix's) is never indexed */
        if (x->number >= scratch_capacity)
            continue;
        if (membership.test(x->number) || seen.test(x->number))
            continue;
        seen.set(x->number);
        scratch[scratch_count++] = x;
        // Counted per original transition, so several events that are instances of one transition
        // share a counter.
        ++counts[x->original->number];
        for (const STGBPcond* condition : x->preset)
            if (condition->pre_event)
                stack.push_back(condition->pre_event);
    }

    /* append them as one sorted run */
    std::sort(scratch.get(), scratch.get() + scratch_count, CmpNumbersLess());
    // Only the new run is sorted, so the configuration as a whole need not be in number order. The
    // seen bits are cleared one by one, which costs as much as the run is long and leaves them all
    // clear for the next call.
    for (std::uint32_t i = 0; i < scratch_count; ++i) {
        configuration.push_back(scratch[i]);
        membership.set(scratch[i]->number);
        seen.clear(scratch[i]->number);
    }
    scratch_count = 0;
}

} // namespace LCiteratorAux

LCiterator::LCiterator(const STGBP& prefix)
    : cons(static_cast<std::uint32_t>(prefix.transitions.size())),
      members(static_cast<std::uint32_t>(prefix.transitions.size())),
      counts(prefix.original_net.transitions.size(), 0), prefix(prefix),
      visited(static_cast<std::uint32_t>(prefix.transitions.size())) {
    // The check must precede the first step, since next() uses event numbers as indices. On
    // failure restart_index is put at the end, so there is no event left to restart from.
    if (!check_prefix_well_formed(prefix)) {
        check_failed = true;
        restart_index = prefix.transitions.size();
        return;
    }
    // A configuration holds an event at most once, so this capacity suffices for the whole walk.
    local_conf.reserve(prefix.transitions.size());
    // The iterator already stands on its first event after construction, so a loop must read
    // current_event() before calling next().
    next();
}

// Moves to an event not yet visited and makes local_conf its local configuration. A successor f of
// the current event e has e in its past, so [f] contains [e] and only the difference has to be
// added. There is no backtracking: at a dead end the configuration would hold events outside the
// next one's past, so it is rebuilt from empty.
void LCiterator::next() {
    /* descend to the first unvisited successor */
    if (current) {
        for (const STGBPcond* condition : current->postset)
            for (STGevent* successor : condition->postset)
                if (!visited.test(successor->number)) {
                    current = successor;
                    cons.update_local_conf(successor, local_conf, members, counts);
                    // Only the current event is marked. Predecessors pulled into the configuration
                    // stay unvisited and get their own turn later, so an event may be visited
                    // before events in its past.
                    visited.set(successor->number);
                    return;
                }
    }

    /* otherwise restart at the lowest unvisited position */
    current = nullptr;
    const auto& events = prefix.transitions;
    // Visited bits are not cleared during the walk, so the index only moves forward and the
    // restarts together scan the events once.
    while (restart_index < events.size() && visited.test(events[restart_index]->number))
        ++restart_index;
    // The current event is left null, which is how loops over the iterator recognise the end.
    if (restart_index == events.size())
        return;
    current = events[restart_index];
    // The list, the membership bits and the counts describe one configuration and must be reset
    // together; a stale bit would keep an event out of the new list.
    local_conf.clear();
    members.clear_all();
    std::fill(counts.begin(), counts.end(), 0u);
    cons.update_local_conf(current, local_conf, members, counts);
    visited.set(current->number);
}

std::vector<STGBPcond*> compute_cut(const STGBP& process, const EventList& configuration) {
    const auto& conditions = process.places;
    // The cut is what remains marked after the configuration has run. If e0 consumes c0 and
    // produces c1 and c2, and e1 consumes c1 and produces c3, then c0 and c1 are consumed and the
    // cut is c2, c3.
    BitArray consumed(static_cast<std::uint32_t>(conditions.size()));
    auto is_consumed = [&](const STGBPcond* condition) {
        return condition->number < conditions.size() && consumed.test(condition->number);
    };

    /* conditions consumed by the configuration */
    for (const STGevent* event : configuration)
        for (const STGBPcond* condition : event->preset)
            if (condition->number < conditions.size())
                consumed.set(condition->number);

    /* unconsumed initial conditions, then unconsumed produced ones */
    std::vector<STGBPcond*> cut;
    // Stops at the first condition with a pre-event, so it relies on the initial conditions
    // standing at the front of the vector.
    for (STGBPcond* condition : conditions) {
        if (condition->pre_event)
            break;
        if (!is_consumed(condition))
            cut.push_back(condition);
    }
    for (const STGevent* event : configuration)
        for (STGBPcond* condition : event->postset)
            if (!is_consumed(condition))
                cut.push_back(condition);
    return cut;
}

std::vector<STGplace*> compute_final_marking(const STGBP& process, const EventList& configuration,
                                             bool check) {
    std::vector<STGBPcond*> cut = compute_cut(process, configuration);
    // Sorting by original place brings conditions of the same place next to each other, so
    // comparing neighbours is enough to find a place marked twice. It also puts the resulting
    // marking in place order.
    std::sort(cut.begin(), cut.end(), [](const STGBPcond* a, const STGBPcond* b) {
        return a->original->number < b->original->number;
    });

    /* a place marked twice ends the process */
    if (check)
        for (std::size_t i = 1; i < cut.size(); ++i)
            if (cut[i - 1]->original->number == cut[i]->original->number) {
                Error(non_safe_net(cut[i]->original->name, join_transition_names(configuration)));
                // std::exit does not return or unwind the stack, so the temporary files are
                // removed explicitly beforehand.
                cleanup_tmp_files();
                std::exit(static_cast<int>(error_level(0)));
            }

    std::vector<STGplace*> marking;
    marking.reserve(cut.size());
    // Without the check, a place marked by two conditions appears twice in the result.
    for (const STGBPcond* condition : cut)
        marking.push_back(condition->original);
    return marking;
}

std::string non_safe_net(const std::string& place_name, const std::string& trace) {
    return "the net is not safe, place " + place_name + "; trace:\n" + trace;
}

// Writes into the prefix and its original net as it goes, so after a false return some signals and
// events may already carry new values and signs. It returns false for a malformed prefix and for
// an inconsistent STG, in both cases after an error message.
bool set_signal_init_values_and_event_signs(STGBP& prefix) {
    STGNet& stg = prefix.original_net;

    /* dummy signals have no value */
    for (STGsignal* signal : stg.signals)
        if (is_dummy(signal)) {
            if (signal->initial_value != STGsignal::UNKNOWN)
                Warning("dummy signal " + signal->name + " has an initial value distinct from '?'");
            signal->initial_value = STGsignal::UNKNOWN;
        }

    /* every event in the iterator's order, with the counts of [e] */
    const std::vector<std::vector<STGtransition*>> signal_transitions =
        find_signal_transitions(stg, false);
    // The table of transitions was built without dummies, so its size is the number of signals
    // that can have a value, and their numbers run from 0 up to it.
    TentativeValues tentative(signal_transitions.size());
    LCiterator it(prefix);
    if (it.failed())
        return false;
    for (; STGevent* event = it.current_event(); it.next()) {
        STGtransition* transition = event->original;
        const STGsignal* signal = transition->label.signal;
        if (is_dummy(signal)) {
            if (transition->label.sign != SIGN_TOGGLE) {
                Warning("dummy transition " + transition->name + " cannot have sign");
                transition->label.sign = SIGN_TOGGLE;
            }
            // Dummy events take no part in the value computation, and their own sign is left
            // untouched.
            continue;
        }
        // Adds up, modulo 2, the occurrences in [e] of all transitions of this signal, e included.
        // Counts of 2 and 1 give 0 ^ 1 = 1, so the signal has changed an odd number of times.
        unsigned parity = 0;
        for (const STGtransition* of_signal : signal_transitions[signal->number])
            parity ^= it.occurrence_counts()[of_signal->number] & 1u;
        if (!sign_event(event, parity, tentative)) {
            report_inconsistent_STG(event);
            return false;
        }
    }

    /* values that stayed assumptions, then signals without events */
    for (std::size_t i = 0; i < signal_transitions.size(); ++i)
        if (tentative.holds(stg.signals[i]))
            Warning("signal " + stg.signals[i]->name + " is assigned initial value 0");
    for (std::size_t i = 0; i < signal_transitions.size(); ++i) {
        STGsignal* signal = stg.signals[i];
        // The walk visits all events, so a value still unknown here means that no event of the
        // signal exists in the prefix. A signal whose value was set beforehand is passed over
        // without a warning, even if it has no events.
        if (signal->initial_value != STGsignal::UNKNOWN)
            continue;
        signal->initial_value = STGsignal::LOW;
        Warning("signal " + signal->name + " is dead");
        Warning("signal " + signal->name + " is assigned initial value 0");
    }
    return true;
}

} // namespace PetriNets
