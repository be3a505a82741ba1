// The pairs of merging candidates that fit one block and the greedy
// matching over them. The pairs are found again wherever the matching reads
// them rather than kept: their number grows with the square of the
// candidates. Two candidates without a common fanin fit by their sizes
// alone, so the matching reaches them through lists by size and finds the
// others through the candidates that share each fanin.
#include <algorithm>
#include <cstdint>

#include "pld/xln_internal.h"

namespace {

// A fanin's bit in a candidate's signature.
uint64_t signature_bit(const node_t* fanin) {
    return uint64_t(1) << (((uintptr_t)fanin >> 4) * UINT64_C(0x9E3779B97F4A7C15) >> 58);
}

// Whether two address-sorted fanin lists have at least `needed` fanins in
// common and at most `common_limit`; the walk stops once past the limit.
bool common_within(const node_t* const* x, int nx, const node_t* const* y, int ny, int needed,
                   int common_limit) {
    int common = 0;
    for (int p = 0, q = 0; p < nx && q < ny;) {
        if (x[p] == y[q]) {
            if (++common > common_limit)
                return false;
            p++;
            q++;
        } else if ((uintptr_t)x[p] < (uintptr_t)y[q]) {
            p++;
        } else {
            q++;
        }
    }
    return common >= needed;
}

// Whether candidates i and j together stay within the limits: at most
// MAX_COMMON_FANIN fanins in common and at most MAX_UNION_FANIN in the union,
// i.e. at least `na + nb - MAX_UNION_FANIN` in common. Only the comparison
// with the limits matters: the sizes settle most pairs, disjoint signatures
// show that there is nothing in common, and only the rest are walked.
inline bool pair_fits(const xln_pair_test_t& test, int i, int j) {
    int na = test.count[i], nb = test.count[j];
    int needed = na + nb - test.MAX_UNION_FANIN;
    int most = na < nb ? na : nb;
    if (needed > most || needed > test.MAX_COMMON_FANIN)
        return false;
    if (needed <= 0 && most <= test.MAX_COMMON_FANIN)
        return true;
    if (needed > 0 && (test.signature[i] & test.signature[j]) == 0)
        return false;
    return common_within(test.fanins.data() + test.start[i], na, test.fanins.data() + test.start[j],
                         nb, needed, test.MAX_COMMON_FANIN);
}

// The candidates that share each fanin, and for one candidate at a time the
// number of fanins it has in common with each of those (0 for the others).
struct shared_fanins {
    const xln_pair_test_t& test;
    std::vector<int> group_of;    // per entry of test.fanins: the group of its fanin
    std::vector<int> group_start; // group g: members[group_start[g] .. group_start[g + 1] - 1]
    std::vector<int> members;     // candidates, ascending within a group (once per listing)
    std::vector<int> common;      // per candidate, for the candidate last shared
    std::vector<int> sharing;     // the candidates with common > 0

    explicit shared_fanins(const xln_pair_test_t& pairs)
        : test(pairs), common(pairs.count.size(), 0) {
        /* the fanin entries ordered by fanin, then by candidate */
        int candidates = (int)test.count.size();
        std::vector<std::pair<uintptr_t, int>> entries;
        for (int c = 0; c < candidates; c++)
            for (int f = 0; f < test.count[c]; f++)
                entries.push_back({(uintptr_t)test.fanins[test.start[c] + f], c});
        std::vector<long> entry_of(entries.size());
        for (std::size_t e = 0; e < entries.size(); e++)
            entry_of[e] = (long)e;
        std::sort(entry_of.begin(), entry_of.end(),
                  [&](long x, long y) { return entries[x] < entries[y]; });

        /* a group per distinct fanin */
        group_of.resize(entries.size());
        for (std::size_t k = 0; k < entry_of.size(); k++) {
            long e = entry_of[k];
            if (k == 0 || entries[e].first != entries[entry_of[k - 1]].first)
                group_start.push_back((int)members.size());
            group_of[e] = (int)group_start.size() - 1;
            members.push_back(entries[e].second);
        }
        group_start.push_back((int)members.size());
    }

    // Counts the fanins each other candidate has in common with c. A fanin
    // that a node lists more than once counts as often as the one of the
    // two that lists it fewer times, as in a walk along both sorted lists.
    void share(int c) {
        long end = test.start[c] + test.count[c];
        for (long e = test.start[c]; e < end;) {
            /* a fanin of c, listed `times` times */
            int g = group_of[e], times = 0;
            for (; e < end && group_of[e] == g; e++)
                times++;
            /* the candidates listing it, each in a run of its own */
            for (int k = group_start[g]; k < group_start[g + 1];) {
                int j = members[k], listed = 0;
                for (; k < group_start[g + 1] && members[k] == j; k++)
                    listed++;
                if (j == c)
                    continue;
                if (common[j] == 0)
                    sharing.push_back(j);
                common[j] += std::min(times, listed);
            }
        }
    }

    void unshare() {
        for (int j : sharing)
            common[j] = 0;
        sharing.clear();
    }

    // Whether c and j, sharing `common[j]` fanins, fit one block.
    bool fits(int c, int j) const {
        int needed = test.count[c] + test.count[j] - test.MAX_UNION_FANIN;
        return common[j] >= needed && common[j] <= test.MAX_COMMON_FANIN;
    }

    // The largest size of a candidate that fits c without a common fanin,
    // or -1.
    int largest_free_partner(int c) const {
        if (test.MAX_COMMON_FANIN < 0)
            return -1;
        return std::max(-1, test.MAX_UNION_FANIN - test.count[c]);
    }
};

// The candidates with open pairs by size, each list ascending; a candidate
// without open pairs leaves its list when the list is next read whole.
struct open_rows {
    std::vector<std::vector<int>> of_size;

    // The candidate with the fewest open pairs, the first among equals, or
    // -1; the lists are cleared of candidates without open pairs.
    int shortest(const std::vector<int>& length) {
        int a = -1;
        for (std::vector<int>& rows : of_size) {
            std::size_t kept = 0;
            for (int i : rows) {
                if (length[i] == 0)
                    continue;
                rows[kept++] = i;
                if (a < 0 || length[i] < length[a] || (length[i] == length[a] && i < a))
                    a = i;
            }
            rows.resize(kept);
        }
        return a;
    }
};

// Calls visit(j) for every partner j of c with open pairs, until visit
// returns false: first those sharing a fanin with c, then by size those
// that fit without one.
template <class Visit>
void visit_open_partners(shared_fanins& shared, open_rows& rows, const std::vector<int>& length,
                         int c, Visit visit) {
    shared.share(c);
    bool going = true;
    for (std::size_t k = 0; going && k < shared.sharing.size(); k++) {
        int j = shared.sharing[k];
        if (length[j] > 0 && shared.fits(c, j))
            going = visit(j);
    }
    int largest = std::min(shared.largest_free_partner(c), (int)rows.of_size.size() - 1);
    for (int size = 0; going && size <= largest; size++)
        for (std::size_t k = 0; going && k < rows.of_size[size].size(); k++) {
            int j = rows.of_size[size][k];
            if (j != c && length[j] > 0 && shared.common[j] == 0)
                going = visit(j);
        }
    shared.unshare();
}

} // namespace

xln_pair_test_t xln_merge_pair_test(array_t* fanins, int MAX_COMMON_FANIN, int MAX_UNION_FANIN) {
    xln_pair_test_t test;
    test.MAX_COMMON_FANIN = MAX_COMMON_FANIN;
    test.MAX_UNION_FANIN = MAX_UNION_FANIN;
    for (int i = 0; i < array_length(fanins); i++) {
        array_t* sorted = array_item(array_t*, fanins, i);
        uint64_t signature = 0;
        test.start.push_back((long)test.fanins.size());
        test.count.push_back(array_length(sorted));
        for (int f = 0; f < array_length(sorted); f++) {
            node_t* fanin = array_item(node_t*, sorted, f);
            test.fanins.push_back(fanin);
            signature |= signature_bit(fanin);
        }
        test.signature.push_back(signature);
    }
    return test;
}

sm_matrix_t* xln_merge_pair_matrix(const xln_pair_test_t& test) {
    /* column k is the k-th pair by lower, then higher member */
    sm_matrix_t* matrix = sm_allocate();
    int candidates = (int)test.count.size(), column = 0;
    for (int i = 0; i < candidates; i++) {
        for (int j = i + 1; j < candidates; j++) {
            if (!pair_fits(test, i, j))
                continue;
            sm_insert(matrix, i, column);
            sm_insert(matrix, j, column);
            column++;
        }
    }
    return matrix;
}

void xln_merge_greedy(const xln_pair_test_t& test, array_t* candidates, array_t* first,
                      array_t* second) {
    int count = (int)test.count.size();
    shared_fanins shared(test);
    int largest_size = 0;
    for (int c = 0; c < count; c++)
        largest_size = std::max(largest_size, test.count[c]);

    /* every candidate's number of pairs: those without a common fanin
       counted by size, less those among them that share one, plus the
       sharing ones that fit */
    std::vector<int> up_to_size(largest_size + 1, 0);
    for (int c = 0; c < count; c++)
        up_to_size[test.count[c]]++;
    for (int size = 1; size <= largest_size; size++)
        up_to_size[size] += up_to_size[size - 1];
    std::vector<int> length(count, 0);
    for (int c = 0; c < count; c++) {
        int largest = std::min(shared.largest_free_partner(c), largest_size);
        int pairs = largest >= 0 ? up_to_size[largest] : 0;
        if (test.count[c] <= largest)
            pairs--; /* c itself */
        shared.share(c);
        for (int j : shared.sharing) {
            if (test.count[j] <= largest)
                pairs--;
            if (shared.fits(c, j))
                pairs++;
        }
        shared.unshare();
        length[c] = pairs;
    }

    /* the candidates with pairs, by size */
    open_rows rows;
    rows.of_size.resize(largest_size + 1);
    for (int c = 0; c < count; c++)
        if (length[c] > 0)
            rows.of_size[test.count[c]].push_back(c);

    /* as on the pair matrix, where a row's partners are in increasing order:
       the shortest row and its shortest partner (the first among equals),
       then every other pair of the two closed */
    std::vector<int> open;
    for (int a; (a = rows.shortest(length)) >= 0;) {
        open.clear();
        visit_open_partners(shared, rows, length, a, [&](int j) {
            open.push_back(j);
            return (int)open.size() < length[a];
        });
        int b = -1;
        for (int j : open)
            if (b < 0 || length[j] < length[b] || (length[j] == length[b] && j < b))
                b = j;
        if (b < 0) {
            length[a] = 0;
            continue;
        }
        array_store_last(node_t*, first, array_item(node_t*, candidates, a));
        array_store_last(node_t*, second, array_item(node_t*, candidates, b));
        for (int j : open)
            length[j]--;
        length[a] = 0;
        int closing = length[b];
        if (closing > 0)
            visit_open_partners(shared, rows, length, b, [&](int j) {
                length[j]--;
                return --closing > 0;
            });
        length[b] = 0;
    }
}
