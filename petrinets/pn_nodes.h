// The node types of the six net kinds, composed from the policies, and
// make_arc, which connects two adjacent nodes.
#pragma once

#include <algorithm>
#include <cstdint>

#include "petrinets/dyn_arr.h"
#include "petrinets/pn_cut_off.h"
#include "petrinets/pn_policies.h"
#include "petrinets/pn_signal.h"

namespace PetriNets {

// A node of a net: its policies in slot order (name with number, preset,
// two further slots, marking, last slot), then its postset. `Adj` is the
// type of the nodes in the preset and postset.
template <class Adj, class NamePol, class PresetPol, class Slot4, class Slot5, class MarkingPol,
          class LastSlot>
struct PN_Node : NamePol, PresetPol, Slot4, Slot5, MarkingPol, LastSlot {
    using ADJ_TYPE = Adj;

    dyn_arr<Adj*> postset;

    template <class Less> void sort_postset(Less less) {
        std::sort(postset.begin(), postset.end(), less);
    }
};

struct LLplace;
struct transition;
struct STGplace;
struct STGtransition;
struct BPcond;
struct event;
struct STGBPcond;
struct STGevent;
struct MPcond;
struct LL_MPevent;
struct STGMPcond;
struct STG_MPevent;

/* low-level nets */
struct LLplace : PN_Node<transition, PolStoredName<'p'>, PolPresetArr<transition>, PolEmpty<1>,
                         PolEmpty<2>, PolLowLevelMarking, PolEmpty<3>> {};
struct transition : PN_Node<LLplace, PolStoredName<'t'>, PolPresetArr<LLplace>, PolEmpty<1>,
                            PolEmpty<2>, PolEmpty<3>, PolEmpty<4>> {};

/* STGs */
struct STGplace : PN_Node<STGtransition, PolStoredName<'p'>, PolPresetArr<STGtransition>,
                          PolEmpty<1>, PolEmpty<2>, PolLowLevelMarking, PolEmpty<3>> {};
struct STGtransition
    : PN_Node<STGplace, PolStoredName<'t'>, PolPresetArr<STGplace>,
              PolExtraLabel<STGTransitionExtraLabel>, PolEmpty<2>, PolEmpty<3>, PolEmpty<4>> {};

// A transition without signal (the original transitions of a merged
// process read from a .mp file) is neither an input nor a dummy.
inline bool is_input(const STGtransition* t) {
    return t->label.signal && is_input(t->label.signal);
}
inline bool is_dummy(const STGtransition* t) {
    return t->label.signal && is_dummy(t->label.signal);
}

/* branching processes: a condition has one pre-event, an event a cut-off word */
struct BPcond : PN_Node<event, PolNameFromNumber<'c'>, PolPresetPtr<event>,
                        PolOriginalNode<LLplace>, PolEmpty<2>, PolEmpty<3>, PolEmpty<4>> {};
struct event
    : PN_Node<BPcond, PolNameFromNumber<'e'>, PolPresetArr<BPcond>, PolOriginalNode<transition>,
              PolCutOffEvent<BPcond>, PolEmpty<3>, PolEmpty<4>> {};

struct STGBPcond : PN_Node<STGevent, PolNameFromNumber<'c'>, PolPresetPtr<STGevent>,
                           PolOriginalNode<STGplace>, PolEmpty<2>, PolEmpty<3>, PolEmpty<4>> {};
struct STGevent
    : PN_Node<STGBPcond, PolNameFromNumber<'e'>, PolPresetArr<STGBPcond>,
              PolOriginalNode<STGtransition>, PolCutOffEvent<STGBPcond>, PolEmpty<3>, PolEmpty<4>> {
    STGtransitionSign sign = SIGN_TOGGLE;
};

/* merged processes: conditions with a preset array, depth and tokens */
template <class Event, class OriginalPlace>
using LLMPConditionNode =
    PN_Node<Event, PolNameFromNumber<'c'>, PolPresetArr<Event>, PolOriginalNode<OriginalPlace>,
            OccurrenceDepth, PolLowLevelMarking, PolEmpty<4>>;

struct MPcond : LLMPConditionNode<LL_MPevent, LLplace> {};
struct LL_MPevent : PN_Node<MPcond, PolNameFromNumber<'e'>, PolPresetArr<MPcond>,
                            PolOriginalNode<transition>, PolCutOffFlag, PolEmpty<3>, PolEmpty<4>> {
};

struct STGMPcond : LLMPConditionNode<STG_MPevent, STGplace> {};
struct STG_MPevent
    : PN_Node<STGMPcond, PolNameFromNumber<'e'>, PolPresetArr<STGMPcond>,
              PolOriginalNode<STGtransition>, PolCutOffFlag, PolEmpty<3>, PolEmpty<4>> {};

/* preset access that serves both preset policies */

// Number of nodes with an arc into `node`.
template <class Adj> std::uint32_t preset_size(const PolPresetArr<Adj>& node) {
    return node.preset.size();
}
template <class Event> std::uint32_t preset_size(const PolPresetPtr<Event>& node) {
    return node.pre_event ? 1 : 0;
}

// Calls visit(n) for every node n with an arc into `node`, in preset order.
template <class Adj, class Visit>
void for_each_in_preset(const PolPresetArr<Adj>& node, Visit visit) {
    for (Adj* adjacent : node.preset)
        visit(adjacent);
}
template <class Event, class Visit>
void for_each_in_preset(const PolPresetPtr<Event>& node, Visit visit) {
    if (node.pre_event)
        visit(node.pre_event);
}

// Records the arc from -> to: `to` joins the postset of `from`, then `from`
// the preset of `to` (for a branching-process condition: becomes its
// pre-event). Nothing is searched; an arc made twice is recorded twice.
template <class From> void make_arc(From* from, typename From::ADJ_TYPE* to) {
    from->postset.push_back(to);
    to->add_to_preset(from);
}

// make_arc with the array blocks taken from `arena` (the net's arc arena).
template <class From, class Arena>
void make_arc(From* from, typename From::ADJ_TYPE* to, Arena& arena) {
    from->postset.push_back(to, arena);
    to->add_to_preset(from, arena);
}

} // namespace PetriNets
