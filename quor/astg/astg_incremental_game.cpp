// The incremental token game: set-up of its lists from the graph, firing
// with the counts kept up to date, and the exploration step.
#include "astg/astg_incremental_game.h"

#include <algorithm>

#include "util/util.h"

// Plays the token game on the flow's working marking and updates its bookkeeping after each firing
// instead of recomputing it. Callers ask serves first, construct the game, then alternate step and
// move, undoing each forward move once its exploration ends. A move passes the touched places to
// counter_changed, which adjusts the marking's hash and, through classify, the transition sets. A
// step reads these to recognise a known marking or store a new one.
bool astg_incremental_game::serves(astg_flow_t* flow) {
    if (flow->capacity_check || flow->stop || astg_debug_flag > 1)
        return false;
    for (astg_vertex_t* v = flow->graph->first_vertex; v; v = v->next) {
        if (v->kind == ASTG_PLACE && v->index < 0)
            return false;
        if (v->kind == ASTG_TRANS)
            for (astg_edge_t* e = v->in_arcs; e; e = e->next_in)
                if (e->guard_text && e->guard_node)
                    return false;
    }
    // The game reads counters directly by place index, which the compact form of a marking doesn't
    // allow.
    return !flow->marking->counts->sparse;
}

astg_incremental_game::astg_incremental_game(astg_flow_t* flow)
    : flow_(flow), graph_(flow->graph), counts_(flow->marking->counts->counts) {
    /* numbering */
    for (astg_vertex_t* v = graph_->first_vertex; v; v = v->next)
        (v->kind == ASTG_TRANS ? trans_ : places_).push_back(v);
    // Place indexes address both counts_ and places_, so a place's index must equal its position
    // in vertex-list order.
    int n_trans = (int)trans_.size(), n_places = (int)places_.size();

    /* the rows of consumers and inputs: sized, then filled in transition
       order */
    consumers_.start.assign(n_places + 1, 0);
    inputs_.start.assign(n_trans + 1, 0);
    for (int t = 0; t < n_trans; t++)
        for (astg_edge_t* e = trans_[t]->in_arcs; e; e = e->next_in) {
            // Counting one slot late lets the running sums below yield row starts. With two arcs
            // out of place 0 and one out of place 1, start goes from 0, 2, 1 to 0, 2, 3, so place
            // 1's row is item 2 alone.
            consumers_.start[e->tail->index + 1]++;
            inputs_.start[t + 1]++;
        }
    for (int p = 0; p < n_places; p++)
        consumers_.start[p + 1] += consumers_.start[p];
    for (int t = 0; t < n_trans; t++)
        inputs_.start[t + 1] += inputs_.start[t];
    consumers_.items.resize(consumers_.start[n_places]);
    inputs_.items.resize(inputs_.start[n_trans]);
    // A separate cursor per place, because rows fill in interleaved order and start must stay
    // intact.
    std::vector<int> next_consumer(consumers_.start.begin(), consumers_.start.end() - 1);
    for (int t = 0, k = 0; t < n_trans; t++)
        for (astg_edge_t* e = trans_[t]->in_arcs; e; e = e->next_in) {
            consumers_.items[next_consumer[e->tail->index]++] = t;
            inputs_.items[k++] = e->tail->index;
        }

    /* the places each transition touches, once each */
    touched_.start.assign(1, 0);
    for (int t = 0; t < n_trans; t++) {
        auto first = touched_.items.size();
        for (astg_edge_t* e = trans_[t]->in_arcs; e; e = e->next_in)
            touched_.items.push_back(e->tail->index);
        for (astg_edge_t* e = trans_[t]->out_arcs; e; e = e->next_out)
            touched_.items.push_back(e->head->index);
        // std::unique drops only adjacent repeats, hence the sort. A place that is both input and
        // output must appear once, or move would apply its change twice to the hash and the
        // empty-input counts.
        std::sort(touched_.items.begin() + first, touched_.items.end());
        touched_.items.erase(std::unique(touched_.items.begin() + first, touched_.items.end()),
                             touched_.items.end());
        touched_.start.push_back((int)touched_.items.size());
    }

    /* the counts of the first marking */
    enabled_.init(n_trans);
    blocked_by_one_.init(n_trans);
    nonzero_.init(n_places);
    empty_inputs_.assign(trans_.size(), 0);
    settled_.assign(trans_.size(), 0);
    one_token_hash_.resize((size_t)n_places);
    for (int p = 0; p < n_places; p++)
        one_token_hash_[(size_t)p] = astg_counter_hash(p, 1);
    for (int p = 0; p < n_places; p++)
        if (counts_[p] != 0) {
            nonzero_.put(p);
            counters_hash_ += astg_counter_hash(p, counts_[p]);
        }
    for (int t = 0; t < n_trans; t++) {
        // This counts arcs, not places, matching consumers_, which also holds one entry per arc.
        for (const int* p = inputs_.begin(t); p != inputs_.end(t); p++)
            empty_inputs_[t] += counts_[*p] == 0;
        // Must precede classify, which reads settled_.
        settled_[t] = all_inputs_useful(t);
        classify(t);
    }
}

bool astg_incremental_game::all_inputs_useful(int t) {
    for (const int* p = inputs_.begin(t); p != inputs_.end(t); p++)
        if (!astg_get_useful(places_[*p]))
            return false;
    return true;
}

// Safe to repeat, since put and drop ignore a transition already in the wanted state. Settled
// transitions stay out of blocked_by_one_ because they have no input place left to mark useful.
void astg_incremental_game::classify(int t) {
    if (empty_inputs_[t] == 0)
        enabled_.put(t);
    else
        enabled_.drop(t);
    if (empty_inputs_[t] == 1 && !settled_[t])
        blocked_by_one_.put(t);
    else
        blocked_by_one_.drop(t);
}

// A place's counter went from `was` to its present value.
void astg_incremental_game::counter_changed(int p, int was) {
    int now = counts_[p];
    if (now == was)
        return;
    // The hash is a wrapping sum, so one place's term can be swapped without touching the others;
    // an empty place contributes none.
    if (was != 0)
        counters_hash_ -= counter_hash(p, was);
    if (now != 0)
        counters_hash_ += counter_hash(p, now);
    // Going from 1 to 2 tokens changes only the hash. Going from 1 to 0 carries on, adding one
    // empty input per arc to the place's consumers.
    if ((was == 0) == (now == 0))
        return;
    if (now == 0)
        nonzero_.drop(p);
    else
        nonzero_.put(p);
    for (const int* t = consumers_.begin(p); t != consumers_.end(p); t++) {
        empty_inputs_[*t] += now == 0 ? 1 : -1;
        classify(*t);
    }
}

astg_scode astg_incremental_game::move(int number, bool forward) {
    /* through the token game, then the counts of the places it touched */
    astg_vertex_t* t = trans_[(size_t)number];
    // Firing overwrites counts_ in place, so the old values must be saved first.
    before_.clear();
    for (const int* p = touched_.begin(number); p != touched_.end(number); p++)
        before_.push_back(counts_[*p]);
    astg_scode code = forward ? astg_fire(flow_->marking, t) : astg_unfire(flow_->marking, t);
    int k = 0;
    for (const int* p = touched_.begin(number); p != touched_.end(number); p++)
        counter_changed(*p, before_[k++]);
    return code;
}

bool astg_incremental_game::step(astg_scode code, std::vector<int>& enabled) {
    // The state is looked up by the adjusted code, while the hash and the stored marking use the
    // raw one.
    astg_state_t* state = astg_find_state(graph_, astg_adjusted_code(graph_, code), 1);
    size_t hash = (size_t)(astg_code_hash(code) + counters_hash_);
    if (astg_state_has_full_marking(state, hash, flow_->marking, (int)nonzero_.items.size()))
        return false;

    /* the enabled transitions are useful; so is an empty place that alone
       blocks a transition */
    size_t first = enabled.size();
    enabled.insert(enabled.end(), enabled_.items.begin(), enabled_.items.end());
    // Removal from enabled_ shuffles its items, so sorting restores vertex-list order. Only the
    // new tail is sorted; earlier entries belong to callers' unfinished frames.
    std::sort(enabled.begin() + first, enabled.end());
    astg_marking_t* stored = stored_copy();
    stored->code = code;
    stored->enabled = 0;
    stored->dummy_enabled = 0;
    for (size_t i = first; i < enabled.size(); i++) {
        int t = enabled[i];
        astg_set_useful(trans_[t], 1);
        if (astg_signal_t* signal = trans_[t]->signal) {
            stored->enabled |= signal->state_bit;
            // check_state_assignment skips markings with this flag set.
            stored->dummy_enabled |= signal->type == ASTG_DUMMY_SIG;
        }
    }
    // Backwards, because drop moves the last item into the freed slot, and from this end that item
    // has already been handled.
    for (int i = (int)blocked_by_one_.items.size() - 1; i >= 0; i--) {
        int t = blocked_by_one_.items[i];
        for (const int* p = inputs_.begin(t); p != inputs_.end(t); p++)
            if (counts_[*p] == 0)
                astg_set_useful(places_[*p], 1);
        if (all_inputs_useful(t)) {
            // Nothing clears this again, so later steps no longer visit the transition.
            settled_[t] = 1;
            blocked_by_one_.drop(t);
        }
    }

    array_store_last(astg_marking_t*, state->markings, stored);
    return true;
}

astg_marking_t* astg_incremental_game::stored_copy() {
    /* the counters compact when that is smaller, in one block with the
       record */
    astg_ba_t* full = flow_->marking->counts;
    int k = (int)nonzero_.items.size();
    // Compact form takes two ints per nonzero counter. Of 10 counters, 4 nonzero ones need 8 and
    // are compacted; 5 would need 10, so the full block is copied.
    if (2 * k >= full->n_counts)
        return astg_marking_block_copy(flow_->marking);
    // Asks for at least one int even when no place holds a token.
    astg_marking_t* stored = astg_marking_block(std::max(2 * k, 1));
    astg_ba_t* copy = stored->counts;
    copy->n = full->n;
    copy->n_counts = k;
    // The block's first half holds the counters, the second their place indexes.
    copy->sparse = copy->counts + k;
    std::copy(nonzero_.items.begin(), nonzero_.items.end(), copy->sparse);
    std::sort(copy->sparse, copy->sparse + k);
    // Runs after the sort so that each counter lines up with its index.
    for (int i = 0; i < k; i++)
        copy->counts[i] = counts_[copy->sparse[i]];
    return stored;
}
