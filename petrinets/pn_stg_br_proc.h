// Analyses of STG unfolding prefixes: bit sets, local configurations and
// their iterator, cuts and final markings of configurations, the signal
// values and event signs derived after a prefix is read, final codes and
// coding conflicts, and the per-signal views (instances, predecessors,
// tracers).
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

/* final codes and coding conflicts (pn_stg_codes.cpp)

   They expect a prefix whose signal values and event signs have been set
   and whose nodes are numbered by position. A code has one bit per
   non-dummy signal, by signal number (a value '?' counts as 0). */

// Signals, for the signals enabled after a configuration.
using SignalList = std::vector<STGsignal*>;

// One bit per event, set for the events of dummy signals.
BitArray find_dummies(const STGBP& prefix);

// The change of the code along the configuration: the bit of a non-dummy
// signal is set when the configuration holds an odd number of its events.
// Any order of the configuration.
BitArray compute_final_code_no_init(const STGBP& prefix, const EventList& configuration);

// The code after the configuration: its change, with the bits of the
// signals whose initial value is 1 inverted.
BitArray compute_final_code(const STGBP& prefix, const EventList& configuration);

// The output and internal signals of the events enabled after the
// configuration (sorted by event number), where dummy events may fire
// first; sorted by CmpSignalsLess, a signal listed once per enabled event.
SignalList compute_enabled_outputs(const STGBP& prefix, const EventList& configuration);

// Equal code changes and different final markings. Both markings are
// computed with the safety check first, so an unsafe one ends the process
// (see compute_final_marking) whatever the codes.
bool in_USC_conflict(const STGBP& prefix, const EventList& configuration1,
                     const EventList& configuration2);

// Equal code changes and different enabled output and internal signals;
// the configurations sorted by event number.
bool in_CSC_conflict(const STGBP& prefix, const EventList& configuration1,
                     const EventList& configuration2);

// Removes, repeatedly, the dummy events that no other event of the
// configuration follows; the rest is left sorted by event number.
void strip_max_dummies(EventList& configuration);

// Replaces every dummy event of the set by its nearest non-dummy causal
// predecessors (each event found once; a non-dummy event given twice stays
// twice) and sorts the set by event number.
void downclose_dummies(EventList& events);

/* signal instances, predecessors and tracers (pn_stg_signal_tracers.cpp)

   They expect a prefix whose signal values and event signs have been set,
   whose signals are sorted by type and whose nodes are numbered by
   position. */

// By signal number, for the non-dummy signals: the events of each signal
// in event order.
using SignalInstances = std::vector<EventList>;

// The events of every non-dummy signal; cut-off events only with
// `with_cut_offs`.
SignalInstances find_signal_instances(const STGBP& prefix, bool with_cut_offs);

// The events of `signal` (the object itself, of any type) in event order;
// cut-off events only with `with_cut_offs`.
EventList find_signal_instances(const STGsignal* signal, const STGBP& prefix, bool with_cut_offs);

// By event number: the latest event of the same signal among the event's
// causal predecessors; null for the first event of a signal and for the
// events of dummy signals.
EventList build_signal_predecessors(const STGBP& prefix);

// A signal tracer: a condition of no net (number all ones, no original
// place) that stands for one period in which a signal is 1. Its pre-event
// is the rising event that starts the period (none for the period a
// signal with initial value 1 starts in), its postset the events that end
// it, in event order.
using SignalTracer = std::unique_ptr<STGBPcond>;

// By signal number, for the non-dummy signals: the initial tracer, when
// the signal starts at 1, then one tracer per rising event that is not a
// cut-off, in event order.
using SignalTracers = std::vector<std::vector<SignalTracer>>;

// The tracers of every non-dummy signal. An event that falls while its
// signal is not 1 is reported as an inconsistent STG (an Error), and the
// process ends with the message level as status after the temporary files
// have been removed.
SignalTracers build_signal_tracers(const STGBP& prefix);

} // namespace PetriNets
