// Set-family containment and sorting: set arrays, removal of duplicates and
// contained sets, the union of containment-free families, distance-1 merge.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "espresso/espresso.h"
#include "util/util.h"
#include "util/util_small_buffer.h"

namespace {

inline int size_stamp_of(const unsigned int* s) { return (int)(s[0] >> SET_STAMP_SHIFT); }

// The data words of sets laid side by side, two to a 64-bit word, so that
// the containment scans below run over one compact array instead of
// chasing a set pointer and reading its header for every pair.
class packed_sets_t {
  public:
    explicit packed_sets_t(const unsigned int* sample)
        : data_words(sample ? set_word_count(sample) : 0), width((data_words + 1) / 2) {}

    packed_sets_t(const packed_sets_t&) = delete;
    packed_sets_t& operator=(const packed_sets_t&) = delete;

    void add(const unsigned int* s) {
        for (int k = 0; k < width; k++)
            push(word(s, k));
    }

    // Whether some set j in [begin, end) contains s (reverse: lies in s).
    template <bool reverse> bool any_pairs(const unsigned int* s, int begin, int end) const {
        if (width == 1)
            return any_single<reverse>(word(s, 0), begin, end);
        util_small_buffer_t<std::uint64_t, max_stack_width> key(width);
        std::uint64_t* a = key.data();
        for (int k = 0; k < width; k++)
            a[k] = word(s, k);
        for (int j = begin; j < end; j++) {
            const std::uint64_t* b = data() + (std::size_t)j * width;
            int k = 0;
            while (k < width && ((reverse ? b[k] & ~a[k] : a[k] & ~b[k]) == 0))
                k++;
            if (k == width)
                return true;
        }
        return false;
    }

  private:
    static constexpr int max_stack_width = 16;
    static constexpr int chunk = 32;
    // Words kept in place before the first allocation.
    static constexpr int inline_count = 32;

    void push(std::uint64_t value) {
        if (!spilled) {
            if (count < inline_count) {
                inline_bits[count++] = value;
                return;
            }
            long_bits.assign(inline_bits, inline_bits + count);
            spilled = true;
        }
        long_bits.push_back(value);
        count++;
    }

    const std::uint64_t* data() const { return spilled ? long_bits.data() : inline_bits; }

    std::uint64_t word(const unsigned int* s, int k) const {
        std::uint64_t low = s[1 + 2 * k];
        std::uint64_t high = 2 * k + 2 <= data_words ? s[2 + 2 * k] : 0;
        return low | high << 32;
    }

    // One word a set: four sets a step in vector registers, a chunk of
    // steps without an early exit.
    template <bool reverse> bool any_single(std::uint64_t a, int begin, int end) const {
        typedef std::uint64_t lanes_t __attribute__((vector_size(32)));
        const std::uint64_t* b = data();
        const lanes_t key = {a, a, a, a};
        int j = begin;
        for (; j + chunk <= end; j += chunk) {
            lanes_t found = {0, 0, 0, 0};
            for (int k = 0; k < chunk; k += 4) {
                lanes_t other;
                __builtin_memcpy(&other, b + j + k, sizeof other);
                lanes_t outside = reverse ? other & ~key : key & ~other;
                found |= (lanes_t)(outside == 0);
            }
            if (found[0] | found[1] | found[2] | found[3])
                return true;
        }
        for (; j < end; j++)
            if ((reverse ? b[j] & ~a : a & ~b[j]) == 0)
                return true;
        return false;
    }

    int data_words;
    int width;
    std::uint64_t inline_bits[inline_count];
    std::vector<std::uint64_t> long_bits;
    bool spilled = false;
    int count = 0;
};

// Families at least this large are scanned through a key_trie_t rather
// than pair by pair; both give the same answers.
constexpr int indexed_family_size = 256;

// The key of a set for containment: its one bits (a set lies in another
// when its ones are among the other's), or its zero bits (the other
// contains it when the other's zeros are among its own), both within the
// union of the sets compared (outside it every set is zero). A key is the
// ascending list of its bits' ranks, the bits most common in the keys of
// the stored sets ranked first, so that stored keys share long prefixes.
class set_keys_t {
  public:
    // For the sets of stored, and queries from the sets of both arrays.
    set_keys_t(bool zeros, set_t* stored, set_t* queried) : zeros(zeros) {
        /* the union of the sets */
        for (set_t* array : {stored, queried})
            for (set_t* p = array; *p; p++) {
                mask.resize(set_word_count(*p), 0u);
                for (int w = 0; w < (int)mask.size(); w++)
                    mask[w] |= (*p)[w + 1];
            }
        /* the bits ranked by how many stored keys hold them */
        std::vector<int> holders(32 * mask.size(), 0);
        for (set_t* p = stored; *p; p++)
            for_each_bit(*p, [&holders](int bit) { holders[bit]++; });
        std::vector<int> bits(holders.size());
        for (int bit = 0; bit < (int)bits.size(); bit++)
            bits[bit] = bit;
        std::stable_sort(bits.begin(), bits.end(),
                         [&holders](int x, int y) { return holders[x] > holders[y]; });
        rank.resize(bits.size());
        for (int r = 0; r < (int)bits.size(); r++)
            rank[bits[r]] = r;
        ranked.resize((bits.size() + 63) / 64);
    }

    // The key of s, into key: its ranks marked in a bit array, then read
    // back in ascending order.
    void key_of(const unsigned int* s, std::vector<int>& key) const {
        key.clear();
        std::fill(ranked.begin(), ranked.end(), 0);
        for_each_bit(s, [this](int bit) {
            int r = rank[bit];
            ranked[r >> 6] |= std::uint64_t(1) << (r & 63);
        });
        for (int w = 0; w < (int)ranked.size(); w++)
            for (std::uint64_t left = ranked[w]; left; left &= left - 1)
                key.push_back(64 * w + __builtin_ctzll(left));
    }

  private:
    template <class Visit> void for_each_bit(const unsigned int* s, Visit visit) const {
        for (int w = 0; w < (int)mask.size(); w++) {
            unsigned int bits = (zeros ? ~s[w + 1] : s[w + 1]) & mask[w];
            while (bits) {
                visit(32 * w + __builtin_ctz(bits));
                bits &= bits - 1;
            }
        }
    }

    bool zeros;
    std::vector<unsigned int> mask;
    std::vector<int> rank; // of each bit
    mutable std::vector<std::uint64_t> ranked; // key_of's ranks, as bits
};

// Keys (ascending numbers) in a trie, each with a number; answers
// whether a stored key with a number below a bound lies inside a given key.
// Only the branches whose labels are all in the given key are walked.
class key_trie_t {
  public:
    key_trie_t() : nodes(1) {}

    void add(const int* key, const int* key_end, int number) {
        std::uint64_t signature = signature_of(key, key_end);
        int at = 0;
        nodes[at].common &= signature;
        for (const int* label = key; label < key_end; label++) {
            at = child(at, *label);
            nodes[at].common &= signature;
        }
        nodes[at].number = std::min(nodes[at].number, number);
    }

    // Room for keys of this many labels in all (growing at least twofold).
    void reserve(std::size_t labels) {
        if (labels + 1 > nodes.capacity())
            nodes.reserve(std::max(labels + 1, 2 * nodes.capacity()));
    }

    bool holds_subset_of(const std::vector<int>& key, int number_bound) const {
        const int* key_end = key.data() + key.size();
        std::uint64_t outside = ~signature_of(key.data(), key_end);
        if (nodes[0].common & outside)
            return false;
        return search(0, key.data(), key_end, outside, number_bound);
    }

  private:
    struct trie_node_t {
        int label = -1;
        int first_child = -1;
        int next_sibling = -1; // siblings in ascending label order
        int number = INT_MAX;  // the least number of a key ending here
        std::uint64_t common = ~std::uint64_t(0); // signature bits of every key below
    };

    // The labels of a key folded into 64 bits: a key inside another has its
    // signature inside the other's, so a branch whose keys all share a bit
    // outside a query's signature holds no key inside the query.
    static std::uint64_t signature_of(const int* key, const int* key_end) {
        std::uint64_t signature = 0;
        for (const int* label = key; label < key_end; label++)
            signature |= std::uint64_t(1) << (*label & 63);
        return signature;
    }

    // The child of node at with the label, made when missing.
    int child(int at, int label) {
        int before = -1;
        int c = nodes[at].first_child;
        while (c >= 0 && nodes[c].label < label) {
            before = c;
            c = nodes[c].next_sibling;
        }
        if (c >= 0 && nodes[c].label == label)
            return c;
        int made = (int)nodes.size();
        nodes.push_back(trie_node_t{label, -1, c, INT_MAX, ~std::uint64_t(0)});
        if (before < 0)
            nodes[at].first_child = made;
        else
            nodes[before].next_sibling = made;
        return made;
    }

    // Whether a key below at, with the labels that follow its path drawn
    // from [key, key_end), has a number below the bound; outside is the
    // complement of the query's signature.
    bool search(int at, const int* key, const int* key_end, std::uint64_t outside,
                int number_bound) const {
        if (nodes[at].number < number_bound)
            return true;
        const int* k = key;
        for (int c = nodes[at].first_child; c >= 0; c = nodes[c].next_sibling) {
            const trie_node_t& node = nodes[c];
            while (k < key_end && *k < node.label)
                k++;
            if (k == key_end)
                return false;
            if (*k == node.label && !(node.common & outside) &&
                search(c, k + 1, key_end, outside, number_bound))
                return true;
        }
        return false;
    }

    std::vector<trie_node_t> nodes;
};

// rm_covered_by_kept over large families: the kept sets of earlier sizes
// in a key trie.
template <bool reverse> int rm_covered_by_kept_indexed(set_t* A1) {
    set_keys_t keys(!reverse, A1, A1);
    key_trie_t earlier;
    std::vector<int> key;
    /* the keys of the kept sets, by their place among the kept */
    std::vector<int> kept_labels;
    std::vector<std::size_t> kept_start(1, 0);
    set_t* kept = A1;
    int added = 0; // kept sets of earlier sizes in the trie
    int last_size = -1;
    for (set_t* p = A1; *p; p++) {
        set_t a = *p;
        if (size_stamp_of(a) != last_size) {
            last_size = size_stamp_of(a);
            int kept_count = (int)(kept - A1);
            earlier.reserve(kept_labels.size());
            for (; added < kept_count; added++)
                earlier.add(kept_labels.data() + kept_start[added],
                            kept_labels.data() + kept_start[added + 1], 0);
        }
        keys.key_of(a, key);
        if (!earlier.holds_subset_of(key, 1)) {
            *kept++ = a;
            kept_labels.insert(kept_labels.end(), key.begin(), key.end());
            kept_start.push_back(kept_labels.size());
        }
    }
    *kept = nullptr;
    return (int)(kept - A1);
}

// Keeps each set of A1 (grouped by size stamp) that no kept set of an earlier
// size contains (reverse: is contained in); returns the number kept.
template <bool reverse>
int rm_covered_by_kept(set_t* A1) {
    int count = 0;
    while (A1[count] && count < indexed_family_size)
        count++;
    if (count == indexed_family_size)
        return rm_covered_by_kept_indexed<reverse>(A1);
    packed_sets_t kept_bits(A1[0]);
    set_t* kept = A1;
    int earlier_end = 0; // kept sets of earlier sizes lie before this index
    int last_size = -1;
    for (set_t* p = A1; *p; p++) {
        set_t a = *p;
        if (size_stamp_of(a) != last_size) {
            last_size = size_stamp_of(a);
            earlier_end = (int)(kept - A1);
        }
        if (!kept_bits.any_pairs<reverse>(a, 0, earlier_end)) {
            *kept++ = a;
            kept_bits.add(a);
        }
    }
    *kept = nullptr;
    return (int)(kept - A1);
}

// sf_sort(A, d1_order) for sets of at most two data words: each set's
// words outside the mask as one 64-bit number, sorted stably in descending
// order, so that the sets stand exactly as the comparator sorts them.
set_t* sort_by_masked_word(set_family_t* A, const unsigned int* mask) {
    auto masked = [mask](const unsigned int* s) {
        std::uint64_t low = s[1] | mask[1];
        return set_word_count(s) > 1 ? (std::uint64_t)(s[2] | mask[2]) << 32 | low : low;
    };
    std::vector<std::pair<std::uint64_t, set_t>> keyed(A->count);
    for (int i = 0; i < A->count; i++) {
        set_t p = sf_set(A, i);
        put_set_stamp(p, set_ord(p));
        keyed[i] = {masked(p), p};
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const std::pair<std::uint64_t, set_t>& x,
                        const std::pair<std::uint64_t, set_t>& y) { return x.first > y.first; });
    set_t* A1 = ALLOC(set_t, A->count + 1);
    for (int i = 0; i < A->count; i++)
        A1[i] = keyed[i].second;
    A1[A->count] = nullptr;
    return A1;
}

// The sets of A, each stamped with its size, into A1 (count + 1 places) in
// the order of `compare`, null after the last.
void sort_into(set_t* A1, set_family_t* A, set_compare_t compare) {
    for (int i = 0; i < A->count; i++) {
        set_t p = sf_set(A, i);
        put_set_stamp(p, set_ord(p));
        A1[i] = p;
    }
    A1[A->count] = nullptr;
    qsort(A1, A->count, sizeof(set_t), compare);
}

// Families at most this large are made containment-free in their own
// block, their sorted list on the stack.
constexpr int small_family_size = 16;

// sf_contain of a small family: the same sets in the same order, written
// back over the family's own sets instead of into a new family.
set_family_t* contain_in_place(set_family_t* A) {
    set_t A1[small_family_size + 1];
    sort_into(A1, A, descend);
    rm_equal(A1, descend);
    int count = rm_contain(A1);

    /* the kept sets in their order, through a copy */
    std::size_t words = (std::size_t)count * A->set_words;
    util_small_buffer_t<unsigned int, 64> buffer(words);
    unsigned int* copy = buffer.data();
    for (int i = 0; i < count; i++)
        set_copy(copy + (std::size_t)i * A->set_words, A1[i]);
    if (words > 0)
        memcpy(A->data, copy, sizeof(unsigned int) * words);
    A->count = count;
    A->active_sets = 0;
    return A;
}

} // namespace

set_t* sf_sort(set_family_t* A, set_compare_t compare) {
    set_t* A1 = ALLOC(set_t, A->count + 1);
    sort_into(A1, A, compare);
    return A1;
}

set_t* sf_list(const set_family_t* A) {
    set_t* A1 = ALLOC(set_t, A->count + 1);
    for (int i = 0; i < A->count; i++)
        A1[i] = sf_set(A, i);
    A1[A->count] = nullptr;
    return A1;
}

set_family_t* sf_unlist(set_t* A1, int count, int size) {
    set_family_t* R = sf_new(count, size);
    for (int i = 0; i < count; i++)
        set_copy(sf_set(R, i), A1[i]);
    R->count = count;
    FREE(A1);
    return R;
}

set_family_t* sf_ind_unlist(set_t* A1, int count, int size, int* rows, const unsigned int* first) {
    set_family_t* R = sf_new(count, size);
    int* new_rows = ALLOC(int, count);
    for (int i = 0; i < count; i++) {
        set_copy(sf_set(R, i), A1[i]);
        new_rows[i] = rows[(A1[i] - first) / R->set_words];
    }
    for (int i = 0; i < count; i++)
        rows[i] = new_rows[i];
    R->count = count;
    FREE(new_rows);
    FREE(A1);
    return R;
}

int rm_equal(set_t* A1, set_compare_t compare) {
    set_t* kept = A1;
    for (set_t* p = A1; *p; p++)
        if (p[1] == nullptr || compare(p, p + 1) != 0) // the last of each run
            *kept++ = *p;
    *kept = nullptr;
    return (int)(kept - A1);
}

int rm_contain(set_t* A1) { return rm_covered_by_kept<false>(A1); }

int rm_rev_contain(set_t* A1) { return rm_covered_by_kept<true>(A1); }

int rm2_equal(set_t* A1, set_t* B1, set_t* E1, set_compare_t compare) {
    set_t *pa = A1, *pb = B1, *kept_a = A1, *kept_b = B1, *equal = E1;
    while (*pa && *pb) {
        int order = compare(pa, pb);
        if (order == 0) {
            *equal++ = *pa++;
            pb++;
        } else if (order < 0) {
            *kept_a++ = *pa++;
        } else {
            *kept_b++ = *pb++;
        }
    }
    while (*pa)
        *kept_a++ = *pa++;
    while (*pb)
        *kept_b++ = *pb++;
    *kept_a = *kept_b = *equal = nullptr;
    return (int)(equal - E1);
}

int rm2_contain(set_t* A1, set_t* B1) {
    /* B1's sets packed, with the least size of every prefix: the scan for a
       set of A1 runs over B1 until the first set no larger than it */
    packed_sets_t b_bits(B1[0]);
    std::vector<int> least_size;
    int b_count = 0;
    while (B1[b_count])
        b_count++;
    bool indexed = b_count >= indexed_family_size;
    std::unique_ptr<set_keys_t> keys;
    if (indexed)
        keys.reset(new set_keys_t(true, B1, A1));
    key_trie_t b_keys;
    std::vector<int> key;
    if (indexed) {
        /* the keys first, so that the trie is made at its full size at once */
        std::vector<int> labels;
        std::vector<std::size_t> key_start(b_count + 1, 0);
        for (int i = 0; i < b_count; i++) {
            keys->key_of(B1[i], key);
            labels.insert(labels.end(), key.begin(), key.end());
            key_start[i + 1] = labels.size();
        }
        b_keys.reserve(labels.size());
        for (int i = 0; i < b_count; i++)
            b_keys.add(labels.data() + key_start[i], labels.data() + key_start[i + 1], i);
    }
    for (set_t* pb = B1; *pb; pb++) {
        if (!indexed)
            b_bits.add(*pb);
        int size = size_stamp_of(*pb);
        least_size.push_back(least_size.empty() || size < least_size.back() ? size
                                                                            : least_size.back());
    }
    set_t* kept = A1;
    for (set_t* pa = A1; *pa; pa++) {
        set_t a = *pa;
        int size = size_stamp_of(a);
        int larger = (int)(std::upper_bound(least_size.begin(), least_size.end(), size,
                                            [](int s, int least) { return least <= s; }) -
                           least_size.begin());
        bool contained;
        if (indexed) {
            keys->key_of(a, key);
            contained = b_keys.holds_subset_of(key, larger);
        } else {
            contained = b_bits.any_pairs<false>(a, 0, larger);
        }
        if (!contained)
            *kept++ = a;
    }
    *kept = nullptr;
    return (int)(kept - A1);
}

set_family_t* sf_merge(set_t* A1, set_t* B1, set_t* E1, int count, int size) {
    set_family_t* R = sf_new(count, size);
    set_t* heads[3] = {A1, B1, E1};

    /* order the three heads */
    auto order_pair = [&heads](int i, int j) {
        if (desc1(*heads[i], *heads[j]) > 0) {
            set_t* swap = heads[i];
            heads[i] = heads[j];
            heads[j] = swap;
        }
    };
    order_pair(0, 1);
    order_pair(1, 2);
    order_pair(0, 1);

    /* take the least head until every array is used up */
    while (*heads[0]) {
        set_copy(sf_set(R, R->count++), *heads[0]);
        heads[0]++;
        order_pair(0, 1);
        order_pair(1, 2);
    }
    FREE(A1);
    FREE(B1);
    FREE(E1);
    return R;
}

set_family_t* sf_contain(set_family_t* A) {
    if (A->count <= small_family_size)
        return contain_in_place(A);
    set_t* A1 = sf_sort(A, descend);
    rm_equal(A1, descend);
    int count = rm_contain(A1);
    set_family_t* R = sf_unlist(A1, count, A->sf_size);
    sf_free(A);
    return R;
}

set_family_t* sf_rev_contain(set_family_t* A) {
    set_t* A1 = sf_sort(A, ascend);
    rm_equal(A1, ascend);
    int count = rm_rev_contain(A1);
    set_family_t* R = sf_unlist(A1, count, A->sf_size);
    sf_free(A);
    return R;
}

set_family_t* sf_dupl(set_family_t* A) {
    set_t* A1 = sf_sort(A, descend);
    int count = rm_equal(A1, descend);
    set_family_t* R = sf_unlist(A1, count, A->sf_size);
    sf_free(A);
    return R;
}

set_family_t* sf_ind_contain(set_family_t* A, int* rows) {
    set_t* A1 = sf_sort(A, descend);
    rm_equal(A1, descend);
    int count = rm_contain(A1);
    set_family_t* R = sf_ind_unlist(A1, count, A->sf_size, rows, A->data);
    sf_free(A);
    return R;
}

set_family_t* sf_union(set_family_t* A, set_family_t* B) {
    set_t* A1 = sf_list(A);
    set_t* B1 = sf_list(B);
    set_t* E1 = ALLOC(set_t, (A->count > B->count ? A->count : B->count) + 1);
    int equal = rm2_equal(A1, B1, E1, descend);
    int a_count = rm2_contain(A1, B1);
    int b_count = rm2_contain(B1, A1);
    set_family_t* R = sf_merge(A1, B1, E1, a_count + b_count + equal, A->sf_size);
    sf_free(A);
    sf_free(B);
    return R;
}

set_family_t* dist_merge(set_family_t* A, const unsigned int* mask) {
    set_copy(cube.scratch[0], mask);
    set_t* A1 = A->set_words <= 3 ? sort_by_masked_word(A, mask) : sf_sort(A, d1_order);
    int count = d1_rm_equal(A1, d1_order);
    set_family_t* R = sf_unlist(A1, count, A->sf_size);
    sf_free(A);
    return R;
}

set_family_t* d1merge(set_family_t* A, int var) { return dist_merge(A, cube.var_parts[var]); }

int d1_rm_equal(set_t* A1, set_compare_t compare) {
    if (A1[0] == nullptr)
        return 0;
    int first = 0;
    for (int i = 1; A1[i]; i++) {
        if (compare(&A1[i], &A1[first]) == 0)
            set_or(A1[first], A1[first], A1[i]);
        else
            A1[++first] = A1[i];
    }
    A1[first + 1] = nullptr;
    return first + 1;
}
