// The single cube restriction of a state transition graph: every state is
// split by the labels of the transition that enters it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "astg/astg_internal.h"
#include "astg/bwd_internal.h"
#include "graph/graph_internal.h"
#include "list/list_ahead.h"
#include "quor.h"
#include "stg/stg.h"
#include "stg/stg_internal.h"
#include "util/util.h"
#include "util/util_large_pages.h"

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

// The bins of an open-addressed table for up to `most` entries: a power of
// two, at least 16 and at least twice `most`, so the table stays at most
// half full.
size_t bins_for(size_t most) {
    size_t count = 16;
    while (count < 2 * most)
        count *= 2;
    return count;
}

// Numbers of some records by their addresses: open addressing over a power
// of two of bins, at least twice as many as the records announced.
template <typename R> class number_by_address {
  public:
    explicit number_by_address(size_t most) {
        size_t count = bins_for(most);
        bins_.assign(count, bin{nullptr, -1});
        mask_ = count - 1;
    }
    void add(const R* record, int number) {
        size_t at = first_bin(record);
        while (bins_[at].record)
            at = (at + 1) & mask_;
        bins_[at] = {record, number};
    }
    // Asks early for the first bin of the record.
    void ask(const R* record) const { ask_for(&bins_[first_bin(record)]); }
    // The record's number, -1 for a record never added.
    int of(const R* record) const {
        for (size_t at = first_bin(record); bins_[at].record; at = (at + 1) & mask_)
            if (bins_[at].record == record)
                return bins_[at].number;
        return -1;
    }

  private:
    struct bin {
        const R* record;
        int number;
    };
    size_t first_bin(const R* record) const {
        const uint64_t address = (uintptr_t)record;
        return (size_t)(((address >> 4) * 0x9e3779b97f4a7c15ull) >> 20) & mask_;
    }
    util_large_vector_t<bin> bins_;
    size_t mask_ = 0;
};

uint64_t text_hash(const char* text) {
    uint64_t hash = 14695981039346656037ull;
    for (const char* c = text; *c; c++)
        hash = (hash ^ (unsigned char)*c) * 1099511628211ull;
    return hash ^ (hash >> 31);
}

// One number per distinct text, from 0 in the order first seen. Labels are
// mostly a few strings kept once by their graph, so the text asked for last
// and the texts by address answer most questions without reading the text.
class text_numbers {
  public:
    explicit text_numbers(size_t most) {
        size_t count = bins_for(most);
        bins_.assign(count, bin{0, -1});
        mask_ = count - 1;
    }
    int of(const char* text) {
        if (text == last_text_)
            return last_number_;
        last_text_ = text;
        return last_number_ = by_text(text);
    }
    // Asks early for the first bin of the text.
    void ask(const char* text) const {
        if (text != last_text_)
            ask_for(&bins_[text_hash(text) & mask_]);
    }
    int count() const { return (int)texts_.size(); }
    // The text first seen with the number.
    const char* text(int number) const { return texts_[(size_t)number]; }

  private:
    int by_text(const char* text) {
        const uint64_t hash = text_hash(text);
        for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
            bin& known = bins_[at];
            if (known.number < 0) {
                known = {hash, (int)texts_.size()};
                texts_.push_back(text);
                if (2 * texts_.size() > bins_.size())
                    grow();
                return (int)texts_.size() - 1;
            }
            if (known.hash == hash &&
                (texts_[known.number] == text || strcmp(texts_[known.number], text) == 0))
                return known.number;
        }
    }
    void grow() {
        util_large_vector_t<bin> old;
        old.swap(bins_);
        bins_.assign(2 * old.size(), bin{0, -1});
        mask_ = bins_.size() - 1;
        for (const bin& known : old) {
            if (known.number < 0)
                continue;
            size_t at = known.hash & mask_;
            while (bins_[at].number >= 0)
                at = (at + 1) & mask_;
            bins_[at] = known;
        }
    }
    struct bin {
        uint64_t hash;
        int number;
    };
    util_large_vector_t<bin> bins_;
    size_t mask_ = 0;
    util_large_vector_t<const char*> texts_;
    const char* last_text_ = nullptr;
    int last_number_ = -1;
};

// What the walk reads of an old transition: its destination's number,
// whether it is a self-loop, and the number of its key, the (destination's
// name, input cube, output string) that the new state it enters is made
// for: equal texts, equal keys. Its labels lie apart, read only to build.
struct transition_shape {
    int dest;
    unsigned key : 31;
    unsigned self_loop : 1;
};

// The numbers of a transition's input cube and output string: equal
// texts, equal numbers.
struct transition_labels {
    int cube;
    int output;
};

// An old transition entering a state from another one: its number and
// the number of its key.
struct entering_transition {
    int transition;
    int key;
};

// Where the lists of an old state begin among the transitions and the
// entering transitions; each ends where the next state's begins.
struct state_lists {
    int leaving;
    int entering;
};

// The old graph as numbers, read once in list order: the walk over it then
// follows transitions through a few dense arrays rather than through the
// graph's records, which lie anywhere in a large graph. States are numbered
// in list order, transitions in the order of the states they leave and
// then of their lists, so the transitions leaving state k are the numbers
// from lists[k].leaving up to lists[k + 1].leaving.
struct old_shape {
    util_large_vector_t<state_lists> lists; // one more than the states
    util_large_vector_t<transition_shape> transitions;
    util_large_vector_t<transition_labels> labels;
    // the texts of the labels' numbers
    std::vector<const char*> cube_texts, output_texts;
    // the transitions entering each state from another state, in the order
    // of its list: entering[lists[k].entering] up to lists[k + 1].entering
    util_large_vector_t<entering_transition> entering;
    // the states' names and codes one after the other, each ended by a
    // null character, and where each state's begin (no_code for a state
    // without a code): the build reads them at random, and a few dense
    // arrays hold them in far fewer cache lines than the states' records
    // and the texts' own allocations
    struct state_texts {
        size_t name;
        size_t code;
    };
    static constexpr size_t no_code = SIZE_MAX;
    util_large_vector_t<state_texts> texts_of;
    util_large_vector_t<char> texts;
    int key_count = 0;
    int start = -1;              // the start state's number, or -1
    bool names_distinct = false; // no two states of one name
};

// Whether a transition's output holds a don't care, per output number.
bool has_dont_care(std::vector<signed char>& known, int number, const char* output) {
    if ((size_t)number >= known.size())
        known.resize((size_t)number + 1, -1);
    if (known[number] < 0)
        known[number] = strchr(output, '-') != nullptr;
    return known[number] != 0;
}

// The numbers of the transitions by their graph ids where these lie close
// together (a graph read or built in one go) and are distinct, by address
// otherwise; the transitions given with their ids in number order.
class transition_numbers {
  public:
    transition_numbers(const util_large_vector_t<edge_t*>& transitions, const util_large_vector_t<int>& ids)
        : transitions_(transitions), by_address_(0) {
        if (ids.empty())
            return;
        int low = ids[0], high = low;
        for (int id : ids) {
            low = std::min(low, id);
            high = std::max(high, id);
        }
        const long long span = (long long)high - low + 1;
        by_id_ = span <= 4LL * (long long)ids.size() + 1024;
        if (by_id_) {
            first_id_ = low;
            numbers_.assign((size_t)span, -1);
            for (size_t k = 0; k < ids.size() && by_id_; k++) {
                int& number = numbers_[(size_t)(ids[k] - low)];
                by_id_ = number < 0;
                number = (int)k;
            }
        }
        if (by_id_)
            return;
        by_address_ = number_by_address<edge_t>(transitions.size());
        for (size_t k = 0; k < transitions.size(); k++)
            by_address_.add(transitions[k], (int)k);
    }
    // The number of a transition (with its id) among those given, -1 for
    // another.
    int of(const edge_t* transition, int id) const {
        if (!by_id_)
            return by_address_.of(transition);
        const long long at = (long long)id - first_id_;
        if (at < 0 || at >= (long long)numbers_.size())
            return -1;
        const int number = numbers_[(size_t)at];
        return number >= 0 && transitions_[(size_t)number] == transition ? number : -1;
    }

  private:
    const util_large_vector_t<edge_t*>& transitions_;
    bool by_id_ = false;
    int first_id_ = 0;
    util_large_vector_t<int> numbers_;
    number_by_address<edge_t> by_address_;
};

// The keys of the transitions, numbered from 0 in the order first met:
// open addressing over a power of two of bins, kept at most half full.
class key_table {
  public:
    explicit key_table(size_t most) {
        size_t count = bins_for(most);
        bins_.assign(count, bin{0, 0, 0, -1});
        mask_ = count - 1;
    }
    // The key's number; a new key takes the number given.
    int number(int name, int cube, int output, int fresh) {
        for (size_t at = first_bin(name, cube, output);; at = (at + 1) & mask_) {
            bin& known = bins_[at];
            if (known.number < 0) {
                known = {name, cube, output, fresh};
                if (2 * ++count_ > bins_.size())
                    grow();
                return fresh;
            }
            if (known.name == name && known.cube == cube && known.output == output)
                return known.number;
        }
    }

  private:
    struct bin {
        int name, cube, output, number;
    };
    size_t first_bin(int name, int cube, int output) const {
        uint64_t hash = (uint64_t)(uint32_t)name * 0x9e3779b97f4a7c15ull;
        hash ^= ((uint64_t)(uint32_t)cube << 32 | (uint32_t)output) * 0xc2b2ae3d27d4eb4full;
        return (size_t)(hash ^ (hash >> 29)) & mask_;
    }
    void grow() {
        util_large_vector_t<bin> old;
        old.swap(bins_);
        bins_.assign(2 * old.size(), bin{0, 0, 0, -1});
        mask_ = bins_.size() - 1;
        for (const bin& known : old) {
            if (known.number < 0)
                continue;
            size_t at = first_bin(known.name, known.cube, known.output);
            while (bins_[at].number >= 0)
                at = (at + 1) & mask_;
            bins_[at] = known;
        }
    }
    util_large_vector_t<bin> bins_;
    size_t mask_ = 0;
    size_t count_ = 0;
};

// The keys of the transitions entering one state after another: a state
// has few distinct labels on its entering transitions, so they are looked
// up in a short list of the state's own, and only past its end (or for
// states whose names are not all distinct, so that the states of one name
// share their keys) in the table of all keys.
class entering_keys {
  public:
    explicit entering_keys(bool names_distinct) : names_distinct_(names_distinct), all_(16) {}
    void next_state() { known_count_ = 0; }
    // The number of the key of a transition entering a state of the name
    // class given with the labels' numbers.
    int number(int name, int cube, int output) {
        if (names_distinct_) {
            for (int k = 0; k < known_count_; k++)
                if (known_[k].cube == cube && known_[k].output == output)
                    return known_[k].number;
            if (known_count_ < own_keys) {
                known_[known_count_++] = {cube, output, count_};
                return count_++;
            }
        }
        const int number = all_.number(name, cube, output, count_);
        if (number == count_)
            count_++;
        return number;
    }
    int count() const { return count_; }

  private:
    static constexpr int own_keys = 16;
    struct known_key {
        int cube, output, number;
    };
    bool names_distinct_;
    known_key known_[own_keys];
    int known_count_ = 0;
    key_table all_;
    int count_ = 0;
};

// The transitions entering each old state from another one, in the order of
// the state's list, as numbers (the destinations' numbers known); false
// for a transition entering from outside the graph. Each list's items lie
// in the records of its transitions, anywhere in a large graph, so the
// lists are not walked where they hold what they hold when made: each
// transition was appended to the list of its destination when made, and
// the graph gives ids in the order it makes transitions, so the
// transitions into a state ordered by their ids are its list, if the list
// has that length, and its first, last (and any other) items are their
// own. A list found to hold anything else is walked.
bool read_entering(old_shape& shape, const util_large_vector_t<edge_t*>& transitions,
                   const util_large_vector_t<int>& ids, const util_large_vector_t<lsList_t>& lists) {
    const size_t state_count = lists.size();
    const size_t transition_count = transitions.size();

    /* the transitions into each state, self-loops too, by their ids */
    struct made {
        edge_t* transition;
        int number;
        int id;
    };
    util_large_vector_t<int> first(state_count + 1, 0);
    for (const transition_shape& transition : shape.transitions)
        first[(size_t)transition.dest + 1]++;
    for (size_t k = 0; k < state_count; k++)
        first[k + 1] += first[k];
    util_large_vector_t<made> into(transition_count);
    {
        util_large_vector_t<int> next(first.begin(), first.end() - 1);
        for (size_t k = 0; k < transition_count; k++)
            into[(size_t)next[(size_t)shape.transitions[k].dest]++] = {transitions[k], (int)k,
                                                                       ids[k]};
    }

    shape.entering.reserve(transition_count);
    transition_numbers* numbers = nullptr; // for the lists walked
    bool inside = true;
    for (size_t state = 0; state < state_count && inside; state++) {
        made* group = &into[(size_t)first[state]];
        const int count = first[state + 1] - first[state];
        std::stable_sort(group, group + count,
                         [](const made& a, const made& b) { return a.id < b.id; });

        const lsList_t& list = lists[state];
        auto own = [&](int k) {
            return graph_internal::edge_item(group[k].transition, graph_internal::in_edge_item);
        };
        bool as_made = list.length == count;
        if (as_made && count > 0)
            as_made = list.first == own(0) && list.last == own(count - 1);
        if (as_made && count > 2) {
            const lsHandle_t* item = list.first->next;
            for (int k = 1; k < count - 1 && as_made; k++, item = item->next)
                as_made = item == own(k);
        }

        shape.lists[state].entering = (int)shape.entering.size();
        if (as_made) {
            /* self-loops are the transitions into the state that leave it */
            const int leaving = shape.lists[state].leaving;
            const int end = shape.lists[state + 1].leaving;
            for (int k = 0; k < count; k++)
                if (group[k].number < leaving || group[k].number >= end)
                    shape.entering.push_back({group[k].number, 0});
            continue;
        }
        if (!numbers)
            numbers = new transition_numbers(transitions, ids);
        for (const lsHandle_t* item = list.first; item; item = item->next) {
            edge_t* transition = (edge_t*)item->data;
            if (is_self_loop(transition))
                continue;
            const int number = numbers->of(transition, transition->id);
            inside = number >= 0;
            if (!inside)
                break;
            shape.entering.push_back({number, 0});
        }
    }
    delete numbers;
    shape.lists[state_count].entering = (int)shape.entering.size();
    return inside;
}

// Reads the old graph as numbers and checks that it can be restricted: no
// output don't care, and no state left by two transitions whose different
// cubes overlap (unless both are self-loops), which would make the result
// non-deterministic. An output don't care is reported before any overlap;
// false after the message.
// The records of a large graph lie anywhere and are many times the size of
// the numbers: so one pass reads them, asking early, a few states ahead,
// for the lists of each state, then for their transitions, and keeps their
// addresses and ids; later passes turn those into numbers.
bool read_shape(stg_t* stg, old_shape& shape) {
    lsList_t* states = g_get_vertices(stg);
    const size_t state_count = (size_t)lsLength(states);
    const size_t transition_count = (size_t)lsLength(g_get_edges(stg));

    shape.texts_of.reserve(state_count);
    shape.transitions.reserve(transition_count);
    shape.labels.reserve(transition_count);
    shape.lists.reserve(state_count + 1);
    shape.entering.reserve(transition_count);
    number_by_address<vertex_t> state_number(state_count);
    text_numbers names(state_count), cubes(16), outputs(16);
    util_large_vector_t<int> name_class;
    name_class.reserve(state_count);
    std::vector<signed char> dont_care;
    // per transition: the record, its id and its destination; per state:
    // its list of entering transitions
    util_large_vector_t<edge_t*> transitions;
    util_large_vector_t<int> ids;
    util_large_vector_t<vertex_t*> dests;
    util_large_vector_t<lsList_t> entering_lists;
    transitions.reserve(transition_count);
    ids.reserve(transition_count);
    dests.reserve(transition_count);
    entering_lists.reserve(state_count);

    /* the states with their lists, checked */
    vertex_t* overlapping = nullptr;
    lsAhead_t<vertex_t> lists(states, 8), records(states, 4), texts(states, 2);
    for (lsHandle_t* item = states->first; item; item = item->next) {
        if (vertex_t* ahead = lists.step()) {
            ask_for(ahead->out_edges->first);
            ask_for(ahead->user_data);
            state_number.ask(ahead);
        }
        if (vertex_t* ahead = records.step()) {
            for (lsHandle_t* one = ahead->out_edges->first; one; one = one->next)
                ask_for(((edge_t*)one->data)->user_data);
            names.ask(bwd_state_name(ahead));
        }
        if (vertex_t* ahead = texts.step()) {
            /* labels of their own per transition (as read from a file) lie
               anywhere */
            for (lsHandle_t* one = ahead->out_edges->first; one; one = one->next) {
                ask_for(bwd_cube((edge_t*)one->data));
                ask_for(bwd_output((edge_t*)one->data));
            }
        }
        vertex_t* state = (vertex_t*)item->data;
        state_number.add(state, (int)shape.texts_of.size());
        const char* name = bwd_state_name(state);
        name_class.push_back(names.of(name));
        const char* code = (const char*)g_get_v_slot_static(state, STG_STATE_ENCODING);
        old_shape::state_texts at = {shape.texts.size(), old_shape::no_code};
        shape.texts.insert(shape.texts.end(), name, name + strlen(name) + 1);
        if (code) {
            at.code = shape.texts.size();
            shape.texts.insert(shape.texts.end(), code, code + strlen(code) + 1);
        }
        shape.texts_of.push_back(at);

        shape.lists.push_back({(int)transitions.size(), 0});
        entering_lists.push_back(*state->in_edges);
        for (lsHandle_t* one = state->out_edges->first; one; one = one->next) {
            edge_t* t1 = (edge_t*)one->data;
            const char* output = bwd_output(t1);
            const int output_number = outputs.of(output);
            if (has_dont_care(dont_care, output_number, output)) {
                stream_text out(quorerr);
                out << "invalid output don't care:";
                out.end_line();
                print_transition(out, t1);
                return false;
            }
            const char* cube = bwd_cube(t1);
            vertex_t* dest = g_e_dest(t1);
            const int cube_number = cubes.of(cube);
            shape.transitions.push_back({0, 0, g_e_source(t1) == dest});
            /* the build reads the labels of every transition again: as the
               numbers of their texts, each text kept once, which stays in
               the caches, rather than each transition's own copy */
            shape.labels.push_back({cube_number, output_number});
            transitions.push_back(t1);
            ids.push_back(t1->id);
            dests.push_back(dest);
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
    shape.lists.push_back({(int)transitions.size(), 0});
    if (overlapping) {
        fprintf(quorerr, "overlapping transitions leave state %s\n", bwd_state_name(overlapping));
        return false;
    }
    shape.start = state_number.of((vertex_t*)g_get_g_slot_static(stg, STG_START_STATE));
    for (int k = 0; k < cubes.count(); k++)
        shape.cube_texts.push_back(cubes.text(k));
    for (int k = 0; k < outputs.count(); k++)
        shape.output_texts.push_back(outputs.text(k));

    /* the destinations' numbers */
    const size_t ahead = 8;
    for (size_t k = 0; k < dests.size(); k++) {
        if (k + ahead < dests.size())
            state_number.ask(dests[k + ahead]);
        const int dest = state_number.of(dests[k]);
        if (dest < 0)
            fail("astg/bwd_stg_scr.c", __LINE__, "a transition leads out of its graph");
        shape.transitions[k].dest = dest;
    }

    /* the entering transitions' numbers */
    if (!read_entering(shape, transitions, ids, entering_lists))
        fail("astg/bwd_stg_scr.c", __LINE__, "a transition enters from outside its graph");

    /* the keys of the transitions entering each state */
    shape.names_distinct = names.count() == (int)shape.texts_of.size();
    entering_keys keys(shape.names_distinct);
    for (size_t state = 0; state < shape.texts_of.size(); state++) {
        keys.next_state();
        const int end = shape.lists[state + 1].entering;
        for (int k = shape.lists[state].entering; k < end; k++) {
            if (k + (int)ahead < (int)shape.entering.size())
                ask_for(&shape.labels[(size_t)shape.entering[(size_t)k + ahead].transition]);
            entering_transition& entering = shape.entering[(size_t)k];
            const transition_labels& label = shape.labels[(size_t)entering.transition];
            entering.key = keys.number(name_class[state], label.cube, label.output);
            shape.transitions[(size_t)entering.transition].key = (unsigned)entering.key;
        }
    }
    shape.key_count = keys.count();
    return true;
}

// A step of the restriction, in the order the walk takes them: a new state
// made for the destination of an old transition with its labels
// (`from` < 0, `to` the new state's number), or the copy of an old
// transition from one new state to another.
struct step {
    int from;
    int to;
    int transition;
};

// The walk over the numbered old graph: the steps and the new state made
// for each key once it is known.
struct restriction {
    const old_shape& shape;
    util_large_vector_t<int> key_state; // per key, -1 until made
    util_large_vector_t<step> steps;
    int state_count = 0;
    int new_start = -1; // the first state made for the old start

    explicit restriction(const old_shape& old) : shape(old), key_state((size_t)old.key_count, -1) {
        steps.reserve(2 * old.transitions.size());
    }

    // The new state of an old transition's key.
    int& state_of(int transition) { return key_state[shape.transitions[(size_t)transition].key]; }

    // The new state for the destination of an old transition (with the
    // number of its key) entered with its labels; `made` tells whether it
    // was made now.
    int state_for(int transition, int key, bool* made) {
        int& known = key_state[(size_t)key];
        *made = false;
        if (known >= 0)
            return known;
        *made = true;
        known = state_count++;
        steps.push_back({-1, known, transition});
        if (shape.transitions[(size_t)transition].dest == shape.start && new_start < 0)
            new_start = known;
        return known;
    }

    // The copy of an old transition from `from` to `to`.
    void connect(int from, int to, int transition) { steps.push_back({from, to, transition}); }
};

// One level of the walk: the old state, its next entering transition, the
// new state of the entering transition being followed (-1 for none) and the
// leaving transition being copied (whose destination is walked one level
// deeper while there is such a level).
struct walk_frame {
    int old;
    int entering;
    int state;
    int leaving;
};

// From every entering transition of a state, the new state it makes and its
// copies of the leaving transitions; a destination met for the first time
// is walked before the transition to it is made.
void restrict_from(restriction& work, int start) {
    const old_shape& shape = work.shape;
    /* a level per state made at most: room for all of them up front, so that
       a deep walk never copies its levels into fresh memory */
    util_large_vector_t<walk_frame> frames;
    frames.reserve((size_t)shape.key_count + 1);
    /* a state's lists and the new states of their keys lie anywhere: asked
       for all at once when the walk comes to the state, rather than one
       after the other as it reads them */
    auto ask_state = [&](int old) {
        const state_lists& here = shape.lists[(size_t)old];
        const state_lists& next = shape.lists[(size_t)old + 1];
        const int most = 16;
        for (int k = here.entering; k < next.entering && k < here.entering + most; k++)
            ask_for(&work.key_state[(size_t)shape.entering[(size_t)k].key]);
        for (int k = here.leaving; k < next.leaving && k < here.leaving + most; k++)
            ask_for(&work.key_state[shape.transitions[(size_t)k].key]);
    };
    ask_state(start);
    frames.push_back({start, shape.lists[(size_t)start].entering, -1, 0});
    bool returned = false; // a deeper level has just ended
    while (!frames.empty()) {
        walk_frame& f = frames.back();

        /* the transition whose destination was just walked, to the state
           made for it */
        if (returned) {
            work.connect(f.state, work.state_of(f.leaving), f.leaving);
            f.leaving++;
            returned = false;
        }

        /* the next transition entering from another state */
        if (f.state < 0) {
            if (f.entering == shape.lists[(size_t)f.old + 1].entering) {
                frames.pop_back();
                returned = true;
                continue;
            }
            bool made;
            const entering_transition& entering = shape.entering[(size_t)f.entering];
            f.state = work.state_for(entering.transition, entering.key, &made);
            f.entering++;
            f.leaving = shape.lists[(size_t)f.old].leaving;
        }

        /* its copies of the leaving transitions */
        int descend = -1;
        for (const int end = shape.lists[(size_t)f.old + 1].leaving; f.leaving < end; f.leaving++) {
            const transition_shape& old = shape.transitions[(size_t)f.leaving];
            if (old.self_loop) {
                work.connect(f.state, f.state, f.leaving);
                continue;
            }
            bool made;
            const int next = work.state_for(f.leaving, (int)old.key, &made);
            if (made) {
                descend = old.dest;
                break;
            }
            work.connect(f.state, next, f.leaving);
        }
        if (descend >= 0) {
            ask_state(descend);
            frames.push_back({descend, shape.lists[(size_t)descend].entering, -1, 0});
        } else {
            f.state = -1;
        }
    }
}

// The cubes of the transitions leaving each new state, where they are
// known without reading the new graph: with distinct state names, every
// transition copied from a new state is one of those leaving the old state
// it was made for, so the cubes are those of the positions copied from that
// state's list (of at most 64 transitions).
class copied_cubes {
  public:
    copied_cubes(const old_shape& shape, size_t states)
        : shape_(shape), states_(states, state{0, -1, 0}) {}
    void made(int made, int old) {
        states_[(size_t)made] = {shape_.lists[(size_t)old].leaving,
                                 shape_.lists[(size_t)old + 1].leaving, 0};
    }
    // Asks early for what a copy from the state reads.
    void ask(int made) const { ask_for(&states_[(size_t)made]); }
    // Notes the copy of an old transition from the state: 1 when a
    // transition with its cube leaves the state already, 0 when none does,
    // -1 when it is not known.
    int copy(int made, int transition) {
        state& at = states_[(size_t)made];
        if (!shape_.names_distinct || at.end < 0)
            return -1;
        if (at.end - at.first > 64 || transition < at.first || transition >= at.end)
            return -1;
        const int cube = shape_.labels[(size_t)transition].cube;
        int known = 0;
        for (uint64_t bits = at.copied; bits && !known; bits &= bits - 1)
            known = shape_.labels[(size_t)(at.first + __builtin_ctzll(bits))].cube == cube;
        at.copied |= 1ull << (transition - at.first);
        return known;
    }

  private:
    // per new state, the positions of the list of the old state it was
    // made for (an end of -1 before it is made), and those copied
    struct state {
        int first, end;
        uint64_t copied;
    };
    const old_shape& shape_;
    util_large_vector_t<state> states_;
};

// The new graph made from the steps of the walk, in their order: the new
// states in the order of their numbers with the names the new graph keeps,
// and per new state the input cube of the transitions from other states
// entering it, which is the cube of the label the state is made for, and
// whether any such transition was made.
struct built_graph {
    util_large_vector_t<vertex_t*> states;
    util_large_vector_t<const char*> names;
    util_large_vector_t<const char*> cubes;
    util_large_vector_t<unsigned char> entered;
    // the transitions made between two different new states, in the order
    // made, with their labels and the name of the state entered (read from
    // its record while the transition is linked into its list)
    struct transition {
        int from;
        const char* cube;
        const char* output;
        const char* to_name;
    };
    util_large_vector_t<transition> transitions;
};

// The steps reach states anywhere in a large graph, so the build asks for
// what a step reads a few steps ahead, each stage reading what the stage
// before asked for: the old transition and the place of the new state's
// record, then where the old state's texts and list lie and the new
// state's record, then the old state's name and code and the end of the
// new state's list of entering transitions.
void build(stg_t* result, const old_shape& shape, const restriction& work, built_graph& built) {
    built.states.reserve((size_t)work.state_count);
    built.names.reserve((size_t)work.state_count);
    built.cubes.reserve((size_t)work.state_count);
    built.entered.assign((size_t)work.state_count, 0);
    built.transitions.reserve(shape.transitions.size());
    std::string name; // the name being made, kept to reuse its storage
    copied_cubes copies(shape, (size_t)work.state_count);
    const util_large_vector_t<step>& steps = work.steps;
    const size_t count = steps.size();
    vertex_t* const* made = built.states.data();
    auto made_yet = [&](int state) { return (size_t)state < built.states.size(); };
    for (size_t k = 0; k < count; k++) {
        if (k + 24 < count) {
            const step& ahead = steps[k + 24];
            ask_for(&shape.transitions[(size_t)ahead.transition]);
            ask_for(&shape.labels[(size_t)ahead.transition]);
            if (ahead.from >= 0) {
                ask_for(&made[ahead.to]);
                ask_for(&made[ahead.from]);
            }
        }
        if (k + 16 < count) {
            const step& ahead = steps[k + 16];
            if (ahead.from < 0) {
                const int dest = shape.transitions[(size_t)ahead.transition].dest;
                ask_for(&shape.texts_of[(size_t)dest]);
                ask_for(&shape.lists[(size_t)dest]);
            } else {
                if (made_yet(ahead.to)) {
                    ask_for(made[ahead.to]);
                    ask_for((char*)made[ahead.to] + 64);
                }
                /* the state left: its list of leaving transitions is read
                   and added to */
                if (made_yet(ahead.from)) {
                    ask_for(made[ahead.from]);
                    ask_for((char*)made[ahead.from] + 64);
                }
                copies.ask(ahead.from);
            }
        }
        if (k + 8 < count) {
            const step& ahead = steps[k + 8];
            if (ahead.from < 0) {
                const old_shape::state_texts& texts =
                    shape.texts_of[(size_t)shape.transitions[(size_t)ahead.transition].dest];
                ask_for(&shape.texts[texts.name]);
                if (texts.code != old_shape::no_code)
                    ask_for(&shape.texts[texts.code]);
            } else {
                if (made_yet(ahead.to))
                    ask_for(made[ahead.to]->in_edges->last);
                if (made_yet(ahead.from))
                    ask_for(made[ahead.from]->out_edges->last);
            }
        }
        const step& next = steps[k];
        const transition_labels& labels = shape.labels[(size_t)next.transition];
        const char* cube = shape.cube_texts[(size_t)labels.cube];
        const char* output = shape.output_texts[(size_t)labels.output];
        if (next.from < 0) {
            const int dest = shape.transitions[(size_t)next.transition].dest;
            const old_shape::state_texts& texts = shape.texts_of[(size_t)dest];
            name.assign(&shape.texts[texts.name])
                .append(1, '_')
                .append(cube)
                .append(1, '_')
                .append(output);
            copies.made((int)built.states.size(), dest);
            vertex_t* state = stg_internal::create_state_in_store(
                result, name.c_str(),
                texts.code == old_shape::no_code ? nullptr : &shape.texts[texts.code]);
            built.states.push_back(state);
            built.names.push_back(bwd_state_name(state));
            built.cubes.push_back(cube);
            continue;
        }
        vertex_t* from = made[next.from];
        vertex_t* to = made[next.to];
        /* a copy whose cube already leaves the state is not made again:
           known here without reading the new graph where possible; only a
           self-loop's copy may change the transition already there */
        const int known = copies.copy(next.from, next.transition);
        if (known == 1 && from != to)
            continue;
        if (known != 0 && duplicate(result, from, to, cube, output))
            continue;
        stg_create_transition(from, to, cube, output);
        if (from != to) {
            built.entered[(size_t)next.to] = 1;
            built.transitions.push_back({next.from, cube, output, built.names[(size_t)next.to]});
        }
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
// They are found in what the build kept of the new graph (names, and the
// transitions between different states with their labels) rather than in
// its records, whose destinations lie anywhere in a large graph.
void warn_restricted(const built_graph& built) {
    /* the transitions between different states by the state they leave, in
       the order made, which is the order of the lists of the new graph: a
       state's transitions were made at different times of the build, so
       they are copied once into the order of the states, which the
       warnings then read straight through */
    const size_t state_count = built.states.size();
    util_large_vector_t<int> first(state_count + 1, 0);
    for (const built_graph::transition& made : built.transitions)
        first[(size_t)made.from + 1]++;
    for (size_t k = 0; k < state_count; k++)
        first[k + 1] += first[k];
    struct leaving_transition {
        const char* cube;
        const char* output;
        const char* to_name;
    };
    util_large_vector_t<leaving_transition> leaving(built.transitions.size());
    {
        util_large_vector_t<int> next(first.begin(), first.end() - 1);
        for (const built_graph::transition& made : built.transitions)
            leaving[(size_t)next[(size_t)made.from]++] = {made.cube, made.output, made.to_name};
    }

    auto print = [&](stream_text& out, const char* from, const leaving_transition& made) {
        out << made.cube << " " << from << " " << made.to_name << " " << made.output;
        out.end_line();
    };
    /* the states entered lie anywhere: their names asked for a few
       transitions ahead */
    const size_t ahead = 16;
    stream_text out(quorerr);
    for (size_t state = 0; state < state_count; state++) {
        const char* name = built.names[state];
        if (!built.entered[state]) {
            out << "state " << name << " has only self loops ?";
            out.end_line();
            continue;
        }
        const char* old = built.cubes[state];
        const int begin = first[state], end = first[state + 1];
        for (int k = begin; k < end && (size_t)k + ahead < leaving.size(); k++)
            ask_for(leaving[(size_t)k + ahead].to_name);
        for (int one = begin; one < end; one++) {
            const leaving_transition& t1 = leaving[(size_t)one];
            for (int two = begin; two < end; two++) {
                const leaving_transition& t2 = leaving[(size_t)two];
                if (two == one || distinguished(old, t1.cube, t2.cube))
                    continue;
                out << "warning: changing input signals of transition";
                out.end_line();
                print(out, name, t1);
                out << "are a subset of transition";
                out.end_line();
                print(out, name, t2);
                out << "(old input signal values " << old << ")";
                out.end_line();
            }
        }
    }
}

} // namespace

stg_t* bwd_stg_scr(stg_t* stg) {
    /* the old graph as numbers; graphs that cannot be restricted */
    old_shape shape;
    if (!read_shape(stg, shape))
        return nullptr;

    /* the walk from the start state, then the new graph */
    restriction work(shape);
    if (shape.start >= 0)
        restrict_from(work, shape.start);
    stg_t* result = stg_alloc();
    bwd_set_int_slot(result, STG_NUM_INPUTS, bwd_int_slot(stg, STG_NUM_INPUTS));
    bwd_set_int_slot(result, STG_NUM_OUTPUTS, bwd_int_slot(stg, STG_NUM_OUTPUTS));
    built_graph built;
    build(result, shape, work, built);

    /* warnings, then the start: the first state made for the old start */
    warn_restricted(built);
    if (work.new_start >= 0) {
        vertex_t* start = built.states[(size_t)work.new_start];
        stg_set_start(result, start);
        stg_set_current(result, start);
    }
    bwd_set_int_slot(result, STG_NUM_STATES, lsLength(g_get_vertices(result)));
    bwd_set_int_slot(result, STG_NUM_TRANSITIONS, lsLength(g_get_edges(result)));
    return result;
}
