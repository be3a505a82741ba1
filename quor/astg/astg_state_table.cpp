// The state table of a graph: the reset that hands out state bits and
// place indices, states keyed by their raw code with the markings that
// share it, and one step of the exploration of reachable markings.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "astg/astg_internal.h"
#include "util/util.h"

// The markings of a state by a hash of their counters, so that a marking
// is found among many of one code without a scan. It is rebuilt whenever
// the state's markings were changed behind its back.
struct astg_marking_index_t {
    // Several markings may share a hash, hence the multimap. The pointers are borrowed; the
    // state's array owns the markings.
    std::unordered_multimap<size_t, astg_marking_t*> by_hash;
    int indexed = 0; // how many of the state's markings are in the index
};

namespace {

// The hash passed to astg_state_has_full_marking must be this same sum, or the lookup misses
// markings that are stored.
size_t marking_hash(astg_marking_t* marking) {
    return (size_t)(astg_code_hash(marking->code) + astg_counters_hash(marking->counts));
}

// Adds only the markings stored since the last call: with 9 indexed and 12 in the array, the last
// 3 are hashed.
void index_markings(astg_state_t* state) {
    if (!state->index)
        state->index = new astg_marking_index_t;
    astg_marking_index_t* index = state->index;
    // More indexed than stored means that markings were removed, so the index starts again from
    // the first one.
    if (index->indexed > array_length(state->markings)) {
        index->by_hash.clear();
        index->indexed = 0;
    }
    for (; index->indexed < array_length(state->markings); index->indexed++) {
        astg_marking_t* marking = array_item(astg_marking_t*, state->markings, index->indexed);
        index->by_hash.emplace(marking_hash(marking), marking);
    }
}

// A state of a few markings is searched by a scan; the hash index is made
// once it holds more.
constexpr int scanned_markings = 8;

// 1 when an equal marking is stored in the state.
int state_has_marking(astg_state_t* state, astg_marking_t* marking) {
    // Up to 8 markings are compared one by one. With a ninth stored, the next lookup builds the
    // index, and from then on it is used whatever the count.
    if (!state->index && array_length(state->markings) <= scanned_markings) {
        for (int i = 0; i < array_length(state->markings); i++)
            if (astg_cmp_marking(array_item(astg_marking_t*, state->markings, i), marking) == 0)
                return 1;
        return 0;
    }
    index_markings(state);
    // An equal hash is only a hint; astg_cmp_marking decides within the range.
    auto range = state->index->by_hash.equal_range(marking_hash(marking));
    for (auto it = range.first; it != range.second; ++it)
        if (astg_cmp_marking(it->second, marking) == 0)
            return 1;
    return 0;
}

// The code itself is stored as the pointer value and must never be dereferenced. This suits the
// table's st_numcmp and st_numhash, which treat keys as numbers.
const char* state_key(astg_scode key) { return (const char*)(uintptr_t)key; }

} // namespace

namespace {

// Scatters the bits of one word, with unsigned arithmetic that wraps. The mixing matters because
// astg_counters_hash adds its results: unmixed, counts 1 and 2 at places 1 and 2 would give the
// same sum as counts 2 and 1.
uint64_t mix64(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

} // namespace

uint64_t astg_code_hash(astg_scode code) { return mix64(code); }

// Index and count fill separate halves of the word, so each pair is distinct before mixing. The
// cast through uint32_t keeps a negative count from spreading its sign into the index half.
uint64_t astg_counter_hash(int index, int count) {
    return mix64(((uint64_t)(uint32_t)index << 32 | (uint32_t)count) ^ 0x5851F42D4C957F2Dull);
}

// Zero counters add nothing, so a sparse array and a full one with the same tokens hash alike.
// Being a sum, the hash does not depend on order, and a changed counter can be followed by
// subtracting its old term and adding the new one.
uint64_t astg_counters_hash(const astg_ba_t* counts) {
    uint64_t hash = 0;
    for (int i = 0; i < counts->n_counts; i++)
        if (counts->counts[i] != 0)
            hash += astg_counter_hash(counts->sparse ? counts->sparse[i] : i, counts->counts[i]);
    return hash;
}

// Does the work of state_has_marking for a marking whose counters are in full form, without
// compacting it first. The caller supplies its hash and its number of nonzero counters, and both
// must match the current counts.
int astg_state_has_full_marking(astg_state_t* state, size_t hash, astg_marking_t* marking,
                                int nonzero) {
    astg_ba_t* full = marking->counts;
    auto equal = [&](astg_marking_t* stored) {
        astg_ba_t* counts = stored->counts;
        if (stored->code != marking->code || counts->n != full->n)
            return false;
        if (!counts->sparse)
            return memcmp(counts->counts, full->counts, sizeof(int) * (size_t)full->n_counts) == 0;
        // The loop below checks only the places that the stored marking lists. If it lists places
        // 2 and 5 while the full one has tokens on 2, 5 and 7, the loop alone would call them
        // equal; comparing 2 with 3 rejects it.
        if (counts->n_counts != nonzero)
            return false;
        for (int i = 0; i < counts->n_counts; i++)
            if (full->counts[counts->sparse[i]] != counts->counts[i])
                return false;
        return true;
    };
    if (!state->index && array_length(state->markings) <= scanned_markings) {
        for (int i = 0; i < array_length(state->markings); i++)
            if (equal(array_item(astg_marking_t*, state->markings, i)))
                return 1;
        return 0;
    }
    index_markings(state);
    auto range = state->index->by_hash.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it)
        if (equal(it->second))
            return 1;
    return 0;
}

astg_marking_t* astg_stored_marking(astg_marking_t* marking) {
    astg_marking_t* copy = ALLOC(astg_marking_t, 1);
    *copy = *marking;
    // The assignment above copied the counts pointer too; here the copy gets the compacted
    // counters instead.
    copy->counts = astg_ba_compact(marking->counts);
    return copy;
}

// Returns 0 and keeps the table when the graph has not changed since the last reset. Returns 1
// when everything was cleared and the states have to be explored again.
int astg_reset_state_graph(astg_graph_t* graph) {
    if (graph->change_count == graph->state_change_count)
        return 0;
    graph->state_change_count = graph->change_count;
    graph->flow_status = 0;
    graph->phase_mask = 0;
    graph->initial_code = 0;
    astg_free_state_table(graph);

    /* state bits: the non-input signals first, then the inputs; a code has
       room for 32, later signals share bit 0 with the dummies */
    graph->n_state_bits = graph->n_noninput_bits = 0;
    graph->too_many_state_bits = 0;
    for (int pass = 0; pass < 2; pass++)
        for (astg_signal_t* s = graph->first_signal; s; s = s->next) {
            if (s->type == ASTG_DUMMY_SIG) {
                s->state_bit = 0;
                continue;
            }
            if ((pass == 0) != (astg_is_noninput(s) != 0))
                continue;
            // For input a, output x and input b in list order, x gets 0x1, a 0x2 and b 0x4. The
            // test also avoids a shift by 32, which is undefined for a 32-bit value.
            s->state_bit = graph->n_state_bits < 32 ? 1u << graph->n_state_bits : 0;
            graph->too_many_state_bits |= graph->n_state_bits >= 32;
            // Goes on counting past 32, so it tells how many bits the graph needs, not how many
            // were handed out.
            graph->n_state_bits++;
            graph->n_noninput_bits += pass == 0;
        }
    if (astg_debug_flag > 1)
        for (astg_signal_t* s = graph->first_signal; s; s = s->next)
            printf("%s: 0x%X\n", s->name, s->state_bit);

    /* useful bits cleared, places numbered */
    int index = 0;
    // A place's index selects its counter in a marking, so markings made under an older numbering
    // do not fit the new one.
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next) {
        astg_set_useful(v, 0);
        if (v->kind == ASTG_PLACE)
            v->index = index++;
    }
    graph->states = st_init_table(st_numcmp, st_numhash);
    return 1;
}

// Exclusive or undoes itself, so the same call turns a raw code into an adjusted one and back.
astg_scode astg_adjusted_code(astg_graph_t* graph, astg_scode code) {
    return code ^ graph->phase_mask;
}

// Takes an adjusted code and looks up the raw one, so entries stay reachable when astg_fire adds
// to the phase mask during exploration. Raw code 5 is asked for as 4 under mask 1 and as 6 under
// mask 3, and both give key 5. The table must exist, so astg_reset_state_graph comes first.
astg_state_t* astg_find_state(astg_graph_t* graph, astg_scode code, int create) {
    astg_scode key = code ^ graph->phase_mask;
    char* state;
    if (st_lookup(graph->states, state_key(key), &state))
        return (astg_state_t*)state;
    if (!create)
        return nullptr;
    astg_state_t* created = astg_new_state(graph);
    st_insert(graph->states, state_key(key), (char*)created);
    return created;
}

// The state is not entered in the table; astg_find_state does that.
astg_state_t* astg_new_state(astg_graph_t* graph) {
    astg_state_t* state = ALLOC(astg_state_t, 1);
    state->markings = array_make(astg_marking_t*, 0);
    state->graph = graph;
    state->index = nullptr;
    return state;
}

// Stores without looking for a duplicate, and the state then owns the marking: astg_delete_state
// deletes it.
void astg_add_marking(astg_state_t* state, astg_marking_t* marking) {
    marking->enabled = 0;
    marking->dummy_enabled = 0;
    for (astg_vertex_t* v = state->graph->first_vertex; v; v = v->next) {
        if (v->kind != ASTG_TRANS || astg_disabled_count(v, marking) != 0 || !v->signal)
            continue;
        // Dummy signals have bit 0 and leave no trace in this mask, hence the separate
        // dummy_enabled flag.
        marking->enabled |= v->signal->state_bit;
        if (v->signal->type == ASTG_DUMMY_SIG)
            marking->dummy_enabled = 1;
    }
    array_store_last(astg_marking_t*, state->markings, marking);
}

void astg_delete_state(astg_state_t* state) {
    for (int i = 0; i < array_length(state->markings); i++)
        astg_delete_marking(array_item(astg_marking_t*, state->markings, i));
    array_free(state->markings);
    delete state->index;
    FREE(state);
}

int free_marking_info(char* key, char* state, char* arg) {
    astg_delete_state((astg_state_t*)state);
    return 2; // delete the entry
}

void astg_free_state_table(astg_graph_t* graph) {
    if (!graph->states)
        return;
    // Frees the states themselves; st_free_table then releases only the table.
    st_foreach(graph->states, free_marking_info, nullptr);
    st_free_table(graph->states);
    graph->states = nullptr;
}

int astg_state_count(astg_graph_t* graph) { return graph->states ? graph->states->num_entries : 0; }

// The markings of a state share one raw code, so the first can speak for all. The state must hold
// at least one.
astg_scode astg_state_code(astg_state_t* state) {
    astg_marking_t* first = array_item(astg_marking_t*, state->markings, 0);
    return astg_adjusted_code(state->graph, first->code);
}

// Markings with the same code may enable different signals, so the result is their union.
astg_scode astg_state_enabled(astg_state_t* state) {
    astg_scode enabled = 0;
    for (int i = 0; i < array_length(state->markings); i++)
        enabled |= array_item(astg_marking_t*, state->markings, i)->enabled;
    return enabled;
}

int astg_state_n_marking(astg_state_t* state) { return array_length(state->markings); }

// Returns null when the flow is stopped or the marking is already known. Otherwise it stores the
// marking and returns the transitions to fire next; an empty array means a new marking where none
// can be fired. The array is made for the caller.
array_t* astg_check_new_state(astg_flow_t* flow, astg_scode code) {
    if (flow->stop)
        return nullptr;
    astg_graph_t* graph = flow->graph;
    // A state created here does not stay empty: it has no markings, so the test below finds no
    // match and the marking is added.
    astg_state_t* state = astg_find_state(graph, astg_adjusted_code(graph, code), 1);
    if (state_has_marking(state, flow->marking))
        return nullptr;

    /* the enabled transitions, and the places that alone block one */
    array_t* enabled = array_make(astg_vertex_t*, 0);
    for (astg_vertex_t* t = graph->first_vertex; t; t = t->next) {
        if (t->kind != ASTG_TRANS)
            continue;
        int disabled = astg_disabled_count(t, flow->marking);
        if (disabled == 0) {
            // With capacity_check, a token already on an output place keeps the transition off the
            // list.
            bool blocked = false;
            if (flow->capacity_check)
                for (astg_edge_t* out = t->out_arcs; out && !blocked; out = out->next_out)
                    blocked = astg_get_marked(flow->marking, out->head);
            if (blocked)
                continue;
            array_store_last(astg_vertex_t*, enabled, t);
            astg_set_useful(t, 1);
        } else if (disabled == 1) {
            // If a false guard is what holds the transition back, its place is marked and no place
            // becomes useful.
            for (astg_edge_t* in = t->in_arcs; in; in = in->next_in)
                if (!astg_get_marked(flow->marking, in->tail))
                    astg_set_useful(in->tail, 1);
        }
    }

    // Firing goes on changing flow->marking, so the state stores a copy.
    astg_marking_t* copy = astg_stored_marking(flow->marking);
    astg_add_marking(state, copy);
    if (astg_debug_flag >= 2)
        astg_print_marking(0, graph, copy);
    return enabled;
}

int astg_get_flow_status(astg_graph_t* graph) { return graph->flow_status; }

void astg_set_flow_status(astg_graph_t* graph, int status) { graph->flow_status = status; }
