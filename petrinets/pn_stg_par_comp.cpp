// Parallel composition of STGs: signals joined by name, places copied,
// transitions of shared signals synchronised phase by phase, implicit
// places named by their transitions, duplicate places removed.
#include "petrinets/pn_stg_par_comp.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "petrinets/pn_stg.h"
#include "petrinets/pn_stg_places.h"
#include "zorvel/error.h"
#include "zorvel/logfile.h"

namespace PetriNets {

unsigned verbosity_lev = 0;

const char* const sign_str[3] = {"+", "-", ""};

namespace {

using Components = std::vector<std::unique_ptr<STGNet>>;

// A signal of the composition together with a component index.
using OriginKey = std::pair<const STGsignal*, std::size_t>;
struct OriginKeyHash {
    std::size_t operator()(const OriginKey& key) const noexcept {
        return std::hash<const STGsignal*>()(key.first) * 31 + key.second;
    }
};

// Transitions of the composition while the transitions of one signal are built.
using TransitionList = std::vector<std::unique_ptr<STGtransition>>;

// The phases of a component transition that have found no partner yet.
struct OpenPhases {
    bool rising = false;
    bool falling = false;

    explicit OpenPhases(STGtransitionSign sign)
        : rising(sign != SIGN_MINUS), falling(sign != SIGN_PLUS) {}
    bool any() const { return rising || falling; }
    // The sign that stands for the open phases: toggle for both.
    STGtransitionSign sign() const {
        return rising && falling ? SIGN_TOGGLE : falling ? SIGN_MINUS : SIGN_PLUS;
    }
    // A synchronisation with this sign closes its phases.
    void close(STGtransitionSign product) {
        if (product != SIGN_MINUS)
            rising = false;
        if (product != SIGN_PLUS)
            falling = false;
    }
};

const char phase_char[3] = {'+', '-', '~'};

void report_unsynchronised(const STGsignal* signal, const OpenPhases& open) {
    Warning("unsynchronised signal transition phase: " + signal->name + phase_char[open.sign()]);
}

// The product of two signs, or false when the two cannot fire together.
bool product_sign(STGtransitionSign u, STGtransitionSign t, STGtransitionSign& product) {
    if (u == SIGN_TOGGLE)
        product = t;
    else if (t == SIGN_TOGGLE || t == u)
        product = u;
    else
        return false;
    return true;
}

// The working state of one composition.
class ParallelComposition {
  public:
    ParallelComposition(const Components& stgs, unsigned hide_shared, bool allow_shared_outputs,
                        bool drop_input_places, bool keep_unsynchronised, std::ostream* place_log)
        : stgs(stgs), hide_shared(hide_shared), allow_shared_outputs(allow_shared_outputs),
          drop_input_places(drop_input_places), keep_unsynchronised(keep_unsynchronised),
          place_log(place_log) {}

    std::unique_ptr<STGNet> run() {
        if (!test_output_clash() || !test_signals_present())
            return nullptr;
        if (drop_input_places)
            reduce_input_places();
        result = std::make_unique<STGNet>();
        join_input_output_signals();
        add_private_signals();
        result->sort_signals();
        copy_places();
        for (STGsignal* signal : result->signals)
            compose_transitions(signal);
        name_implicit_places();
        hide_shared_outputs();
        std::vector<STGplace*> duplicates = find_duplicate_places(*result); // sorts the nodes
        if (place_log)
            write_place_log(duplicates);
        result->remove_places(duplicates);
        return std::move(result);
    }

  private:
    /* step: no output in several components, unless allowed */
    bool test_output_clash() {
        for (const auto& stg : stgs)
            for (std::size_t i = stg->inputs_end; i < stg->outputs_end; ++i) {
                const std::string& name = stg->signals[i]->name;
                if (!output_names.insert(name).second && !allow_shared_outputs) {
                    Error("parallel composition failed: " + name + " is an output of several STGs");
                    return false;
                }
            }
        return true;
    }

    // A transition without signal (as in the original net of a .mp merged
    // process) could not be synchronised, and would silently be lost.
    bool test_signals_present() {
        for (std::size_t k = 0; k < stgs.size(); ++k)
            for (const STGtransition* transition : stgs[k]->transitions)
                if (!transition->label.signal) {
                    Error("parallel composition failed: transition " + transition->name +
                          " of STG " + std::to_string(k) + " has no signal");
                    return false;
                }
        return true;
    }

    /* step: strip the components of places that only restrict inputs
       driven by another component */
    void reduce_input_places() {
        std::unordered_set<std::string_view> synchronised;
        for (const auto& stg : stgs)
            for (std::size_t i = 0; i < stg->inputs_end; ++i)
                if (output_names.count(stg->signals[i]->name))
                    synchronised.insert(stg->signals[i]->name);

        for (std::size_t k = 0; k < stgs.size(); ++k) {
            STGNet& stg = *stgs[k];

            /* an input is unique when it has at most one rising and one
               falling transition, a toggle counting as both */
            std::vector<std::array<unsigned, 3>> sign_counts(stg.inputs_end, {0, 0, 0});
            for (const STGtransition* transition : stg.transitions)
                if (is_input(transition))
                    ++sign_counts[transition->label.signal->number][transition->label.sign];
            auto removable_after = [&](const STGtransition* transition) {
                if (!is_input(transition) || !synchronised.count(transition->label.signal->name))
                    return false;
                const auto& counts = sign_counts[transition->label.signal->number];
                return counts[SIGN_PLUS] + counts[SIGN_TOGGLE] <= 1 &&
                       counts[SIGN_MINUS] + counts[SIGN_TOGGLE] <= 1;
            };

            std::vector<STGplace*> removed;
            for (STGplace* place : stg.places) {
                bool dummy_before = std::any_of(place->preset.begin(), place->preset.end(),
                                                [](const STGtransition* t) { return is_dummy(t); });
                if (!dummy_before &&
                    std::all_of(place->postset.begin(), place->postset.end(), removable_after))
                    removed.push_back(place);
            }
            if (verbosity_lev > 2)
                for (const STGplace* place : removed)
                    verbose_aux("\n Removing place %s in STG %zu", place->name.c_str(), k);
            stg.remove_places(removed);
        }
    }

    /* step: input and output signals, shared by name */
    void join_input_output_signals() {
        for (bool outputs : {true, false})
            for (std::size_t k = 0; k < stgs.size(); ++k) {
                const STGNet& stg = *stgs[k];
                std::size_t begin = outputs ? stg.inputs_end : 0;
                std::size_t end = outputs ? stg.outputs_end : stg.inputs_end;
                for (std::size_t i = begin; i < end; ++i) {
                    STGsignal* own = stg.signals[i];
                    auto found = signal_by_name.find(own->name);
                    STGsignal* joined;
                    if (found == signal_by_name.end()) {
                        joined = result->new_signal(*own);
                        signal_by_name.emplace(joined->name, joined);
                    } else {
                        joined = found->second;
                        if (is_output(joined))
                            shared_outputs.insert(joined);
                    }
                    origin.emplace(OriginKey(joined, k), own);
                }
            }
    }

    /* step: internal and dummy signals, renamed apart */
    void add_private_signals() {
        unsigned internal_counter = 0, dummy_counter = 0;
        for (std::size_t k = 0; k < stgs.size(); ++k) {
            const STGNet& stg = *stgs[k];
            for (std::size_t i = stg.outputs_end; i < stg.signals.size(); ++i) {
                STGsignal* own = stg.signals[i];
                unsigned& counter = is_internal(own) ? internal_counter : dummy_counter;
                STGsignal renamed = *own;
                while (signal_by_name.count(renamed.name))
                    renamed.name = own->name + "_" + std::to_string(++counter);
                STGsignal* added = result->new_signal(renamed);
                signal_by_name.emplace(added->name, added);
                origin.emplace(OriginKey(added, k), own);
            }
        }
    }

    /* step: every place of every component, under a name of its own */
    void copy_places() {
        unsigned counter = 0;
        for (const auto& stg : stgs)
            for (const STGplace* place : stg->places) {
                bool implicit = !place->name.empty() && place->name[0] == '<';
                const std::string base = implicit ? "aux" : place->name;
                std::string name = base;
                while (used_place_names.count(name) || signal_by_name.count(name))
                    name = base + "_" + std::to_string(++counter);
                used_place_names.insert(name);
                STGplace* copy = result->append_place();
                copy->name = std::move(name);
                copy->tokens = place->tokens;
                place_map.emplace(place, copy);
            }
    }

    // The places of the composition for `places` of a component, appended to `to`.
    void append_mapped(const dyn_arr<STGplace*>& places, dyn_arr<STGplace*>& to) const {
        for (const STGplace* place : places)
            to.push_back(place_map.at(place));
    }

    // A transition of the composition standing for the component transition alone.
    std::unique_ptr<STGtransition> copy_transition(const STGtransition* own, STGsignal* signal,
                                                   STGtransitionSign sign) const {
        auto copy = std::make_unique<STGtransition>();
        copy->label.signal = signal;
        copy->label.sign = sign;
        append_mapped(own->preset, copy->preset);
        append_mapped(own->postset, copy->postset);
        return copy;
    }

    /* step: the transitions of one signal, synchronised over the components */
    void compose_transitions(STGsignal* signal) {
        TransitionList current;
        bool first = true;
        for (std::size_t k = 0; k < stgs.size(); ++k) {
            auto own = origin.find(OriginKey(signal, k));
            if (own == origin.end())
                continue;
            std::vector<STGtransition*> joining = find_signal_transitions(*stgs[k], own->second);
            if (first) {
                for (const STGtransition* t : joining)
                    current.push_back(copy_transition(t, signal, t->label.sign));
                first = false;
            } else {
                current = synchronise(signal, std::move(current), joining);
            }
        }
        name_and_connect(signal, current);
    }

    // Fuses every compatible pair of a transition gathered so far and a
    // transition of the joining component; phases left without partner are
    // reported and kept or dropped.
    TransitionList synchronise(STGsignal* signal, TransitionList previous,
                               const std::vector<STGtransition*>& joining) {
        std::vector<OpenPhases> joining_open;
        joining_open.reserve(joining.size());
        for (const STGtransition* t : joining)
            joining_open.emplace_back(t->label.sign);

        TransitionList current;
        for (std::unique_ptr<STGtransition>& u : previous) {
            OpenPhases u_open(u->label.sign);
            for (std::size_t j = 0; j < joining.size(); ++j) {
                const STGtransition* t = joining[j];
                STGtransitionSign product;
                if (!product_sign(u->label.sign, t->label.sign, product))
                    continue;
                joining_open[j].close(product);
                u_open.close(product);
                auto fused = std::make_unique<STGtransition>();
                fused->label.signal = signal;
                fused->label.sign = product;
                fused->preset = u->preset;
                append_mapped(t->preset, fused->preset);
                fused->postset = u->postset;
                append_mapped(t->postset, fused->postset);
                current.push_back(std::move(fused));
            }
            if (u_open.any()) {
                report_unsynchronised(signal, u_open);
                if (keep_unsynchronised) {
                    u->label.sign = u_open.sign();
                    current.push_back(std::move(u));
                }
            }
        }

        /* the joining transitions without partner, in transition order */
        for (std::size_t j = 0; j < joining.size(); ++j) {
            if (!joining_open[j].any())
                continue;
            report_unsynchronised(signal, joining_open[j]);
            if (keep_unsynchronised)
                current.push_back(copy_transition(joining[j], signal, joining_open[j].sign()));
        }
        return current; // what is left of `previous` goes with it
    }

    // Names the transitions of a signal by sign and instance (a+, a+/1, ...),
    // records their arcs at the places and hands them to the composition.
    void name_and_connect(const STGsignal* signal, TransitionList& list) {
        unsigned instances[3] = {0, 0, 0};
        result->transitions.reserve(result->transitions.size() + list.size());
        for (std::unique_ptr<STGtransition>& gathered : list) {
            STGtransition* transition = result->make_transition(std::move(*gathered));
            unsigned& instance = instances[transition->label.sign];
            transition->name = signal->name + sign_str[transition->label.sign];
            if (instance != 0)
                transition->name += "/" + std::to_string(instance);
            ++instance;
            for (STGplace* place : transition->preset)
                place->postset.push_back(transition);
            for (STGplace* place : transition->postset)
                place->preset.push_back(transition);
            result->transitions.push_back(transition);
        }
    }

    /* step: places between exactly two transitions named after them */
    void name_implicit_places() {
        for (STGplace* place : result->places)
            if (place->preset.size() == 1 && place->postset.size() == 1)
                place->name = pl_pair(place->preset[0]->name, place->postset[0]->name);
    }

    /* step: outputs shared between components become internal or dummies */
    void hide_shared_outputs() {
        if (hide_shared == 0)
            return;
        for (STGsignal* signal : shared_outputs)
            signal->type = hide_shared == 1 ? STGsignal::INTERNAL : STGsignal::DUMMY;
        result->sort_signals();
    }

    /* step: per component, the names its places became, duplicates left out */
    void write_place_log(const std::vector<STGplace*>& duplicates) {
        const std::unordered_set<const STGplace*> dropped(duplicates.begin(), duplicates.end());
        std::ostream& log = *place_log;
        auto written = [&log]() {
            if (!log.fail())
                return true;
            Warning("cannot write a file");
            return false;
        };
        for (const auto& stg : stgs) {
            bool first = true;
            for (const STGplace* place : stg->places) {
                const STGplace* composed = place_map.at(place);
                if (dropped.count(composed))
                    continue;
                log << (first ? "" : " ") << composed->name;
                if (!written())
                    return;
                first = false;
            }
            log << '\n';
            if (!written())
                return;
        }
        log.flush();
    }

    const Components& stgs;
    const unsigned hide_shared;
    const bool allow_shared_outputs, drop_input_places, keep_unsynchronised;
    std::ostream* const place_log;

    std::unique_ptr<STGNet> result;
    // Names of the components' outputs (texts held by the components).
    std::unordered_set<std::string_view> output_names;
    // Signals of the composition by name (texts held by the signals).
    std::unordered_map<std::string_view, STGsignal*> signal_by_name;
    std::unordered_set<STGsignal*> shared_outputs;
    // (signal of the composition, component) -> the component's signal.
    std::unordered_map<OriginKey, STGsignal*, OriginKeyHash> origin;
    std::unordered_set<std::string> used_place_names;
    std::unordered_map<const STGplace*, STGplace*> place_map;
};

} // namespace

std::unique_ptr<STGNet> par_comp(const std::vector<std::unique_ptr<STGNet>>& stgs,
                                 unsigned hide_shared, bool allow_shared_outputs,
                                 bool drop_input_places, bool keep_unsynchronised,
                                 std::ostream* place_log) {
    return ParallelComposition(stgs, hide_shared, allow_shared_outputs, drop_input_places,
                               keep_unsynchronised, place_log)
        .run();
}

} // namespace PetriNets
