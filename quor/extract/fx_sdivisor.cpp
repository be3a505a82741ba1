// Single-cube divisors of two literals, found lazily: columns are paired in
// order of decreasing length, and candidates wait in a max-heap keyed by
// their coincidence, which is recomputed when they come out.
#include <algorithm>
#include <unordered_map>
#include <utility>

#include "extract/fx_internal.h"
#include "util/util.h"

sdset_t* sdset_alloc() {
    sdset_t* sdset = new sdset_t();
    sdset->heap = heap_alloc();
    sdset->last_col = -1;
    return sdset;
}

void sdivisor_free(void* sdivisor) { FREE(sdivisor); }

void sdset_free(sdset_t* sdset) {
    heap_free(sdset->heap, sdivisor_free);
    delete sdset;
}

namespace {

sm_col_t* column_of(sm_matrix_t* M, int col) {
    return col >= 0 && col < M->cols_size ? M->cols[col] : nullptr;
}

// Number of rows holding both columns.
int coincidence_of(sm_matrix_t* M, int c1, int c2) {
    sm_col_t* col1 = column_of(M, c1);
    sm_col_t* col2 = column_of(M, c2);
    if (!col1 || !col2)
        return 0;
    int count = 0;
    sm_element_t* e1 = col1->first_row;
    sm_element_t* e2 = col2->first_row;
    while (e1 && e2) {
        if (e1->row_num < e2->row_num) {
            e1 = e1->next_row;
        } else if (e2->row_num < e1->row_num) {
            e2 = e2->next_row;
        } else {
            count++;
            e1 = e1->next_row;
            e2 = e2->next_row;
        }
    }
    return count;
}

void push_candidate(heap_t* heap, int a, int b, int coincidence) {
    sdivisor_t* s = ALLOC(sdivisor_t, 1);
    s->col1 = std::min(a, b);
    s->col2 = std::max(a, b);
    s->coincidence = coincidence;
    insert_heap(heap, coincidence, s);
}

// For one column: the number of its rows each other column shares, through
// the rows themselves.
std::unordered_map<int, int> shared_rows(sm_matrix_t* M, int column) {
    std::unordered_map<int, int> shared;
    for (sm_element_t* r = M->cols[column]->first_row; r; r = r->next_row)
        for (sm_element_t* e = M->rows[r->row_num]->first_col; e; e = e->next_col)
            if (e->col_num != column)
                shared[e->col_num]++;
    return shared;
}

// Takes the pending columns of the greatest length L, pairs them with each
// other and with the paired columns (in that order: earlier taken columns,
// then the paired list), entering the pairs whose rows intersect in more
// than 2, and moves them to the paired list.
void take_longest_columns(sm_matrix_t* M, sdset_t* sdset) {
    std::vector<int> taken(sdset->blocks.begin()->second.begin(), sdset->blocks.begin()->second.end());
    sdset->blocks.erase(sdset->blocks.begin());
    for (int column : taken)
        sdset->pending.erase(column);
    for (std::size_t i = 0; i < taken.size(); i++) {
        std::unordered_map<int, int> shared = shared_rows(M, taken[i]);
        for (std::size_t j = 0; j < i; j++) {
            auto found = shared.find(taken[j]);
            if (found != shared.end() && found->second > 2)
                push_candidate(sdset->heap, taken[j], taken[i], found->second);
        }
        std::vector<std::pair<long, int>> partners; // paired order, column
        for (const auto& entry : shared) {
            if (entry.second <= 2)
                continue;
            auto order = sdset->paired_order.find(entry.first);
            if (order != sdset->paired_order.end())
                partners.push_back({order->second, entry.first});
        }
        std::sort(partners.begin(), partners.end());
        for (const auto& partner : partners)
            push_candidate(sdset->heap, partner.second, taken[i], shared[partner.second]);
    }
    for (int column : taken)
        sdset->paired_order[column] = sdset->paired_count++;
}

void place_at_back(sdset_t* sdset, int column, int length) {
    std::list<int>& block = sdset->blocks[length];
    long label = block.empty() ? 0 : sdset->pending[block.back()].label + 1;
    block.push_back(column);
    sdset->pending[column] = {length, label, std::prev(block.end())};
}

void place_at_front(sdset_t* sdset, int column, int length) {
    std::list<int>& block = sdset->blocks[length];
    long label = block.empty() ? 0 : sdset->pending[block.front()].label - 1;
    block.push_front(column);
    sdset->pending[column] = {length, label, block.begin()};
}

void unplace(sdset_t* sdset, int column) {
    sd_pending_t& entry = sdset->pending[column];
    auto block = sdset->blocks.find(entry.length);
    block->second.erase(entry.place);
    if (block->second.empty())
        sdset->blocks.erase(block);
    sdset->pending.erase(column);
}

// Brings the pending order up to date as a stable sort by the new lengths
// would: lost columns leave, changed ones move, new ones join at the back.
void refresh_pending(sm_matrix_t* M, sdset_t* sdset) {
    /* the columns to look at */
    std::vector<int> looked;
    if (sdset->tracking) {
        looked.swap(sdset->touched);
        std::sort(looked.begin(), looked.end());
        looked.erase(std::unique(looked.begin(), looked.end()), looked.end());
    } else {
        for (const auto& entry : sdset->pending)
            looked.push_back(entry.first);
        for (const auto& entry : sdset->paired_order)
            looked.push_back(entry.first);
    }

    /* lost columns leave; changed pending ones, in their old order */
    struct moved_t {
        int old_length;
        long label;
        int column, length;
    };
    std::vector<moved_t> moved;
    for (int column : looked) {
        sm_col_t* col = column_of(M, column);
        auto pending = sdset->pending.find(column);
        if (!col) {
            if (pending != sdset->pending.end())
                unplace(sdset, column);
            sdset->paired_order.erase(column);
            continue;
        }
        if (pending != sdset->pending.end() && pending->second.length != col->length)
            moved.push_back({pending->second.length, pending->second.label, column, col->length});
    }
    std::sort(moved.begin(), moved.end(), [](const moved_t& a, const moved_t& b) {
        return a.old_length != b.old_length ? a.old_length > b.old_length : a.label < b.label;
    });
    for (const moved_t& m : moved)
        unplace(sdset, m.column);
    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
        if (it->length < it->old_length)
            place_at_front(sdset, it->column, it->length);
    for (const moved_t& m : moved)
        if (m.length > m.old_length)
            place_at_back(sdset, m.column, m.length);

    /* new columns */
    std::vector<sm_col_t*> fresh;
    for (sm_col_t* col = M->last_col; col && col->col_num > sdset->last_col; col = col->prev_col)
        fresh.push_back(col);
    for (auto it = fresh.rbegin(); it != fresh.rend(); ++it)
        place_at_back(sdset, (*it)->col_num, (*it)->length);
    if (M->last_col)
        sdset->last_col = std::max(sdset->last_col, M->last_col->col_num);
}

// Result of popping the heap.
enum pop_result_t { POP_EMPTY, POP_ACCEPTED, POP_REFUSED };

// Pops candidates until one keeps its coincidence: accepted (in *s) when it
// is at least `least` and above w + 2, else put back.
pop_result_t pop_candidate(sm_matrix_t* M, heap_t* heap, int least, int w, sdivisor_t** s) {
    while (heap_entry_t* entry = deletemax_heap(heap)) {
        sdivisor_t* candidate = (sdivisor_t*)entry->item;
        FREE(entry);
        int coincidence = coincidence_of(M, candidate->col1, candidate->col2);
        if (coincidence >= candidate->coincidence) {
            candidate->coincidence = coincidence;
            if (coincidence >= least && coincidence > w + 2) {
                *s = candidate;
                return POP_ACCEPTED;
            }
            insert_heap(heap, coincidence, candidate);
            return POP_REFUSED;
        }
        candidate->coincidence = coincidence;
        if (coincidence > 2)
            insert_heap(heap, coincidence, candidate);
        else
            sdivisor_free(candidate);
    }
    return POP_EMPTY;
}

} // namespace

sdivisor_t* extract_sdivisor(sm_matrix_t* M, sdset_t* sdset, int w) {
    if (!M->first_row)
        return nullptr;

    /* the pending columns: without the lost ones, with the new ones, longest
       first */
    refresh_pending(M, sdset);

    /* columns long enough to beat w, the longest first */
    sdivisor_t* s = nullptr;
    while (!sdset->blocks.empty() && w < sdset->blocks.begin()->first - 2) {
        int L = sdset->blocks.begin()->first;
        take_longest_columns(M, sdset);
        if (pop_candidate(M, sdset->heap, L, w, &s) == POP_ACCEPTED)
            return s;
    }

    /* then the best candidate waiting */
    if (pop_candidate(M, sdset->heap, 0, w, &s) == POP_ACCEPTED)
        return s;
    return nullptr;
}
