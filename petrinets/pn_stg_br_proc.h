// Analyses of STG unfolding prefixes: bit sets, local configurations and
// their iterator, cuts and final markings of configurations, and the signal
// values and event signs derived after a prefix is read.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "petrinets/pn_net.h"

namespace PetriNets {

// A fixed-size bit set over 32-bit words; bit i is bit i % 32 of word i / 32.
// A set of n > 0 bits holds n / 32 + 1 words; bits beyond n stay 0.
class BitArray {
  public:
    BitArray() = default;
    explicit BitArray(std::uint32_t bit_count)
        : words(bit_count ? bit_count / 32 + 1 : 0), bits(bit_count) {}

    void set(std::uint32_t i) { words[i >> 5] |= bit(i); }
    void clear(std::uint32_t i) { words[i >> 5] &= ~bit(i); }
    void toggle(std::uint32_t i) { words[i >> 5] ^= bit(i); }
    bool test(std::uint32_t i) const { return (words[i >> 5] & bit(i)) != 0; }
    void clear_all() { std::fill(words.begin(), words.end(), 0u); }

    std::uint32_t size() const { return bits; }
    const std::vector<std::uint32_t>& get_words() const { return words; }

    // Equal bit counts and equal words.
    friend bool operator==(const BitArray& a, const BitArray& b) {
        return a.bits == b.bits && a.words == b.words;
    }
    friend bool operator!=(const BitArray& a, const BitArray& b) { return !(a == b); }

  private:
    static std::uint32_t bit(std::uint32_t i) { return std::uint32_t(1) << (i & 31); }

    std::vector<std::uint32_t> words;
    std::uint32_t bits = 0;
};

// Events of a prefix; configurations are held sorted by event number
// unless an operation says otherwise.
using EventList = std::vector<STGevent*>;

// Checks what the analyses rely on in a prefix that the structural checks
// have not seen yet: nodes numbered by position, arcs only between nodes of
// the prefix, an original node of the original net for every condition and
// event, every condition in an event's postset having that event as its
// pre-event, and no event causally preceding itself. Reports the first
// violation as an Error and returns false; repeated arcs are allowed.
bool check_prefix_well_formed(const STGBP& prefix);

// [event]: the event and all its causal predecessors, each once, sorted by
// event number. Safe on any linked events: every event is taken once.
EventList compute_local_conf(STGevent* event);

namespace LCiteratorAux {

// The extension policy of LCiterator: scratch space for one extension step,
// sized for every event of the prefix when the iterator is built.
class ConsPol {
  public:
    explicit ConsPol(std::uint32_t event_count);

    // Appends to `configuration` every event of [event] it lacks, as one run
    // sorted by event number, and updates `membership` (bits by event
    // number) and `counts` (by original transition number). The caller
    // guarantees a causally closed configuration matching `membership` and
    // `counts`, and events of the prefix the policy was sized for.
    void update_local_conf(STGevent* event, EventList& configuration, BitArray& membership,
                           std::vector<unsigned>& counts);

  private:
    std::unique_ptr<STGevent*[]> scratch;
    std::uint32_t scratch_count = 0;
    std::uint32_t scratch_capacity;
    BitArray seen; // event count + 1 bits, all clear between steps
    std::vector<STGevent*> stack;
};

} // namespace LCiteratorAux

// Visits every event of a prefix exactly once, keeping the local
// configuration of the current event, its membership bits and the number
// of its events per original transition. Steps go depth-first to the first
// unvisited successor in postset order and restart at the lowest unvisited
// position when a descent ends.
//
// The constructor checks the prefix (check_prefix_well_formed); a prefix
// that fails has been reported through an Error, the iterator is ended at
// once and failed() is true, so a caller tests failed() before trusting an
// empty walk.
class LCiterator {
  public:
    explicit LCiterator(const STGBP& prefix);
    LCiterator(const LCiterator&) = delete;
    LCiterator& operator=(const LCiterator&) = delete;

    // One step; an ended iterator stays ended.
    void next();

    bool failed() const { return check_failed; }
    // Null before the first step and after the last.
    STGevent* current_event() const { return current; }
    // The events of [current event]: a sequence of runs, each sorted by
    // event number, no event of a run preceding one of an earlier run.
    const EventList& configuration() const { return local_conf; }
    const BitArray& membership() const { return members; }
    // Events of the configuration per original transition number.
    const std::vector<unsigned>& occurrence_counts() const { return counts; }

  private:
    LCiteratorAux::ConsPol cons;
    STGevent* current = nullptr;
    EventList local_conf;
    BitArray members;
    std::vector<unsigned> counts;
    const STGBP& prefix;
    BitArray visited;
    std::size_t restart_index = 0;
    bool check_failed = false;
};

// The cut of a configuration: the initial conditions (the leading run of
// the condition vector without pre-event) that no event of it consumes, in
// vector order, then the unconsumed postset conditions of its events, in
// the order given.
std::vector<STGBPcond*> compute_cut(const STGBP& process, const EventList& configuration);

// The original places marked after the configuration, sorted by place
// number. With `check`, a place marked twice is reported as an Error and
// the process ends with the message level as status, after the temporary
// files have been removed; without it the place is listed twice.
std::vector<STGplace*> compute_final_marking(const STGBP& process, const EventList& configuration,
                                             bool check);

// "the net is not safe, place <place_name>; trace:\n<trace>".
std::string non_safe_net(const std::string& place_name, const std::string& trace);

// Derives, after a prefix has been read, the initial value of every signal
// of its STG and the sign of every event: in a consistent STG a signal
// flips once per event of it along every run, so the value after [e] is the
// initial value flipped once per event of e's signal in [e], and e rises
// exactly when that value is 1. Dummy signals get '?' and dummy transitions
// with events the sign '~' (a Warning each when they had other values); a
// signal whose value had to be assumed or that has no events gets 0, with
// a Warning. The STG's signals must be sorted (sort_signals) and every
// transition labelled. Returns false after one Error: an inconsistent STG,
// or a prefix the local-configuration iterator refuses; the changes made
// before it stay, and the caller discards the prefix.
bool set_signal_init_values_and_event_signs(STGBP& prefix);

} // namespace PetriNets
