// The conversion of a signal transition graph into a state transition
// graph: every reachable marking explored by the token game into a state
// (dummy moves folded into the state they leave), then the states grouped
// into classes and reduced to one deterministic state per class.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "astg/astg_incremental_game.h"
#include "astg/astg_internal.h"
#include "astg/bwd_internal.h"
#include "quor.h"
#include "stg/stg_internal.h"
#include "util/util.h"

namespace {

bool is_dummy(astg_vertex_t* trans) {
    return trans->trans_type == ASTG_DUMMY_X || (trans->signal && astg_is_dummy(trans->signal));
}

array_t* list_of(st_table_t* table, const void* key) {
    char* list;
    return st_lookup(table, (const char*)key, &list) ? (array_t*)list : nullptr;
}

// An enabled transition with its number in the incremental game (-1
// without one).
struct enabled_trans {
    astg_vertex_t* trans;
    int number;
};

// One frame of the exploration per new marking.
struct frame {
    size_t begin; // its enabled transitions: the work's pending[begin..]
    long next;    // taken from the last
    int dummies;                            // dummy transitions among them
    astg_marking_t* naming;                 // the marking the state is named after; null: its own
    astg_marking_t* own_copy;               // a copy of its own marking, made when needed
    int pending;                            // dummy transitions on the stack for this frame
    std::vector<astg_vertex_t*>* dummy_stack;
    vertex_t* current;                      // the frame's state, patched by merges
    /* the move being explored */
    enabled_trans firing;
    astg_scode fired_code;
    std::vector<astg_vertex_t*>* child_stack; // owned new stack, or null
};

// The labels of each state's self-loop as first made, by state: open
// addressing over a power-of-two table of slots, each the state, the
// loop's cube and outputs as the graph's label store holds them (null for
// a label kept outside the store) and the text of the outputs, of a fixed
// width; a state merged away leaves its slot marked. The stored labels let
// a move into the state hand the graph labels it already holds.
class state_outputs {
  public:
    struct labels {
        const char* outputs;       // the text
        const char* stored_cube;   // or null
        const char* stored_outputs; // or null
    };
    explicit state_outputs(size_t width)
        : width_(width), stride_(sizeof(record) + width + 1) {
        resize(1024);
    }
    // The labels of the state's self-loop `loop`.
    void set(vertex_t* state, const std::string& outputs, edge_t* loop) {
        if (2 * (used_ + 1) > capacity_)
            resize(2 * capacity_);
        char* slot = find(state);
        record r{state, stored(bwd_cube(loop)), stored(bwd_output(loop))};
        if (key(slot) != state)
            used_++;
        memcpy(slot, &r, sizeof r);
        memcpy(slot + sizeof r, outputs.data(), width_);
    }
    // The labels of a state that has them, else "" without stored ones.
    labels get(vertex_t* state) {
        char* slot = find(state);
        if (key(slot) != state)
            return {"", nullptr, nullptr};
        record r;
        memcpy(&r, slot, sizeof r);
        return {slot + sizeof r, r.cube, r.outputs};
    }
    void erase(vertex_t* state) {
        char* slot = find(state);
        if (key(slot) == state) {
            vertex_t* gone = removed();
            memcpy(slot, &gone, sizeof gone);
        }
    }

  private:
    struct record {
        vertex_t* state;
        const char* cube;
        const char* outputs;
    };
    static const char* stored(const char* label) {
        return stg_internal::is_stored_label(label) ? label : nullptr;
    }
    static vertex_t* removed() { return (vertex_t*)(uintptr_t)1; }
    static vertex_t* key(const char* slot) {
        vertex_t* state;
        memcpy(&state, slot, sizeof state);
        return state;
    }
    // The slot of the state, or the empty slot that ends its probe.
    char* find(vertex_t* state) {
        size_t mask = capacity_ - 1;
        size_t at = (size_t)(((uintptr_t)state * 0x9E3779B97F4A7C15ull) >> 20) & mask;
        while (true) {
            char* slot = &slots_[at * stride_];
            vertex_t* k = key(slot);
            if (k == state || !k)
                return slot;
            at = (at + 1) & mask;
        }
    }
    void resize(size_t capacity) {
        std::vector<char> old;
        old.swap(slots_);
        size_t old_capacity = capacity_;
        capacity_ = capacity;
        slots_.assign(capacity_ * stride_, 0);
        used_ = 0;
        for (size_t i = 0; i < old_capacity; i++) {
            const char* slot = &old[i * stride_];
            vertex_t* state = key(slot);
            if (!state || state == removed())
                continue;
            char* to = find(state);
            memcpy(to, slot, stride_);
            used_++;
        }
    }
    size_t width_, stride_;
    size_t capacity_ = 0, used_ = 0; // used_ counts removed slots too
    std::vector<char> slots_;
};

// The state of each marking entered so far, by its token counters (what
// global_marking_state holds): kept here during the exploration with each
// marking's hash computed once, and handed to the table at its end in the
// order the markings were first entered, which gives the table st_insert
// would have given it.
class marking_states {
  public:
    marking_states() : slots_(1024, -1) {}
    // The state of the marking with the counters of `marking`, or null.
    vertex_t* find(astg_marking_t* marking, uint64_t hash) {
        int32_t at = slots_[find_slot(marking, hash)];
        return at < 0 ? nullptr : entries_[(size_t)at].state;
    }
    // As st_insert: an entry of equal counters keeps its marking and takes
    // the state.
    void set(astg_marking_t* marking, uint64_t hash, vertex_t* state) {
        size_t slot = find_slot(marking, hash);
        if (slots_[slot] >= 0) {
            entries_[(size_t)slots_[slot]].state = state;
            return;
        }
        slots_[slot] = (int32_t)entries_.size();
        entries_.push_back({hash, marking, state});
        if (2 * entries_.size() > slots_.size())
            grow();
    }
    void fill(st_table_t* table) const {
        for (const entry& e : entries_)
            st_add_direct(table, (const char*)e.marking, (char*)e.state);
    }

  private:
    struct entry {
        uint64_t hash;
        astg_marking_t* marking;
        vertex_t* state;
    };
    size_t find_slot(astg_marking_t* marking, uint64_t hash) const {
        size_t mask = slots_.size() - 1;
        for (size_t slot = (size_t)(hash ^ (hash >> 32)) & mask;; slot = (slot + 1) & mask) {
            int32_t at = slots_[slot];
            if (at < 0)
                return slot;
            const entry& e = entries_[(size_t)at];
            if (e.hash == hash && astg_ba_cmp(e.marking->counts, marking->counts) == 0)
                return slot;
        }
    }
    void grow() {
        slots_.assign(2 * slots_.size(), -1);
        size_t mask = slots_.size() - 1;
        for (size_t i = 0; i < entries_.size(); i++) {
            size_t slot = (size_t)(entries_[i].hash ^ (entries_[i].hash >> 32)) & mask;
            while (slots_[slot] >= 0)
                slot = (slot + 1) & mask;
            slots_[slot] = (int32_t)i;
        }
    }
    std::vector<entry> entries_; // in the order first entered
    std::vector<int32_t> slots_; // open addressing over entries_, -1 for none
};

// The states of the graph being built by their names, which they own:
// open addressing over a power-of-two table of slots, each a state with
// the hash of its name; a state merged away leaves its slot marked. (The
// graph's name cache is made from its states when a later step asks.)
class state_names {
  public:
    state_names() : slots_(1024) {}
    vertex_t* find(const std::string& name) const {
        const slot& s = slots_[find_slot(name.c_str(), hash_of(name))];
        return s.state && s.state != removed() ? s.state : nullptr;
    }
    void add(vertex_t* state) {
        const char* name = bwd_state_name(state);
        uint64_t hash = hash_of(name);
        slot& s = slots_[find_slot(name, hash)];
        if (!s.state)
            used_++;
        s = {hash, state};
        if (2 * used_ > slots_.size())
            grow();
    }
    void erase(vertex_t* state) {
        const char* name = bwd_state_name(state);
        slot& s = slots_[find_slot(name, hash_of(name))];
        if (s.state == state)
            s.state = removed();
    }

  private:
    struct slot {
        uint64_t hash;
        vertex_t* state; // null: empty
    };
    static vertex_t* removed() { return (vertex_t*)(uintptr_t)1; }
    static uint64_t hash_of(const std::string& name) { return hash_of(name.c_str()); }
    static uint64_t hash_of(const char* name) {
        uint64_t hash = 1469598103934665603ull;
        for (const char* c = name; *c; c++)
            hash = (hash ^ (unsigned char)*c) * 1099511628211ull;
        return hash ^ (hash >> 29);
    }
    // The slot of the name, or the empty slot that ends its probe.
    size_t find_slot(const char* name, uint64_t hash) const {
        size_t mask = slots_.size() - 1;
        for (size_t at = (size_t)hash & mask;; at = (at + 1) & mask) {
            const slot& s = slots_[at];
            if (!s.state)
                return at;
            if (s.state != removed() && s.hash == hash && strcmp(bwd_state_name(s.state), name) == 0)
                return at;
        }
    }
    void grow() {
        std::vector<slot> old(2 * slots_.size());
        old.swap(slots_);
        used_ = 0;
        size_t mask = slots_.size() - 1;
        for (const slot& s : old) {
            if (!s.state || s.state == removed())
                continue;
            size_t at = (size_t)s.hash & mask;
            while (slots_[at].state)
                at = (at + 1) & mask;
            slots_[at] = s;
            used_++;
        }
    }
    std::vector<slot> slots_;
    size_t used_ = 0; // counts removed slots too
};

struct conversion {
    astg_graph_t* astg;
    stg_t* stg;
    std::vector<astg_signal_t*> inputs;
    std::vector<astg_signal_t*> outputs;
    astg_flow_t flow;
    astg_incremental_game* game; // null: the step-by-step token game
    std::vector<enabled_trans> pending; // the enabled transitions of every frame
    std::vector<int> numbers;           // a step's enabled transition numbers
    marking_states marking_state;
    state_names states_by_name;
    state_outputs* self_out;
    std::vector<frame> frames;
    std::string name; // the name of the state being entered
    std::string cube; // the input cube of the move being made
};

/* labels */

// The values of the input signals in `code`, into the work's cube text.
const std::string& input_cube(conversion& work, astg_scode code) {
    std::string& cube = work.cube;
    cube.resize(work.inputs.size());
    for (size_t i = 0; i < work.inputs.size(); i++)
        cube[i] = (code & bwd_astg_state_bit(work.inputs[i])) ? '1' : '0';
    return cube;
}

std::string implied_outputs(conversion& work, astg_scode code, astg_scode excited) {
    std::string outputs(work.outputs.size(), '0');
    for (size_t i = 0; i < work.outputs.size(); i++)
        if ((code ^ excited) & bwd_astg_state_bit(work.outputs[i]))
            outputs[i] = '1';
    return outputs;
}

/* the token game */

// The transitions enabled in the working marking appended to the pending
// ones when the marking is new (the state table keeps it); false for a
// marking met before.
bool new_marking(conversion& work, astg_scode code) {
    if (work.game) {
        work.numbers.clear();
        if (!work.game->step(code, work.numbers))
            return false;
        for (int number : work.numbers)
            work.pending.push_back({work.game->transition(number), number});
        return true;
    }
    array_t* enabled = astg_check_new_state(&work.flow, code);
    if (!enabled)
        return false;
    for (int i = 0; i < array_length(enabled); i++)
        work.pending.push_back({array_item(astg_vertex_t*, enabled, i), -1});
    array_free(enabled);
    return true;
}

// The hash of the working marking's counters.
uint64_t working_hash(conversion& work) {
    return work.game ? work.game->counters_hash() : astg_counters_hash(work.flow.marking->counts);
}

astg_scode fire(conversion& work, enabled_trans t) {
    return work.game ? work.game->move(t.number, true) : astg_fire(work.flow.marking, t.trans);
}

void unfire(conversion& work, enabled_trans t) {
    if (work.game)
        work.game->move(t.number, false);
    else
        astg_unfire(work.flow.marking, t.trans);
}

/* the state of a new marking */

// A new frame for the context's marking with its state, markings and
// self-loop; null (with the state already reached in `reached`) when the
// marking was met before with this code.
bool enter(conversion& work, astg_scode code, astg_marking_t* naming, int pending,
           std::vector<astg_vertex_t*>* dummy_stack, vertex_t** reached) {
    size_t begin = work.pending.size();
    uint64_t hash = working_hash(work);
    if (!new_marking(work, code)) {
        *reached = work.marking_state.find(work.flow.marking, hash);
        return false;
    }

    /* the state named after the naming marking */
    work.name.assign(1, 's');
    work.name += bwd_marking_string(naming ? naming : work.flow.marking);
    vertex_t* state = work.states_by_name.find(work.name);
    bool made = !state;
    if (made) {
        state = stg_create_state(work.stg, work.name.c_str(), nullptr);
        work.states_by_name.add(state);
    }

    /* the marking with its excited signals joins the state */
    astg_scode excited = 0;
    int dummies = 0;
    for (size_t i = begin; i < work.pending.size(); i++) {
        astg_vertex_t* trans = work.pending[i].trans;
        if (trans->signal)
            excited |= bwd_astg_state_bit(trans->signal);
        dummies += is_dummy(trans);
    }
    astg_marking_t* copy = astg_marking_block_copy(work.flow.marking);
    copy->enabled = excited;
    /* (a state just made has no list, and a new marking no entry yet) */
    array_t* markings = made ? nullptr : list_of(global_state_marking, state);
    if (!markings) {
        markings = array_make(astg_marking_t*, 0);
        st_add_direct(global_state_marking, (const char*)state, (char*)markings);
    }
    array_store_last(astg_marking_t*, markings, copy);
    work.marking_state.set(copy, hash, state);

    /* the self-loop: present values in, implied values out */
    const std::string& cube = input_cube(work, code);
    std::string outputs = implied_outputs(work, code, excited);
    edge_t* loop = stg_create_nfa_transition(state, state, cube.c_str(), outputs.c_str());
    work.self_out->set(state, outputs, loop);
    if (astg_debug_flag > 2)
        fprintf(quorout, "%s %s -(self)> %s %s\n", cube.c_str(), bwd_state_name(state),
                bwd_state_name(state), outputs.c_str());

    work.frames.push_back({begin, (long)work.pending.size() - 1, dummies, naming, nullptr, pending,
                           dummy_stack, state, {nullptr, -1}, 0, nullptr});
    return true;
}

/* merging the state a dummy move leaves into the state it reaches */

void move_trans_list(edge_t* from, edge_t* to) {
    char* list;
    char* key = (char*)from;
    if (!st_delete(global_edge_trans, &key, &list))
        return;
    if (to)
        st_insert(global_edge_trans, (const char*)to, list);
    else
        bwd_free_fired_list((array_t*)list);
}

void patch_stack(conversion& work, vertex_t* gone, vertex_t* kept, int depth) {
    for (int level = 0; level < depth; level++) {
        if (work.frames[level].current != gone)
            continue;
        if (astg_debug_flag > 2)
            fprintf(quorout, "stack patch %s -> %s at level %d\n", bwd_state_name(gone),
                    bwd_state_name(kept), level);
        work.frames[level].current = kept;
    }
}

void move_markings(conversion& work, vertex_t* gone, vertex_t* kept) {
    char* key = (char*)gone;
    char* list;
    if (!st_delete(global_state_marking, &key, &list))
        return;
    array_t* markings = (array_t*)list;
    array_t* target = list_of(global_state_marking, kept);
    if (!target) {
        target = array_make(astg_marking_t*, 0);
        st_insert(global_state_marking, (const char*)kept, (char*)target);
    }
    for (int i = 0; i < array_length(markings); i++) {
        astg_marking_t* marking = array_item(astg_marking_t*, markings, i);
        array_store_last(astg_marking_t*, target, marking);
        work.marking_state.set(marking, astg_counters_hash(marking->counts), kept);
    }
    array_free(markings);
}

// The transitions entering `gone` now enter `kept`.
void replace_entering(stg_t* stg, vertex_t* gone, vertex_t* kept) {
    std::vector<edge_t*> entering;
    for (lsHandle_t* item = g_get_in_edges(gone)->first; item; item = item->next)
        entering.push_back((edge_t*)item->data);
    for (edge_t* old : entering) {
        const char* cube = bwd_cube(old);
        const char* outputs = bwd_output(old);
        vertex_t* source = g_e_source(old);
        edge_t* replacement = nullptr;
        if (source == gone) {
            if (duplicate(stg, kept, kept, cube, outputs)) {
                if (astg_debug_flag > 0)
                    fprintf(quorout, "skipping replacement %s (%s -> %s) -> (%s -> %s) %s\n", cube,
                            bwd_state_name(gone), bwd_state_name(gone), bwd_state_name(kept),
                            bwd_state_name(kept), outputs);
            } else {
                replacement = stg_create_transition(kept, kept, cube, outputs);
                if (astg_debug_flag > 2)
                    fprintf(quorout, "replacing %s (%s -> %s) -> (%s -> %s) %s\n", cube,
                            bwd_state_name(gone), bwd_state_name(gone), bwd_state_name(kept),
                            bwd_state_name(kept), outputs);
            }
        } else {
            replacement = stg_create_nfa_transition(source, kept, cube, outputs);
            if (astg_debug_flag > 2)
                fprintf(quorout, "replacing %s %s -> (%s -> %s) %s\n", cube, bwd_state_name(source),
                        bwd_state_name(gone), bwd_state_name(kept), outputs);
        }
        move_trans_list(old, replacement);
    }
}

// The transitions leaving `gone` for other states now leave `kept`.
void replace_leaving(stg_t* stg, vertex_t* gone, vertex_t* kept) {
    std::vector<edge_t*> leaving;
    for (lsHandle_t* item = g_get_out_edges(gone)->first; item; item = item->next)
        if (g_e_dest((edge_t*)item->data) != gone)
            leaving.push_back((edge_t*)item->data);
    for (edge_t* old : leaving) {
        const char* cube = bwd_cube(old);
        const char* outputs = bwd_output(old);
        vertex_t* dest = g_e_dest(old);
        edge_t* replacement = nullptr;
        if (duplicate(stg, kept, dest, cube, outputs)) {
            if (astg_debug_flag > 0)
                fprintf(quorout, "skipping replacement %s (%s -> %s) -> %s %s\n", cube,
                        bwd_state_name(gone), bwd_state_name(dest), bwd_state_name(kept), outputs);
        } else {
            replacement = stg_create_transition(kept, dest, cube, outputs);
            if (astg_debug_flag > 2)
                fprintf(quorout, "replacing %s (%s -> %s) -> %s %s\n", cube, bwd_state_name(gone),
                        bwd_state_name(dest), bwd_state_name(kept), outputs);
        }
        move_trans_list(old, replacement);
    }
}

void merge_state(conversion& work, vertex_t* gone, vertex_t* kept, int depth) {
    patch_stack(work, gone, kept, depth);
    move_markings(work, gone, kept);
    work.self_out->erase(gone);
    replace_entering(work.stg, gone, kept);
    replace_leaving(work.stg, gone, kept);
    work.states_by_name.erase(gone);
    bwd_forget_state(work.stg, gone);
    /* a self-loop is met twice here: the second time its slots are gone */
    g_delete_vertex_static(gone, stg_free_slot_strings, stg_free_slot_strings);
}

/* the exploration */

// Starts the move of the top frame's next enabled transition; true when
// a child frame was pushed, else the state reached is in `reached`.
bool start_move(conversion& work, vertex_t** reached) {
    frame& f = work.frames.back();
    enabled_trans firing = work.pending[(size_t)f.next--];
    astg_vertex_t* trans = firing.trans;
    f.firing = firing;
    f.child_stack = nullptr;

    /* one of several dummy moves: the reached marking is named like this
       one (the context's marking is this frame's own until the move fires);
       any other move names the reached marking after itself */
    astg_marking_t* naming = nullptr;
    int pending = 0;
    std::vector<astg_vertex_t*>* stack = f.dummy_stack;
    if (f.dummies > 1 && is_dummy(trans)) {
        if (!f.naming && !f.own_copy)
            f.own_copy = astg_dup_marking(work.flow.marking);
        naming = f.naming ? f.naming : f.own_copy;
        if ((int)stack->size() <= f.pending)
            stack->resize((size_t)f.pending + 1);
        (*stack)[(size_t)f.pending] = trans;
        pending = f.pending + 1;
    } else if (f.pending != 0) {
        stack = f.child_stack = new std::vector<astg_vertex_t*>();
    }
    f.fired_code = fire(work, firing);
    astg_scode code = f.fired_code;
    return enter(work, code, naming, pending, stack, reached);
}

// Ends the top frame's move that reached `reached`.
void finish_move(conversion& work, vertex_t* reached) {
    int depth = (int)work.frames.size() - 1;
    frame& f = work.frames.back();
    astg_vertex_t* trans = f.firing.trans;

    /* a dummy move makes its source and target one state */
    if (is_dummy(trans) && reached != f.current) {
        merge_state(work, f.current, reached, depth);
        f.current = reached;
    }
    delete f.child_stack;
    f.child_stack = nullptr;

    /* the move, with the transitions fired along it */
    const std::string& cube = input_cube(work, f.fired_code);
    const state_outputs::labels labels = work.self_out->get(reached);
    const char* outputs = labels.outputs;
    /* the labels the graph holds already where it has them */
    const char* cube_label = labels.stored_cube &&
                                     memcmp(labels.stored_cube, cube.c_str(), cube.size() + 1) == 0
                                 ? labels.stored_cube
                                 : cube.c_str();
    edge_t* move = stg_create_nfa_transition(
        f.current, reached, cube_label, labels.stored_outputs ? labels.stored_outputs : outputs);
    /* a move just made has no list yet */
    array_t* fired = bwd_new_fired_list(1 + f.pending);
    st_add_direct(global_edge_trans, (const char*)move, (char*)fired);
    array_store_last(astg_vertex_t*, fired, trans);
    for (int i = 0; i < f.pending; i++)
        array_store_last(astg_vertex_t*, fired, (*f.dummy_stack)[(size_t)i]);
    if (astg_debug_flag > 2) {
        fprintf(quorout, "%s %s - %s", cube.c_str(), bwd_state_name(f.current),
                astg_trans_name(trans));
        for (int i = 0; i < f.pending; i++)
            fprintf(quorout, " %s", astg_trans_name((*f.dummy_stack)[(size_t)i]));
        fprintf(quorout, " > %s %s\n", bwd_state_name(reached), outputs);
    }

    unfire(work, f.firing);
    if (work.flow.stop)
        f.next = (long)f.begin - 1;
}

// Explores every marking reachable from the context's marking; the state
// of the first one.
vertex_t* explore(conversion& work, astg_scode code, astg_marking_t* naming) {
    std::vector<astg_vertex_t*> dummy_stack;
    vertex_t* reached = nullptr;
    if (!enter(work, code, naming, 0, &dummy_stack, &reached))
        return reached;
    while (true) {
        frame& f = work.frames.back();
        if (f.next >= (long)f.begin) {
            if (start_move(work, &reached))
                continue;
            finish_move(work, reached);
            continue;
        }
        /* the frame ends: its state goes back to the move that reached it */
        work.pending.resize(f.begin);
        if (f.own_copy)
            astg_delete_marking(f.own_copy);
        reached = f.current;
        work.frames.pop_back();
        if (work.frames.empty())
            return reached;
        finish_move(work, reached);
    }
}

// Forces a fresh state graph of the signal transition graph.
void reset_state_graph(astg_graph_t* astg) {
    int change_count = astg->change_count;
    astg->change_count = -1;
    astg_sel_clear(astg);
    astg_reset_state_graph(astg);
    astg->change_count = change_count;
}

// At debug level above 1: every move between two states with the
// transitions fired along it.
void print_moves(stg_t* stg) {
    for (lsHandle_t* s = g_get_vertices(stg)->first; s; s = s->next) {
        vertex_t* state = (vertex_t*)s->data;
        for (lsHandle_t* t = g_get_out_edges(state)->first; t; t = t->next) {
            edge_t* move = (edge_t*)t->data;
            if (g_e_dest(move) == state)
                continue;
            fprintf(quorout, "%s", bwd_state_name(state));
            if (array_t* fired = list_of(global_edge_trans, move))
                for (int i = 0; i < array_length(fired); i++)
                    fprintf(quorout, " %s", astg_trans_name(array_item(astg_vertex_t*, fired, i)));
            fprintf(quorout, " %s\n", bwd_state_name(g_e_dest(move)));
        }
    }
}

} // namespace

stg_t* bwd_astg_to_stg(astg_graph_t* astg, astg_scode initial_code, int all_inputs,
                       int pre_minimize) {
    /* 1. the graph with its inputs and outputs */
    conversion work{};
    work.astg = astg;
    for (astg_signal_t* signal = astg->first_signal; signal; signal = signal->next) {
        if (signal->type == ASTG_DUMMY_SIG)
            continue;
        if (all_inputs || signal->type == ASTG_INPUT_SIG)
            work.inputs.push_back(signal);
        if (signal->type == ASTG_OUTPUT_SIG || signal->type == ASTG_INTERNAL_SIG)
            work.outputs.push_back(signal);
    }
    state_outputs self_out(work.outputs.size());
    work.self_out = &self_out;
    work.stg = stg_alloc();
    bwd_set_int_slot(work.stg, STG_NUM_INPUTS, (int)work.inputs.size());
    bwd_set_int_slot(work.stg, STG_NUM_OUTPUTS, (int)work.outputs.size());

    /* 2. the tables; the previous conversion's graph and class members,
       which the end of this one replaces, go first, so that the
       exploration reuses their memory */
    stg_free(global_orig_stg);
    global_orig_stg = nullptr;
    bwd_release_class_members(global_orig_stg_names);
    global_orig_stg_names = nullptr;
    bwd_renew_tables();

    /* 3. the initial marking on a fresh state graph */
    for (astg_vertex_t* v = astg->first_vertex; v; v = v->next)
        if (v->kind == ASTG_TRANS)
            astg_set_useful(v, 0);
    reset_state_graph(astg);
    astg_marking_t* initial = astg_initial_marking(astg);
    initial->code = initial_code;

    /* 4. the exploration */
    work.flow = {0, 0, astg, initial};
    std::unique_ptr<astg_incremental_game> game;
    if (astg_incremental_game::serves(&work.flow))
        game.reset(new astg_incremental_game(&work.flow));
    work.game = game.get();
    vertex_t* start = explore(work, initial_code, nullptr);
    game.reset();
    astg_delete_marking(initial);
    work.marking_state.fill(global_marking_state);

    /* 5. start state and counts */
    stg_set_start(work.stg, start);
    stg_set_current(work.stg, start);
    bwd_set_int_slot(work.stg, STG_NUM_STATES, lsLength(g_get_vertices(work.stg)));
    bwd_set_int_slot(work.stg, STG_NUM_TRANSITIONS, lsLength(g_get_edges(work.stg)));

    /* 6. the moves */
    if (astg_debug_flag > 1)
        print_moves(work.stg);

    /* the classes, and the graph of one state per class */
    return bwd_class_reduction(work.stg, pre_minimize);
}
