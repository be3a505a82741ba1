// The divisor set's hash buckets: a divisor is looked up among those of its
// kind and key, merged into an equal divisor (or, for kinds 1 and 2, into its
// complement) or entered as a new one.
#include "extract/fx_internal.h"

namespace {

// Divisors are kept unique by filing them in buckets under a byte string made of their kind and
// columns. check_append and check_exist first fix the kind and cube order, then search the one
// bucket where a match can be, and either link the occurrence to the match or enter or drop the
// new divisor. A divisor can also be in the list of all divisors, the complement index, the dirty
// list and the ranking, each with a flag or pointer and a handle that must agree. Removal leaves
// them all before the divisor is freed.
void append_key(std::string& key, int number) { key.append((const char*)&number, sizeof number); }

void append_cube(std::string& key, sm_row_t* cube) {
    for (sm_element_t* e = cube->first_col; e; e = e->next_col)
        append_key(key, e->col_num);
}

// The bucket of a divisor whose kind is decided; null when missing and not
// to be created, and for a degenerate divisor.
fx_divisor_list_t* choose_check_set(ddivisor_t* divisor, ddset_t* set, bool create) {
    if (ddivisor_degenerate(divisor))
        return nullptr;
    sm_row_t* c1 = divisor->cube1;
    sm_row_t* c2 = divisor->cube2;
    std::string key(1, (char)divisor->dtype);
    switch (divisor->dtype) {
    case DTYPE_SINGLE_LITERALS:
        append_key(key, c1->first_col->col_num);
        append_key(key, c2->first_col->col_num);
        break;
    case DTYPE_SAME_VARIABLES:
    // Only the first cube's variables count here, phases left out, so that a divisor and its
    // complement can meet in one bucket: columns 4 and 7 give 2 and 3.
    case DTYPE_ONE_VARIABLE:
        append_key(key, c1->first_col->col_num / 2);
        append_key(key, c1->last_col->col_num / 2);
        break;
    default:
        // The length marks where the first cube ends; otherwise {1}, {2, 3} and {1, 2}, {3} would
        // give the same key.
        append_key(key, c1->length);
        append_cube(key, c1);
        append_cube(key, c2);
        break;
    }
    // Makes an empty bucket when the key is new, so callers must test for empty as well as for
    // null.
    if (create)
        return &set->buckets[key];
    auto found = set->buckets.find(key);
    return found == set->buckets.end() ? nullptr : &found->second;
}

// Comparing the cubes in place is enough because decide_dtype has put both divisors in the same
// order.
bool equal_divisors(ddivisor_t* a, ddivisor_t* b) {
    return sm_row_compare(a->cube1, b->cube1) == 0 && sm_row_compare(a->cube2, b->cube2) == 0;
}

// Whether b (kind 2) is the complement of the bucket's divisor a: the cube1
// share one literal s, the cube2 are over the same two variables with one
// phase changed, and a's cube2 holds s'.
bool complement_divisors(ddivisor_t* a, ddivisor_t* b) {
    // With a = {0, 2}, {1, 4} and b = {0, 3}, {1, 5} the shared literal is 0, the second cubes
    // differ only in the phase of variable 2, and a's holds 1, so they are complements.
    sm_row_t* shared = sm_row_and(a->cube1, b->cube1);
    int s = shared->length == 1 ? shared->first_col->col_num : -1;
    sm_row_free(shared);
    if (s < 0)
        return false;
    sm_element_t* a1 = a->cube2->first_col;
    sm_element_t* a2 = a->cube2->last_col;
    sm_element_t* b1 = b->cube2->first_col;
    sm_element_t* b2 = b->cube2->last_col;
    if (a1->col_num / 2 != b1->col_num / 2 || a2->col_num / 2 != b2->col_num / 2)
        return false;
    if ((a1->col_num == b1->col_num) + (a2->col_num == b2->col_num) != 1)
        return false;
    // Rejects a = {0, 2}, {3, 4} against b = {0, 3}, {2, 4}: the tests above pass with s = 0, but
    // column 1 is not in a's second cube.
    return sm_row_find(a->cube2, s ^ 1) != nullptr;
}

// The divisor of the bucket the new divisor joins, with the occurrence's
// phase; null when none.
ddivisor_t* bucket_match(fx_divisor_list_t* bucket, ddivisor_t* divisor, int8_t* phase) {
    *phase = 0;
    switch (divisor->dtype) {
    // The key holds both literals exactly, so whatever is in the bucket is equal.
    case DTYPE_SINGLE_LITERALS:
        return bucket->front();
    // Two variables allow just two such divisors, each the complement of the other, so the first
    // entry always matches. The first cubes tell which it is: {0, 2} against {0, 3} gives phase 1.
    case DTYPE_SAME_VARIABLES:
        *phase = sm_row_compare(bucket->front()->cube1, divisor->cube1) == 0 ? 0 : 1;
        return bucket->front();
    case DTYPE_ONE_VARIABLE:
        for (ddivisor_t* candidate : *bucket) {
            if (equal_divisors(candidate, divisor))
                return candidate;
            if (complement_divisors(candidate, divisor)) {
                *phase = 1;
                return candidate;
            }
        }
        return nullptr;
    default:
        for (ddivisor_t* candidate : *bucket)
            if (equal_divisors(candidate, divisor))
                return candidate;
        return nullptr;
    }
}

// The sequence number rises with each entry, and the new divisor starts out marked as changed.
void put_in_list(ddivisor_t* divisor, ddset_t* set) {
    set->divisors.push_back(divisor);
    divisor->handle = std::prev(set->divisors.end());
    divisor->listed = true;
    divisor->seq = set->next_seq++;
    ddset_mark_changed(divisor, set);
}

void put_in_bucket(ddivisor_t* divisor, fx_divisor_list_t* bucket, ddset_t* set) {
    if (!bucket)
        return;
    bucket->push_back(divisor);
    divisor->bucket = bucket;
    divisor->bucket_handle = std::prev(bucket->end());

    /* a + b by the columns of a' and b' */
    if (divisor->dtype == DTYPE_SINGLE_LITERALS) {
        // Literals 0 and 2 are filed under columns 1 and 3, the two columns on which the
        // complement count of this divisor depends.
        int columns[2] = {divisor->cube1->first_col->col_num ^ 1, divisor->cube2->first_col->col_num ^ 1};
        for (int k = 0; k < 2; k++) {
            fx_divisor_list_t& list = set->kind0_by_complement[columns[k]];
            list.push_back(divisor);
            divisor->complement_handles[k] = std::prev(list.end());
        }
        divisor->complement_indexed = true;
    }
}

} // namespace

// Takes over the divisor: it is either entered or freed, and the caller goes on with the one
// returned. A degenerate divisor gets no bucket, so it is listed without being merged.
ddivisor_t* check_append(ddivisor_t* divisor, ddivisor_cell_t* cell, ddset_t* set) {
    decide_dtype(divisor);
    fx_divisor_list_t* bucket = choose_check_set(divisor, set, true);
    if (bucket && !bucket->empty()) {
        ddivisor_t* match = bucket_match(bucket, divisor, &cell->phase);
        if (match) {
            // Linking replaces the cell's pointer to the new divisor before that one is freed.
            link_cell_to_divisor(cell, match);
            ddivisor_free(divisor);
            return match;
        }
    }
    put_in_bucket(divisor, bucket, set);
    put_in_list(divisor, set);
    cell->phase = 0;
    link_cell_to_divisor(cell, divisor);
    return divisor;
}

// The divisor is freed in either case, and without a match the cell too. Nothing is added to the
// set, not even an empty bucket.
ddivisor_t* check_exist(ddivisor_t* divisor, ddivisor_cell_t* cell, ddset_t* set) {
    decide_dtype(divisor);
    fx_divisor_list_t* bucket = choose_check_set(divisor, set, false);
    ddivisor_t* match = bucket && !bucket->empty() ? bucket_match(bucket, divisor, &cell->phase) : nullptr;
    ddivisor_free(divisor);
    if (!match) {
        ddivisor_cell_free(cell);
        return nullptr;
    }
    link_cell_to_divisor(cell, match);
    return match;
}

// No search for an equal divisor is made here. The kind must be decided, and the divisor must have
// left its former bucket, as its handles are overwritten.
void ddset_put_in_bucket(ddivisor_t* divisor, ddset_t* set) {
    put_in_bucket(divisor, choose_check_set(divisor, set, true), set);
}

void ddset_put_in_list(ddivisor_t* divisor, ddset_t* set) { put_in_list(divisor, set); }

// The complement columns are worked out again from the cubes, so this must run before the cubes
// are changed or freed.
void ddset_leave_bucket(ddivisor_t* divisor, ddset_t* set) {
    if (divisor->complement_indexed) {
        int columns[2] = {divisor->cube1->first_col->col_num ^ 1, divisor->cube2->first_col->col_num ^ 1};
        for (int k = 0; k < 2; k++)
            set->kind0_by_complement[columns[k]].erase(divisor->complement_handles[k]);
        divisor->complement_indexed = false;
    }
    if (!divisor->bucket)
        return;
    divisor->bucket->erase(divisor->bucket_handle);
    divisor->bucket = nullptr;
}

// The flag keeps a divisor from being in the dirty list twice, which would lose the first handle.
void ddset_mark_changed(ddivisor_t* divisor, ddset_t* set) {
    if (divisor->dirty)
        return;
    divisor->dirty = true;
    set->dirty.push_back(divisor);
    divisor->dirty_handle = std::prev(set->dirty.end());
}

void ddset_unrank(ddivisor_t* divisor, ddset_t* set) {
    if (!divisor->ranked)
        return;
    set->ranking.erase(divisor->rank_handle);
    divisor->ranked = false;
}

void ddset_remove_divisor(ddivisor_t* divisor, ddset_t* set) {
    ddset_leave_bucket(divisor, set);
    ddset_unrank(divisor, set);
    if (divisor->dirty)
        set->dirty.erase(divisor->dirty_handle);
    if (divisor->listed)
        set->divisors.erase(divisor->handle);
    // Comes last, since the steps above read the divisor's cubes, flags and handles.
    ddivisor_free(divisor);
}
