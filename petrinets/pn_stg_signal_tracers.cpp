// Per-signal views of STG unfolding prefixes: the events of each signal,
// the signal predecessor of every event, and the signal tracers.
#include <cstdlib>

#include "petrinets/pn_stg_br_proc.h"
#include "petrinets/pn_stg_br_proc_internal.h"
#include "zorvel/error.h"
#include "zorvel/tmp_file.h"

namespace PetriNets {

namespace {

const STGsignal* signal_of(const STGevent* event) { return event->original->label.signal; }

bool is_listed(const STGevent* event, bool with_cut_offs) {
    return with_cut_offs || !event->is_cut_off();
}

// A new tracer of a period starting after `rising` (null: from the start).
SignalTracer make_tracer(STGevent* rising) {
    SignalTracer tracer = std::make_unique<STGBPcond>();
    tracer->pre_event = rising;
    return tracer;
}

} // namespace

SignalInstances find_signal_instances(const STGBP& prefix, bool with_cut_offs) {
    SignalInstances instances(prefix.original_net.internals_end);
    for (STGevent* event : prefix.transitions)
        if (!is_dummy(signal_of(event)) && is_listed(event, with_cut_offs))
            instances[signal_of(event)->number].push_back(event);
    return instances;
}

EventList find_signal_instances(const STGsignal* signal, const STGBP& prefix, bool with_cut_offs) {
    EventList instances;
    for (STGevent* event : prefix.transitions)
        if (signal_of(event) == signal && is_listed(event, with_cut_offs))
            instances.push_back(event);
    return instances;
}

EventList build_signal_predecessors(const STGBP& prefix) {
    const std::size_t event_count = prefix.transitions.size();
    EventList predecessors(event_count, nullptr);
    std::vector<bool> computed(event_count, false);
    std::vector<STGevent*> last_of_signal(prefix.original_net.signals.size());

    /* from the last event down; each [e] settles the entries of its events */
    for (std::size_t position = event_count; position-- > 0;) {
        STGevent* event = prefix.transitions[position];
        if (computed[event->number])
            continue;
        computed[event->number] = true;
        if (is_dummy(signal_of(event)))
            continue;
        std::fill(last_of_signal.begin(), last_of_signal.end(), nullptr);
        for (STGevent* earlier : compute_local_conf(event)) {
            const STGsignal* signal = signal_of(earlier);
            if (is_dummy(signal))
                continue;
            predecessors[earlier->number] = last_of_signal[signal->number];
            computed[earlier->number] = true;
            last_of_signal[signal->number] = earlier;
        }
    }
    return predecessors;
}

SignalTracers build_signal_tracers(const STGBP& prefix) {
    const STGNet& stg = prefix.original_net;
    const EventList predecessors = build_signal_predecessors(prefix);
    SignalTracers tracers(stg.internals_end);

    /* the periods in which a signal is 1 from the start */
    std::vector<STGBPcond*> initial_tracer(stg.internals_end, nullptr);
    for (std::size_t i = 0; i < stg.internals_end; ++i)
        if (stg.signals[i]->initial_value == STGsignal::HIGH) {
            tracers[i].push_back(make_tracer(nullptr));
            initial_tracer[i] = tracers[i].back().get();
        }

    /* a rising event starts a period, any other event ends the one it is in */
    std::vector<STGBPcond*> tracer_of_event(prefix.transitions.size(), nullptr);
    for (STGevent* event : prefix.transitions) {
        const STGsignal* signal = signal_of(event);
        if (event->is_cut_off() || is_dummy(signal))
            continue;
        if (event->sign == SIGN_PLUS) {
            tracers[signal->number].push_back(make_tracer(event));
            tracer_of_event[event->number] = tracers[signal->number].back().get();
            continue;
        }
        const STGevent* predecessor = predecessors[event->number];
        STGBPcond* period =
            predecessor ? tracer_of_event[predecessor->number] : initial_tracer[signal->number];
        if (!period) {
            /* the signal is not 1 when the event falls */
            report_inconsistent_STG(event);
            cleanup_tmp_files();
            std::exit(static_cast<int>(error_level(0)));
        }
        period->postset.push_back(event);
    }
    return tracers;
}

} // namespace PetriNets
