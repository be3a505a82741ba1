// Nets and processes: the Net template owning its nodes, STGNet with its
// signals, processes embedding their original net, and the six net kinds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "petrinets/pn_array_arena.h"
#include "petrinets/pn_node_pool.h"
#include "petrinets/pn_nodes.h"
#include "petrinets/pn_order.h"

namespace PetriNets {

/* original-net policies */
struct PolNoOriginalNet {};
template <class Original> struct PolOriginalNet { Original original_net; };

/* serialisation ids of the net kinds, as used for the XML net type */
struct STGSerialisationPolicy {
    static const std::string& getID() {
        static const std::string id = "STG";
        return id;
    }
};
struct LLSerialisationPolicy {
    static const std::string& getID() {
        static const std::string id = "low_level_net";
        return id;
    }
};
struct BranchingProcessSerialisationPolicy {
    static constexpr const char* process_id = "branching_process";
};
struct MergedProcessSerialisationPolicy {
    static constexpr const char* process_id = "merged_process";
};

// The id of a process kind: its own id, ":" and the id of its original net's
// kind, built once on the first call.
template <class ProcessPolicy, class Original> struct SerialisationIDComputer {
    static const std::string& getID() {
        static const std::string id =
            std::string(ProcessPolicy::process_id) + ":" + Original::getID();
        return id;
    }
};

// A net owning its places and transitions (the conditions and events of a
// process). The net makes its nodes (make_place, make_transition) and keeps
// them, with the blocks of the arc arrays its readers build (arc_arena),
// until it is destroyed; the vectors list the nodes that belong to the net.
// A node taken out of the vectors stays with the net until then. Entries may
// be null while an operation rearranges the net.
template <class Place, class Transition, class Serialisation, class OriginalPolicy>
class Net : public OriginalPolicy, public Serialisation {
  public:
    using place_type = Place;
    using transition_type = Transition;

    std::vector<Place*> places;
    std::vector<Transition*> transitions;

    Net() = default;
    ~Net() { release_nodes(); }
    Net(const Net&) = delete;
    Net& operator=(const Net&) = delete;

    // The nodes pass to the new owner; the source keeps empty vectors.
    Net(Net&& other) noexcept
        : OriginalPolicy(std::move(other)), places(std::move(other.places)),
          transitions(std::move(other.transitions)), place_pool(std::move(other.place_pool)),
          transition_pool(std::move(other.transition_pool)), arcs(std::move(other.arcs)) {
        other.places.clear();
        other.transitions.clear();
    }
    Net& operator=(Net&& other) noexcept {
        if (this != &other) {
            release_nodes();
            OriginalPolicy::operator=(std::move(other));
            places = std::move(other.places);
            transitions = std::move(other.transitions);
            place_pool = std::move(other.place_pool);
            transition_pool = std::move(other.transition_pool);
            arcs = std::move(other.arcs);
            other.places.clear();
            other.transitions.clear();
        }
        return *this;
    }

    // A new place (transition) of this net: a default node, or a copy of the
    // node given. The caller appends it to the vector.
    template <class... Args> Place* make_place(Args&&... args) {
        return place_pool.make(std::forward<Args>(args)...);
    }
    template <class... Args> Transition* make_transition(Args&&... args) {
        return transition_pool.make(std::forward<Args>(args)...);
    }
    // A new place (transition) appended to the vector, numbered by its
    // position there.
    Place* append_place() { return appended(places, make_place()); }
    Transition* append_transition() { return appended(transitions, make_transition()); }

    // Where the readers' arcs take their array blocks (make_arc with an arena).
    ArrayArena& arc_arena() { return arcs; }

    // Sorts places and transitions by name (CmpNamesLess), numbers them by
    // position, then sorts every preset and postset by number.
    void sort_nodes() {
        sort_by_name(places);
        for (std::size_t i = 0; i < places.size(); ++i)
            places[i]->number = static_cast<std::uint32_t>(i);
        sort_by_name(transitions);
        for (std::size_t i = 0; i < transitions.size(); ++i)
            transitions[i]->number = static_cast<std::uint32_t>(i);
        sort_place_prepostsets();
        sort_transition_prepostsets();
    }

    // Takes the listed places of this net, numbered by their positions, out
    // with all their arcs; the other places keep their order and are
    // renumbered by position, transitions keep their numbers. An empty list
    // changes nothing. Defined for STG nets (pn_stg_places.cpp).
    void remove_places(const std::vector<Place*>& list);

    // Sorts the preset (an array only) and postset of every place by number.
    void sort_place_prepostsets() {
        for (Place* place : places) {
            place->sort_preset(CmpNumbersLess());
            place->sort_postset(CmpNumbersLess());
        }
    }

    // Sorts the preset and postset of every transition by number.
    void sort_transition_prepostsets() {
        for (Transition* transition : transitions) {
            transition->sort_preset(CmpNumbersLess());
            transition->sort_postset(CmpNumbersLess());
        }
    }

  private:
    // CmpNamesLess on stored names, or on the names made from numbers.
    template <class Node> static void sort_by_name(std::vector<Node*>& nodes) {
        if constexpr (std::is_base_of_v<PolStoredName<Node::name_letter>, Node>)
            sort_by_stored_names(nodes);
        else
            std::sort(nodes.begin(), nodes.end(), CmpNamesLess());
    }

    // `node` appended to `nodes` and numbered by its position there.
    template <class Node> static Node* appended(std::vector<Node*>& nodes, Node* node) {
        nodes.push_back(node);
        node->number = static_cast<std::uint32_t>(nodes.size() - 1);
        return node;
    }

    // Destroys every node the net has made, places first.
    void release_nodes() {
        place_pool.clear();
        transition_pool.clear();
        arcs = ArrayArena();
        places.clear();
        transitions.clear();
    }

    NodePool<Place> place_pool;
    NodePool<Transition> transition_pool;
    ArrayArena arcs;
};

// An STG: places, transitions and the signals their labels refer to, which
// the net makes and keeps as it does its nodes.
class STGNet : public Net<STGplace, STGtransition, STGSerialisationPolicy, PolNoOriginalNet> {
  public:
    // Sorted by sort_signals: inputs, outputs, internal signals, dummies.
    std::vector<STGsignal*> signals;
    // Ends of the input, output and internal groups in `signals`.
    std::size_t inputs_end = 0;
    std::size_t outputs_end = 0;
    std::size_t internals_end = 0;

    STGNet() = default;
    ~STGNet();
    STGNet(STGNet&& other) noexcept;
    STGNet& operator=(STGNet&& other) noexcept;

    // Sorts the signals by CmpSignalsLess, numbers them by position and
    // sets the three group ends.
    void sort_signals();
    // Appends a new signal with the name, type and initial value of
    // `signal`, numbered by the current count; neither sorts nor moves the
    // group ends.
    STGsignal* new_signal(const STGsignal& signal);
    // A new signal of this net: a default signal, or a copy of the one
    // given. The caller appends it to `signals`; like the nodes, a signal
    // stays with the net until the net is destroyed.
    template <class... Args> STGsignal* make_signal(Args&&... args) {
        return signal_pool.make(std::forward<Args>(args)...);
    }

  private:
    void release_signals();

    NodePool<STGsignal> signal_pool;
};

// A process: its conditions and events over the original net it embeds.
template <class Cond, class Event, class ProcessPolicy, class Original>
class Process : public Net<Cond, Event, SerialisationIDComputer<ProcessPolicy, Original>,
                           PolOriginalNet<Original>> {
  public:
    using original_net_type = Original;

    Process() = default;
    Process(Process&&) noexcept = default;
    Process& operator=(Process&&) noexcept = default;
    // A deep copy sharing no memory with `other`; only STG unfolding
    // prefixes (STGBP) can be copied.
    Process(const Process& other) : Process() { copy_process(*this, other); }
    Process& operator=(const Process&) = delete;
};

template <class Cond, class Event, class Original>
using BranchingProcess = Process<Cond, Event, BranchingProcessSerialisationPolicy, Original>;
template <class Cond, class Event, class Original>
using MergedProcess = Process<Cond, Event, MergedProcessSerialisationPolicy, Original>;

/* the six net kinds, in the order of their NetVariant type index */
using LLNet = Net<LLplace, transition, LLSerialisationPolicy, PolNoOriginalNet>;
using STGBP = BranchingProcess<STGBPcond, STGevent, STGNet>;
using LLBP = BranchingProcess<BPcond, event, LLNet>;
using STGMP = MergedProcess<STGMPcond, STG_MPevent, STGNet>;
using LLMP = MergedProcess<MPcond, LL_MPevent, LLNet>;

// Fills the empty `copy` with a copy of the numbered `source`; on an
// allocation failure the caller's destruction of `copy` releases what was built.
void copy_process(STGBP& copy, const STGBP& source);

} // namespace PetriNets
