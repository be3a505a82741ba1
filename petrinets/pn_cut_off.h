// The cut-off word of a branching-process event: one machine word telling
// whether the event is a cut-off and which events its correspondent is.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace PetriNets {

// Policy of branching-process events over their condition type; the
// correspondents are events of the type the conditions are adjacent to.
template <class Cond> struct PolCutOffEvent {
    using event_type = typename Cond::ADJ_TYPE;
    using event_list = std::vector<event_type*>;

    // The word holds one of:
    //   0                not a cut-off event
    //   1                cut-off, the correspondent is the empty configuration
    //   2                cut-off, the correspondent is not known
    //   an event pointer cut-off with exactly that correspondent event
    //   list pointer | 1 cut-off with two or more correspondent events, owned
    // Event pointers are aligned to 4 bytes or more, which frees the tags.
    class CorrespondingConfiguration {
      public:
        static constexpr std::uintptr_t NONE = 0;
        static constexpr std::uintptr_t EMPTY = 1;
        static constexpr std::uintptr_t UNKNOWN = 2;

        CorrespondingConfiguration() = default;
        ~CorrespondingConfiguration() { reset(); }

        // A copy gets its own list; events are shared until the caller
        // redirects them (replace_events).
        CorrespondingConfiguration(const CorrespondingConfiguration& other) : word(other.word) {
            if (const event_list* list = other.events()) word = tag(new event_list(*list));
        }
        CorrespondingConfiguration& operator=(const CorrespondingConfiguration&) = delete;

        // Frees the list if one is held; not a cut-off event afterwards.
        void reset() {
            delete held_list();
            word = NONE;
        }

        // Takes the correspondent events: none stores EMPTY, one stores the
        // event itself, more go into the held list (made when none is held).
        void assign(event_list&& correspondents) {
            if (correspondents.size() < 2) {
                reset();
                word = correspondents.empty()
                           ? EMPTY
                           : reinterpret_cast<std::uintptr_t>(correspondents.front());
                return;
            }
            if (event_list* list = held_list())
                *list = std::move(correspondents);
            else
                word = tag(new event_list(std::move(correspondents)));
        }

        // A cut-off event whose correspondent is not known.
        void set_unknown() {
            reset();
            word = UNKNOWN;
        }

        bool is_cut_off() const { return word != NONE; }
        bool is_empty_configuration() const { return word == EMPTY; }
        bool is_unknown() const { return word == UNKNOWN; }
        std::uintptr_t get_word() const { return word; }
        // The single correspondent event, or null.
        event_type* single_event() const {
            return word > UNKNOWN && !(word & 1) ? reinterpret_cast<event_type*>(word) : nullptr;
        }
        // The list of two or more correspondent events, or null.
        const event_list* events() const { return held_list(); }

        // Replaces every correspondent event e (single or listed) by f(e).
        template <class F> void replace_events(F f) {
            if (event_type* event = single_event())
                word = reinterpret_cast<std::uintptr_t>(f(event));
            else if (event_list* list = held_list())
                for (event_type*& listed : *list)
                    listed = f(listed);
        }

      private:
        static std::uintptr_t tag(event_list* list) {
            return reinterpret_cast<std::uintptr_t>(list) | 1;
        }
        event_list* held_list() const {
            return word > UNKNOWN && (word & 1)
                       ? reinterpret_cast<event_list*>(word & ~std::uintptr_t(1))
                       : nullptr;
        }

        std::uintptr_t word = NONE;
    };

    CorrespondingConfiguration cut_off;

    bool is_cut_off() const { return cut_off.is_cut_off(); }
};

} // namespace PetriNets
