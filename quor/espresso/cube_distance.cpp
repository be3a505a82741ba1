// Per-cube primitives over the current cube space: full rows, distances,
// lowering, consensus, the single active variable and shared activity.
// Binary variables are handled 16 to a word.
#include "espresso/espresso.h"

namespace {

// Even bits of a word: one bit per binary variable.
constexpr unsigned int binary_mask = 0x55555555u;

// Even bit set for each binary variable with neither part present in x.
inline unsigned int empty_pairs(unsigned int x) { return ~(x | x >> 1); }

// Even bit set for each binary variable with not both parts present in x.
inline unsigned int partial_pairs(unsigned int x) { return ~(x & x >> 1); }

// Both parts of each binary variable marked by an even bit.
inline unsigned int both_parts(unsigned int d) { return d | d << 1; }

// The binary mask of data word w.
inline unsigned int binary_word_mask(int w) {
    return w == cube.binary_last_word ? cube.binary_last_mask : binary_mask;
}

// 1 when a AND b has a part of multiple-valued variable v.
inline int mv_intersects(const unsigned int* a, const unsigned int* b, int v) {
    const unsigned int* mask = cube.var_parts[v];
    for (int w = cube.var_first_word[v]; w <= cube.var_last_word[v]; w++)
        if (a[w] & b[w] & mask[w])
            return 1;
    return 0;
}

} // namespace

int full_row(const unsigned int* p, const unsigned int* cof) {
    const unsigned int* full = cube.full_cube;
    for (int w = set_word_count(p); w > 0; w--)
        if ((p[w] | cof[w]) != full[w])
            return 0;
    return 1;
}

int cdist0(const unsigned int* a, const unsigned int* b) {
    /* binary variables, the partly filled last word first */
    int last = cube.binary_last_word;
    if (last != -1) {
        unsigned int x = a[last] & b[last];
        if (empty_pairs(x) & cube.binary_last_mask)
            return 0;
        for (int w = 1; w < last; w++) {
            x = a[w] & b[w];
            if (empty_pairs(x) & binary_mask)
                return 0;
        }
    }

    /* multiple-valued variables */
    for (int v = cube.num_binary_vars; v < cube.num_vars; v++)
        if (!mv_intersects(a, b, v))
            return 0;
    return 1;
}

int cdist01(const unsigned int* a, const unsigned int* b) {
    int dist = 0;

    /* binary variables */
    int last = cube.binary_last_word;
    if (last != -1) {
        unsigned int x = a[last] & b[last];
        if ((x = empty_pairs(x) & cube.binary_last_mask))
            if ((dist = word_ones(x)) > 1)
                return 2;
        for (int w = 1; w < last; w++) {
            x = a[w] & b[w];
            if ((x = empty_pairs(x) & binary_mask)) {
                if (dist == 1)
                    return 2;
                if ((dist += word_ones(x)) > 1)
                    return 2;
            }
        }
    }

    /* multiple-valued variables */
    for (int v = cube.num_binary_vars; v < cube.num_vars; v++)
        if (!mv_intersects(a, b, v) && ++dist > 1)
            return 2;
    return dist;
}

int cdist(const unsigned int* a, const unsigned int* b) {
    int dist = 0;
    int last = cube.binary_last_word;
    if (last != -1) {
        for (int w = 1; w <= last; w++) {
            unsigned int x = empty_pairs(a[w] & b[w]) & binary_word_mask(w);
            if (x)
                dist += word_ones(x);
        }
    }
    for (int v = cube.num_binary_vars; v < cube.num_vars; v++)
        if (!mv_intersects(a, b, v))
            dist++;
    return dist;
}

set_t force_lower(set_t lowered, const unsigned int* a, const unsigned int* b) {
    int last = cube.binary_last_word;
    if (last != -1) {
        for (int w = 1; w <= last; w++) {
            unsigned int d = empty_pairs(a[w] & b[w]) & binary_word_mask(w);
            if (d)
                lowered[w] |= a[w] & both_parts(d);
        }
    }
    for (int v = cube.num_binary_vars; v < cube.num_vars; v++) {
        if (mv_intersects(a, b, v))
            continue;
        const unsigned int* mask = cube.var_parts[v];
        for (int w = cube.var_first_word[v]; w <= cube.var_last_word[v]; w++)
            lowered[w] |= a[w] & mask[w];
    }
    return lowered;
}

void consensus(set_t r, const unsigned int* a, const unsigned int* b) {
    set_clear(r, cube.num_parts);

    /* binary variables: the common parts, or both parts where none is common */
    int last = cube.binary_last_word;
    if (last != -1) {
        for (int w = 1; w <= last; w++) {
            r[w] = a[w] & b[w];
            unsigned int d = empty_pairs(r[w]) & binary_word_mask(w);
            if (d)
                r[w] |= (a[w] | b[w]) & both_parts(d);
        }
    }

    /* multiple-valued variables: the common parts, else the union */
    for (int v = cube.num_binary_vars; v < cube.num_vars; v++) {
        const unsigned int* mask = cube.var_parts[v];
        int first = cube.var_first_word[v], last_word = cube.var_last_word[v];
        unsigned int common = 0;
        for (int w = first; w <= last_word; w++)
            common |= a[w] & b[w] & mask[w];
        for (int w = first; w <= last_word; w++)
            r[w] |= (common ? a[w] & b[w] : a[w] | b[w]) & mask[w];
    }
}

int cactive(const unsigned int* a) {
    int active = -1, count = 0;

    /* binary variables not full */
    int last = cube.binary_last_word;
    if (last != -1) {
        for (int w = last; w > 0; w--) {
            unsigned int x = partial_pairs(a[w]) & binary_word_mask(w);
            if (!x)
                continue;
            if ((count += word_ones(x)) > 1)
                return -1;
            active = (w - 1) * 16 + bit_index(x) / 2;
        }
    }

    /* multiple-valued variables not full */
    for (int v = cube.num_binary_vars; v < cube.num_vars; v++) {
        const unsigned int* mask = cube.var_parts[v];
        for (int w = cube.var_first_word[v]; w <= cube.var_last_word[v]; w++) {
            if (mask[w] & ~a[w]) {
                if (++count > 1)
                    return -1;
                active = v;
                break;
            }
        }
    }
    return count == 1 ? active : -1;
}

int ccommon(const unsigned int* a, const unsigned int* b, const unsigned int* cof) {
    /* binary variables not full in both */
    int last = cube.binary_last_word;
    if (last != -1) {
        for (int w = last; w > 0; w--) {
            unsigned int x = a[w] | cof[w], y = b[w] | cof[w];
            if (partial_pairs(x) & partial_pairs(y) & binary_word_mask(w))
                return 1;
        }
    }

    /* multiple-valued variables not full in both */
    for (int v = cube.num_binary_vars; v < cube.num_vars; v++) {
        const unsigned int* mask = cube.var_parts[v];
        int first = cube.var_first_word[v], last_word = cube.var_last_word[v];
        bool a_partial = false;
        for (int w = first; w <= last_word && !a_partial; w++)
            a_partial = (mask[w] & ~(a[w] | cof[w])) != 0;
        if (!a_partial)
            continue;
        for (int w = first; w <= last_word; w++)
            if (mask[w] & ~(b[w] | cof[w]))
                return 1;
    }
    return 0;
}
