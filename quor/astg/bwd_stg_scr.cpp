// The single cube restriction of a state transition graph: every state is
// split by the labels of the transition that enters it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "astg/astg_internal.h"
#include "astg/bwd_internal.h"
#include "list/list_ahead.h"
#include "quor.h"
#include "stg/stg.h"

namespace {

bool is_self_loop(edge_t* transition) { return g_e_source(transition) == g_e_dest(transition); }

// Asks early for the memory at the address.
inline void ask_for(const void* at) { __builtin_prefetch(at); }

// Text bound for a stream, written in large pieces: the warnings on a big
// graph run to hundreds of thousands of lines, and the error stream writes
// every call straight through.
struct stream_text {
    FILE* file;
    std::string text;

    explicit stream_text(FILE* to) : file(to) {}
    ~stream_text() { flush(); }
    void flush() {
        fwrite(text.data(), 1, text.size(), file);
        text.clear();
    }
    stream_text& operator<<(const char* piece) {
        text += piece;
        return *this;
    }
    // The end of a line, and a write once enough text has gathered.
    void end_line() {
        text += '\n';
        if (text.size() >= 1 << 16)
            flush();
    }
};

// A transition as "cube source destination output".
void print_transition(stream_text& out, edge_t* transition) {
    out << bwd_cube(transition) << " " << bwd_state_name(g_e_source(transition)) << " "
        << bwd_state_name(g_e_dest(transition)) << " " << bwd_output(transition);
    out.end_line();
}

// Two cubes meet when no position holds 0 in one and 1 in the other.
bool cubes_meet(const char* a, const char* b) {
    for (; *a && *b; a++, b++)
        if ((*a == '0' && *b == '1') || (*a == '1' && *b == '0'))
            return false;
    return true;
}

// The span of the transitions' graph ids and their number, gathered by the
// check, which reads every transition anyway.
struct id_span {
    int low = 0, high = -1;
    long count = 0;
};

// The graph can be restricted: no output don't care, and no state left by
// two transitions whose different cubes overlap (unless both are
// self-loops), which would make the result non-deterministic.
// One pass over the states finds both; an output don't care is reported
// before any overlap.
bool check_restrictable(stg_t* stg, id_span* ids) {
    vertex_t* overlapping = nullptr;
    for (lsHandle_t* item = g_get_vertices(stg)->first; item; item = item->next) {
        vertex_t* state = (vertex_t*)item->data;
        for (lsHandle_t* one = g_get_out_edges(state)->first; one; one = one->next) {
            edge_t* t1 = (edge_t*)one->data;
            if (strchr(bwd_output(t1), '-')) {
                stream_text out(quorerr);
                out << "invalid output don't care:";
                out.end_line();
                print_transition(out, t1);
                return false;
            }
            if (ids->count++ == 0)
                ids->low = ids->high = t1->id;
            ids->low = std::min(ids->low, t1->id);
            ids->high = std::max(ids->high, t1->id);
            for (lsHandle_t* two = one->next; two && !overlapping; two = two->next) {
                edge_t* t2 = (edge_t*)two->data;
                if ((is_self_loop(t1) && is_self_loop(t2)) ||
                    strcmp(bwd_cube(t1), bwd_cube(t2)) == 0 ||
                    !cubes_meet(bwd_cube(t1), bwd_cube(t2)))
                    continue;
                overlapping = state;
            }
        }
    }
    if (overlapping)
        fprintf(quorerr, "overlapping transitions leave state %s\n", bwd_state_name(overlapping));
    return !overlapping;
}

// The labels a new state is made for: the old state's name and the input
// cube and output string of the transition entering it. The strings belong
// to the old graph, which stays unchanged while the restriction runs.
struct record_key {
    const char* name;
    const char* cube;
    const char* output;
};

size_t key_hash(const record_key& key) {
    size_t hash = 14695981039346656037ull;
    for (const char* text : {key.name, key.cube, key.output}) {
        for (const char* c = text; *c; c++)
            hash = (hash ^ (unsigned char)*c) * 1099511628211ull;
        hash = (hash ^ 0xff) * 1099511628211ull;
    }
    return hash ^ (hash >> 31);
}

// Equal texts are often one string (one state's name, labels kept once by
// their graph), which spares reading them.
bool same_text(const char* a, const char* b) { return a == b || strcmp(a, b) == 0; }

bool same_key(const record_key& a, const record_key& b) {
    return same_text(a.name, b.name) && same_text(a.cube, b.cube) &&
           same_text(a.output, b.output);
}

// One new state per key: the records in the order they were made, found
// through open addressing over their positions (sized once for the most
// records the walk can make, one per old transition).
struct record_table {
    struct record {
        size_t hash;
        record_key key;
        vertex_t* state;
    };
    std::vector<record> records;
    std::vector<unsigned> bins; // position + 1, 0 for an empty bin
    size_t mask = 0;

    explicit record_table(size_t most) {
        size_t count = 16;
        while (count < 2 * most)
            count *= 2;
        bins.assign(count, 0);
        mask = count - 1;
        records.reserve(most);
    }
    // The position of the key's record, made (with a null state) when new.
    size_t find_or_add(const record_key& key, bool* added) {
        const size_t hash = key_hash(key);
        size_t bin = hash & mask;
        for (; bins[bin]; bin = (bin + 1) & mask) {
            record& known = records[bins[bin] - 1];
            if (known.hash == hash && same_key(known.key, key)) {
                *added = false;
                return bins[bin] - 1;
            }
        }
        records.push_back({hash, key, nullptr});
        bins[bin] = (unsigned)records.size();
        *added = true;
        return records.size() - 1;
    }
};

// The new state each old transition enters, once known, so that the
// search by names runs once per old transition. Transitions are indexed by
// their graph ids where these lie close together (a graph read or built in
// one go), by address otherwise.
struct entered_states {
    bool by_number = false;
    int first_id = 0;
    std::vector<vertex_t*> by_id;
    std::unordered_map<edge_t*, vertex_t*> by_address;

    explicit entered_states(const id_span& ids) {
        if (!ids.count)
            return;
        long long span = (long long)ids.high - ids.low + 1;
        by_number = span <= 4LL * ids.count + 1024;
        if (by_number) {
            first_id = ids.low;
            by_id.assign((size_t)span, nullptr);
        } else {
            by_address.reserve((size_t)ids.count);
        }
    }
    vertex_t*& of(edge_t* transition) {
        return by_number ? by_id[(size_t)(transition->id - first_id)] : by_address[transition];
    }
};

// The restriction under way: the new graph and one new state per (old
// state name, input cube, output string).
struct restriction {
    stg_t* result;
    vertex_t* old_start;
    vertex_t* new_start = nullptr; // the first state made for the old start
    record_table records;
    entered_states entered;
    std::string name; // the name being made, kept to reuse its storage
    // per new state, by graph id from the first one's: once a transition
    // from another state enters it, the new graph's label of the cube that
    // all such carry (the cube of its record)
    int first_state_id = 0;
    std::vector<const char*> entering_cubes;

    restriction(stg_t* old, const id_span& ids, stg_t* made)
        : result(made), old_start((vertex_t*)g_get_g_slot_static(old, STG_START_STATE)),
          records((size_t)ids.count), entered(ids) {}

    // The new state for the destination of an old transition entered with
    // its labels; `made` tells whether it was made now.
    vertex_t* state_for(edge_t* entering, bool* made) {
        vertex_t*& known = entered.of(entering);
        *made = false;
        if (known)
            return known;
        vertex_t* old = g_e_dest(entering);
        record_key key{bwd_state_name(old), bwd_cube(entering), bwd_output(entering)};
        bool added;
        const size_t record = records.find_or_add(key, &added);
        if (!added)
            return known = records.records[record].state;
        *made = true;
        name.assign(key.name).append(1, '_').append(key.cube).append(1, '_').append(key.output);
        known = stg_create_state(result, name.c_str(),
                                 (const char*)g_get_v_slot_static(old, STG_STATE_ENCODING));
        if (record == 0)
            first_state_id = known->id;
        if (old == old_start && !new_start)
            new_start = known;
        return records.records[record].state = known;
    }

    // The copy of an old transition from `from` to `to`, unless it is there.
    void connect(vertex_t* from, vertex_t* to, edge_t* old) {
        if (duplicate(result, from, to, bwd_cube(old), bwd_output(old)))
            return;
        edge_t* made = stg_create_transition(from, to, bwd_cube(old), bwd_output(old));
        if (from == to)
            return;
        const size_t at = (size_t)(to->id - first_state_id);
        if (at >= entering_cubes.size())
            entering_cubes.resize(std::max(2 * entering_cubes.size(), at + 1024), nullptr);
        entering_cubes[at] = bwd_cube(made);
    }

    // The input cube of the transitions from other states entering the new
    // state, null when there is none: the label the new graph keeps, which
    // lies with the graph's few labels rather than with the old transition.
    const char* entering_cube(vertex_t* state) const {
        const size_t at = (size_t)(state->id - first_state_id);
        return at < entering_cubes.size() ? entering_cubes[at] : nullptr;
    }
};

// One level of the walk: the old state, its next entering transition, the
// new state of the entering transition being followed and the leaving
// transition being copied (whose destination is walked one level deeper
// while there is such a level).
struct walk_frame {
    vertex_t* old;
    lsHandle_t* entering;
    vertex_t* state;
    lsHandle_t* leaving;
};

// From every entering transition of a state, the new state it makes and its
// copies of the leaving transitions; a destination met for the first time
// is walked before the transition to it is made.
void restrict_from(restriction& work, vertex_t* start) {
    /* a level per state made at most: room for all of them up front, so that
       a deep walk never copies its levels into fresh memory */
    std::vector<walk_frame> frames;
    frames.reserve(work.records.records.capacity() + 1);
    frames.push_back({start, g_get_in_edges(start)->first, nullptr, nullptr});
    bool returned = false; // a deeper level has just ended
    while (!frames.empty()) {
        walk_frame& f = frames.back();

        /* the transition whose destination was just walked, to the state
           made for it */
        if (returned) {
            edge_t* old = (edge_t*)f.leaving->data;
            work.connect(f.state, work.entered.of(old), old);
            f.leaving = f.leaving->next;
            returned = false;
        }

        /* the next transition entering from another state */
        if (!f.state) {
            while (f.entering && is_self_loop((edge_t*)f.entering->data))
                f.entering = f.entering->next;
            if (!f.entering) {
                frames.pop_back();
                returned = true;
                continue;
            }
            bool made;
            f.state = work.state_for((edge_t*)f.entering->data, &made);
            f.entering = f.entering->next;
            f.leaving = g_get_out_edges(f.old)->first;
        }

        /* its copies of the leaving transitions */
        vertex_t* descend = nullptr;
        for (; f.leaving; f.leaving = f.leaving->next) {
            edge_t* old = (edge_t*)f.leaving->data;
            if (is_self_loop(old)) {
                work.connect(f.state, f.state, old);
                continue;
            }
            bool made;
            vertex_t* next = work.state_for(old, &made);
            if (made) {
                descend = g_e_dest(old);
                break;
            }
            work.connect(f.state, next, old);
        }
        if (descend)
            frames.push_back({descend, g_get_in_edges(descend)->first, nullptr, nullptr});
        else
            f.state = nullptr;
    }
}

// Whether some position has the old input value in t2 and another value in
// t1, so that the old input tells the two apart.
bool distinguished(const char* old, const char* t1, const char* t2) {
    for (size_t k = 0; old[k] && t1[k] && t2[k]; k++)
        if (old[k] != '-' && t1[k] != '-' && t2[k] != '-' && t1[k] != old[k] && t2[k] == old[k])
            return true;
    return false;
}

// The warnings on the new graph, its states taken in the order they were
// made with the cube they are entered with: states entered only by self-loops,
// and leaving transitions that the old input values do not tell apart.
// The states of a large graph lie in the order they were made, but the
// states their transitions lead to lie anywhere: so the walk asks early, a
// few states ahead, for the first item of the list of transitions leaving a
// state, the transitions, then for their destinations, their slots and
// their names, each step reading what the step before asked for.
void warn_restricted(const restriction& work) {
    lsList_t* states = g_get_vertices(work.result);
    lsAhead_t<vertex_t> items(states, 14), transitions(states, 10), destinations(states, 7),
        slots(states, 4), names(states, 2);
    auto each_destination = [](vertex_t* state, auto ask) {
        for (lsHandle_t* leaving = g_get_out_edges(state)->first; leaving; leaving = leaving->next)
            ask(g_e_dest((edge_t*)leaving->data));
    };
    stream_text out(quorerr);
    for (lsHandle_t* item = states->first; item; item = item->next) {
        if (vertex_t* ahead = items.step())
            ask_for(g_get_out_edges(ahead)->first);
        if (vertex_t* ahead = transitions.step())
            for (lsHandle_t* leaving = g_get_out_edges(ahead)->first; leaving;
                 leaving = leaving->next)
                ask_for(leaving->data);
        if (vertex_t* ahead = destinations.step())
            each_destination(ahead, [](vertex_t* to) { ask_for(to); });
        if (vertex_t* ahead = slots.step())
            each_destination(ahead, [](vertex_t* to) { ask_for(to->user_data); });
        if (vertex_t* ahead = names.step())
            each_destination(ahead, [](vertex_t* to) { ask_for(bwd_state_name(to)); });
        vertex_t* state = (vertex_t*)item->data;
        const char* old = work.entering_cube(state);
        if (!old) {
            out << "state " << bwd_state_name(state) << " has only self loops ?";
            out.end_line();
            continue;
        }
        for (lsHandle_t* one = g_get_out_edges(state)->first; one; one = one->next) {
            edge_t* t1 = (edge_t*)one->data;
            if (is_self_loop(t1))
                continue;
            for (lsHandle_t* two = g_get_out_edges(state)->first; two; two = two->next) {
                edge_t* t2 = (edge_t*)two->data;
                if (t2 == t1 || is_self_loop(t2) || distinguished(old, bwd_cube(t1), bwd_cube(t2)))
                    continue;
                out << "warning: changing input signals of transition";
                out.end_line();
                print_transition(out, t1);
                out << "are a subset of transition";
                out.end_line();
                print_transition(out, t2);
                out << "(old input signal values " << old << ")";
                out.end_line();
            }
        }
    }
}

} // namespace

stg_t* bwd_stg_scr(stg_t* stg) {
    /* graphs that cannot be restricted */
    id_span ids;
    if (!check_restrictable(stg, &ids))
        return nullptr;

    /* the new graph, walked from the start state */
    restriction work(stg, ids, stg_alloc());
    bwd_set_int_slot(work.result, STG_NUM_INPUTS, bwd_int_slot(stg, STG_NUM_INPUTS));
    bwd_set_int_slot(work.result, STG_NUM_OUTPUTS, bwd_int_slot(stg, STG_NUM_OUTPUTS));
    if (work.old_start)
        restrict_from(work, work.old_start);

    /* warnings, then the start: the first state made for the old start */
    warn_restricted(work);
    if (work.new_start) {
        stg_set_start(work.result, work.new_start);
        stg_set_current(work.result, work.new_start);
    }
    bwd_set_int_slot(work.result, STG_NUM_STATES, lsLength(g_get_vertices(work.result)));
    bwd_set_int_slot(work.result, STG_NUM_TRANSITIONS, lsLength(g_get_edges(work.result)));
    return work.result;
}
