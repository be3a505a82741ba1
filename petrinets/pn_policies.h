// The policies the net nodes are composed of; each adds one field (or none)
// and its accessors, so that one algorithm serves all six net kinds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "petrinets/dyn_arr.h"
#include "petrinets/pn_signal.h"

namespace PetriNets {

// The node's position in its net's vector once the net is sorted; all ones
// until then.
struct PolNumber {
    std::uint32_t number = UINT32_MAX;
};

// A name read from a file ('p' places, 't' transitions).
template <char Letter> struct PolStoredName : PolNumber {
    static constexpr char name_letter = Letter;
    std::string name;

    const std::string& get_name() const { return name; }
};

// A name made from the number: the letter and `number` in decimal ("c0", "e12").
template <char Letter> struct PolNameFromNumber : PolNumber {
    static constexpr char name_letter = Letter;

    std::string get_name() const { return Letter + std::to_string(number); }
};

// The nodes with an arc into this node.
template <class Adj> struct PolPresetArr {
    dyn_arr<Adj*> preset;

    void add_to_preset(Adj* node) { preset.push_back(node); }
    template <class Arena> void add_to_preset(Adj* node, Arena& arena) {
        preset.push_back(node, arena);
    }
    template <class Less> void sort_preset(Less less) {
        std::sort(preset.begin(), preset.end(), less);
    }
};

// The single pre-event of a branching-process condition; null for an
// initial condition.
template <class Event> struct PolPresetPtr {
    Event* pre_event = nullptr;

    // An arc into the condition replaces its pre-event.
    void add_to_preset(Event* event) { pre_event = event; }
    template <class Arena> void add_to_preset(Event* event, Arena&) { pre_event = event; }
    template <class Less> void sort_preset(Less) {}
    // A branching-process condition is safe by construction.
    bool is_initial_marking_safe() const { return true; }
};

// The node of the original net this process node is an instance of.
template <class Original> struct PolOriginalNode {
    Original* original = nullptr;

    Original* get_label() const { return original; }
};

// The initial marking of a place or merged-process condition.
struct PolLowLevelMarking {
    std::uint32_t tokens = 0;

    bool is_initial_marking_safe() const { return tokens <= 1; }
};

// An extra label carried by the node (the signal and sign of an STG transition).
template <class Label> struct PolExtraLabel {
    Label label;

    const Label& get_label() const { return label; }
};

// The occurrence depth of a merged-process condition; at least 1 once read.
struct OccurrenceDepth {
    std::uint32_t occurrence_depth = UINT32_MAX;
};

// Whether a merged-process event is a cut-off event.
struct PolCutOffFlag {
    bool cut_off = false;

    bool is_cut_off() const { return cut_off; }
};

// Placeholders for policy slots that add nothing; k tells them apart.
template <int k> struct PolEmpty {};
template <class T> struct PolEmptyTempl {};

} // namespace PetriNets
