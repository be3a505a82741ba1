// Token counter arrays of markings: n+1 signed counters in one block, every
// index checked; stored copies may keep only their nonzero counters.
#include <algorithm>
#include <cstring>

#include "astg/astg_internal.h"
#include "util/util.h"

namespace {

void check_index(astg_ba_t* counts, int index) {
    if (index < 0 || index > counts->n)
        fail(astg_flow_unit, __LINE__, "bad index");
}

// The counter at an index of a compact array (0 when it is not kept).
int compact_get(astg_ba_t* counts, int index) {
    int* end = counts->sparse + counts->n_counts;
    int* at = std::lower_bound(counts->sparse, end, index);
    return at != end && *at == index ? counts->counts[at - counts->sparse] : 0;
}

// A compact array becomes a full block again before it is changed.
void make_full(astg_ba_t* counts) {
    if (!counts->sparse)
        return;
    int* full = ALLOC(int, counts->n + 1);
    memset(full, 0, sizeof(int) * (size_t)(counts->n + 1));
    for (int i = 0; i < counts->n_counts; i++)
        full[counts->sparse[i]] = counts->counts[i];
    /* (the counters of a marking in one block stay in the block) */
    if (counts->counts != (int*)(counts + 1))
        FREE(counts->counts);
    counts->counts = full;
    counts->sparse = nullptr;
    counts->n_counts = counts->n + 1;
}

// The nonzero counters of either form in ascending index order.
struct nonzero_reader {
    astg_ba_t* counts;
    int at = 0;
    explicit nonzero_reader(astg_ba_t* c) : counts(c) { skip_zeros(); }
    void skip_zeros() {
        if (!counts->sparse)
            while (at < counts->n_counts && counts->counts[at] == 0)
                at++;
    }
    bool done() const { return at >= counts->n_counts; }
    int index() const { return counts->sparse ? counts->sparse[at] : at; }
    int value() const { return counts->counts[at]; }
    void next() {
        at++;
        skip_zeros();
    }
};

} // namespace

astg_ba_t* astg_ba_new(int n) {
    astg_ba_t* counts = ALLOC(astg_ba_t, 1);
    astg_ba_init(counts, n);
    return counts;
}

void astg_ba_init(astg_ba_t* counts, int n) {
    counts->n = n;
    counts->n_counts = n + 1;
    counts->counts = ALLOC(int, n + 1);
    counts->sparse = nullptr;
    memset(counts->counts, 0, sizeof(int) * (size_t)(n + 1));
}

astg_ba_t* astg_ba_dup(astg_ba_t* counts) {
    astg_ba_t* copy = ALLOC(astg_ba_t, 1);
    copy->n = counts->n;
    copy->n_counts = counts->n_counts;
    size_t words = counts->sparse ? std::max(2 * counts->n_counts, 1) : counts->n_counts;
    copy->counts = ALLOC(int, words);
    memcpy(copy->counts, counts->counts, sizeof(int) * words);
    copy->sparse = counts->sparse ? copy->counts + counts->n_counts : nullptr;
    return copy;
}

astg_ba_t* astg_ba_compact(astg_ba_t* counts) {
    if (counts->sparse)
        return astg_ba_dup(counts);
    int nonzero = 0;
    for (int i = 0; i < counts->n_counts; i++)
        nonzero += counts->counts[i] != 0;
    if (2 * nonzero >= counts->n_counts)
        return astg_ba_dup(counts);
    astg_ba_t* copy = ALLOC(astg_ba_t, 1);
    copy->n = counts->n;
    copy->n_counts = nonzero;
    copy->counts = ALLOC(int, std::max(2 * nonzero, 1));
    copy->sparse = copy->counts + nonzero;
    int k = 0;
    for (int i = 0; i < counts->n_counts; i++)
        if (counts->counts[i] != 0) {
            copy->counts[k] = counts->counts[i];
            copy->sparse[k++] = i;
        }
    return copy;
}

void astg_ba_dispose(astg_ba_t* counts) {
    FREE(counts->counts); // a compact array's indices share the block
    FREE(counts);
}

void astg_ba_inc(astg_ba_t* counts, int index, int amount) {
    check_index(counts, index);
    make_full(counts);
    counts->counts[index] += amount;
}

void astg_ba_dec(astg_ba_t* counts, int index, int amount) {
    check_index(counts, index);
    make_full(counts);
    counts->counts[index] -= amount;
}

void astg_ba_clr(astg_ba_t* counts, int index) {
    check_index(counts, index);
    make_full(counts);
    counts->counts[index] = 0;
}

int astg_ba_get(astg_ba_t* counts, int index) { return astg_ba_nget(counts, index) != 0; }

int astg_ba_nget(astg_ba_t* counts, int index) {
    check_index(counts, index);
    return counts->sparse ? compact_get(counts, index) : counts->counts[index];
}

int astg_ba_cmp(astg_ba_t* a, astg_ba_t* b) {
    if (a->n != b->n)
        return a->n - b->n;
    if (!a->sparse && !b->sparse)
        return memcmp(a->counts, b->counts, sizeof(int) * (size_t)a->n_counts);
    /* the first index whose counters differ decides, byte by byte as in
       the comparison of two full blocks */
    nonzero_reader ra(a), rb(b);
    while (!ra.done() || !rb.done()) {
        int ia = ra.done() ? a->n + 1 : ra.index();
        int ib = rb.done() ? b->n + 1 : rb.index();
        int at = std::min(ia, ib);
        int va = ia == at ? ra.value() : 0, vb = ib == at ? rb.value() : 0;
        if (va != vb)
            return memcmp(&va, &vb, sizeof(int));
        if (ia == at)
            ra.next();
        if (ib == at)
            rb.next();
    }
    return 0;
}

void astg_ba_init_param() {}
