// Markings: token counters with the raw code of the signal levels, made
// from the places' tokens, copied, compared, set as the graph's own, read
// and changed per place, and printed.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "astg/astg_internal.h"
#include "util/util.h"

// Keeps token counts in a counter block addressed by each place's index, so a marking only makes
// sense with the graph whose indices it was built on. A marking has one of two layouts: marking
// and counters allocated apart, or both back to back in a single block, and deletion tells them
// apart by address. Counts start from the places' tokens, are changed in the marking alone, and
// reach the places again only through astg_set_marking. The direct paths for adding and removing a
// token apply to full counters; sparse ones go through the astg_ba functions.
astg_marking_t* astg_initial_marking(astg_graph_t* graph) {
    int n_places = 0;
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        n_places += v->kind == ASTG_PLACE;
    astg_marking_t* marking = ALLOC(astg_marking_t, 1);
    memset(marking, 0, sizeof(*marking));
    marking->counts = astg_ba_new(n_places);
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        if (v->kind == ASTG_PLACE && v->tokens != 0)
            astg_ba_inc(marking->counts, v->index, v->tokens);
    return marking;
}

astg_marking_t* astg_dup_marking(astg_marking_t* marking) {
    astg_marking_t* copy = ALLOC(astg_marking_t, 1);
    *copy = *marking;
    // The struct assignment also copied the counts pointer; without its own duplicate the copy
    // would share counters with the source and both would release them.
    copy->counts = astg_ba_dup(marking->counts);
    return copy;
}

// Lays out marking, counter header and `words` ints in one allocation. Only the two inner pointers
// are set; the caller must fill in everything else.
astg_marking_t* astg_marking_block(int words) {
    size_t bytes = sizeof(astg_marking_t) + sizeof(astg_ba_t) + sizeof(int) * (size_t)words;
    astg_marking_t* marking = (astg_marking_t*)ALLOC(char, bytes);
    marking->counts = (astg_ba_t*)(marking + 1);
    marking->counts->counts = (int*)(marking->counts + 1);
    return marking;
}

astg_marking_t* astg_marking_block_copy(astg_marking_t* marking) {
    const astg_ba_t* counts = marking->counts;
    // Sparse counters use two runs of n_counts ints, so 3 counters need 6 words; the maximum keeps
    // one word when there are none. The later memcpy relies on the second run directly following
    // the first.
    int words = counts->sparse ? std::max(2 * counts->n_counts, 1) : counts->n_counts;
    astg_marking_t* copy = astg_marking_block(words);
    astg_ba_t* copy_counts = copy->counts;
    int* copy_words = copy_counts->counts;
    *copy = *marking;
    // Assigning the whole struct overwrote this pointer with the source's, so it is put back to
    // the block's own header; the words pointer below needs the same.
    copy->counts = copy_counts;
    *copy_counts = *counts;
    copy_counts->counts = copy_words;
    memcpy(copy_words, counts->counts, sizeof(int) * (size_t)words);
    // Points at the second run inside the copy, since the source's pointer would still lead into
    // the source block.
    copy_counts->sparse = counts->sparse ? copy_words + counts->n_counts : nullptr;
    return copy;
}

void astg_delete_marking(astg_marking_t* marking) {
    /* a marking in one block goes as one, with the full counters a change
       of its compact ones made */
    astg_ba_t* counts = marking->counts;
    if (counts != (astg_ba_t*)(marking + 1))
        astg_ba_dispose(counts);
    else if (counts->counts != (int*)(counts + 1))
        FREE(counts->counts);
    FREE(marking);
}

// Returns 0 for equal markings. Codes are compared first, so the counters are only looked at when
// the codes agree; the enabled sets play no part.
int astg_cmp_marking(astg_marking_t* a, astg_marking_t* b) {
    return a->code != b->code || astg_ba_cmp(a->counts, b->counts) != 0;
}

void astg_set_marking(astg_graph_t* graph, astg_marking_t* marking) {
    if (astg_debug_flag > 0)
        printf("changing marking to %x\n", marking->code);
    // A graph that had no marking counts as changed even if all token numbers agree. A difference
    // in the code alone does not raise change_count.
    int changed = !graph->has_marking;
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next) {
        if (v->kind != ASTG_PLACE)
            continue;
        int tokens = astg_ba_nget(marking->counts, v->index);
        changed = changed || tokens != v->tokens;
        v->tokens = tokens;
    }
    graph->has_marking = 1;
    graph->initial_code = marking->code;
    if (changed)
        graph->change_count++;
}

int astg_get_marked(astg_marking_t* marking, astg_vertex_t* place) {
    // A place with index -1 has no counter to read and is reported as marked.
    return place->index == -1 ? 1 : astg_ba_get(marking->counts, place->index);
}

int astg_get_nmarked(astg_marking_t* marking, astg_vertex_t* place) {
    return astg_ba_nget(marking->counts, place->index);
}

void astg_clr_marking(astg_marking_t* marking, astg_vertex_t* place) {
    astg_ba_clr(marking->counts, place->index);
}

void astg_inc_marking(astg_marking_t* marking, astg_vertex_t* place, int amount) {
    astg_ba_inc(marking->counts, place->index, amount);
}

// Returns 0 when the count grew by exactly one; otherwise returns 1 with the place selected as the
// offender.
int astg_mark(astg_vertex_t* place, astg_marking_t* marking) {
    /* a full counter block and a counter that simply grows, directly */
    astg_ba_t* counts = marking->counts;
    int index = place->index;
    // counts->n is accepted as an index here, hence <=. Negative counters and those at INT_MAX
    // take the checked path below, so the increment cannot overflow.
    if (!counts->sparse && index >= 0 && index <= counts->n && counts->counts[index] >= 0 &&
        counts->counts[index] < INT_MAX) {
        counts->counts[index]++;
        return 0;
    }
    int before = astg_ba_nget(marking->counts, place->index);
    astg_ba_inc(marking->counts, place->index, 1);
    int after = astg_ba_nget(marking->counts, place->index);
    // A count that stays put shows that the counter is full: 1 before and 1 after is not 1 + 1, so
    // the overflow is reported.
    if (before != -1 && after != 0 && after == before + 1)
        return 0;
    astg_sel_new(place->graph, "place capacity overflow", 0);
    astg_sel_vertex(place, 1);
    if (astg_debug_flag > 0)
        printf("Capacity overflow at place %s\n", astg_v_name(place));
    return 1;
}

// The caller must know that the place holds a token: the direct path does not check, and 0 would
// become -1.
void astg_unmark(astg_vertex_t* place, astg_marking_t* marking) {
    astg_ba_t* counts = marking->counts;
    int index = place->index;
    if (!counts->sparse && index >= 0 && index <= counts->n) {
        counts->counts[index]--;
        return;
    }
    astg_ba_dec(marking->counts, place->index, 1);
}

astg_scode astg_get_enabled(astg_marking_t* marking) { return marking->enabled; }

astg_scode astg_marking_enabled(astg_marking_t* marking) { return marking->enabled; }

int astg_is_dummy_marking(astg_marking_t* marking) { return marking->dummy_enabled; }

void astg_print_marking(int number, astg_graph_t* graph, astg_marking_t* marking) {
    printf("marking %d\n  state 0x%lX, enabled 0x%lX\n  marked:", number,
           (unsigned long)marking->code, (unsigned long)marking->enabled);
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        if (v->kind == ASTG_PLACE && astg_ba_nget(marking->counts, v->index) != 0)
            printf(" %s (%d)", astg_place_name(v), astg_ba_nget(marking->counts, v->index));
    printf("\n");
}

void astg_print_state(astg_graph_t* graph, astg_scode code) {
    // The comparison turns the masked bit into 0 or 1: with code 0x6, a signal whose bit is 0x4
    // prints 1.
    for (astg_signal_t* s = graph->first_signal; s; s = s->next)
        printf(" %s=%d", s->name, (code & s->state_bit) != 0);
    printf("\n");
}
