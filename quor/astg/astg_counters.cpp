// Token counter arrays of markings: n+1 signed counters in one block, every
// index checked.
#include <cstring>

#include "astg/astg_internal.h"
#include "util/util.h"

namespace {

void check_index(astg_ba_t* counts, int index) {
    if (index < 0 || index > counts->n)
        fail(astg_flow_unit, __LINE__, "bad index");
}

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
    memset(counts->counts, 0, sizeof(int) * (size_t)(n + 1));
}

astg_ba_t* astg_ba_dup(astg_ba_t* counts) {
    astg_ba_t* copy = ALLOC(astg_ba_t, 1);
    copy->n = counts->n;
    copy->n_counts = counts->n_counts;
    copy->counts = ALLOC(int, counts->n_counts);
    memcpy(copy->counts, counts->counts, sizeof(int) * (size_t)counts->n_counts);
    return copy;
}

void astg_ba_dispose(astg_ba_t* counts) {
    FREE(counts->counts);
    FREE(counts);
}

void astg_ba_inc(astg_ba_t* counts, int index, int amount) {
    check_index(counts, index);
    counts->counts[index] += amount;
}

void astg_ba_dec(astg_ba_t* counts, int index, int amount) {
    check_index(counts, index);
    counts->counts[index] -= amount;
}

void astg_ba_clr(astg_ba_t* counts, int index) {
    check_index(counts, index);
    counts->counts[index] = 0;
}

int astg_ba_get(astg_ba_t* counts, int index) {
    check_index(counts, index);
    return counts->counts[index] != 0;
}

int astg_ba_nget(astg_ba_t* counts, int index) {
    check_index(counts, index);
    return counts->counts[index];
}

int astg_ba_cmp(astg_ba_t* a, astg_ba_t* b) {
    if (a->n != b->n)
        return a->n - b->n;
    return memcmp(a->counts, b->counts, sizeof(int) * (size_t)a->n_counts);
}

void astg_ba_init_param() {}
