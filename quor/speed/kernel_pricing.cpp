// The price of a kernel in the timing-driven kernel search (delay estimate and
// literal saving of the kernel and of its quotient, each reduced to its
// cubes on early inputs), computed on literal masks of the node's cubes
// instead of through the kernel's and the quotient's nodes. Masks are as
// wide as the node's fanins need, so a narrow node prices on single words.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "extract/extract.h"
#include "speed/speed_internal.h"

namespace {

constexpr uint64_t even_bits = 0x5555555555555555ull;

// The literals of a cube over up to 32 * W fanins: bit 2i for the
// complemented literal of fanin i, bit 2i+1 for the positive one.
template <int W> struct mask_t {
    static constexpr int words = W;
    uint64_t word[W];

    static mask_t none() {
        mask_t mask;
        std::fill(mask.word, mask.word + W, 0);
        return mask;
    }
    static mask_t of(const uint64_t* words) {
        mask_t mask;
        std::copy(words, words + W, mask.word);
        return mask;
    }
    void set(int bit) { word[bit / 64] |= 1ull << (bit % 64); }
    mask_t operator|(const mask_t& other) const {
        mask_t mask;
        for (int w = 0; w < W; w++)
            mask.word[w] = word[w] | other.word[w];
        return mask;
    }
    mask_t without(const mask_t& other) const {
        mask_t mask;
        for (int w = 0; w < W; w++)
            mask.word[w] = word[w] & ~other.word[w];
        return mask;
    }
    // Every literal of this one is in `other`.
    bool within(const mask_t& other) const {
        for (int w = 0; w < W; w++)
            if (word[w] & ~other.word[w])
                return false;
        return true;
    }
    bool meets(const mask_t& other) const {
        for (int w = 0; w < W; w++)
            if (word[w] & other.word[w])
                return true;
        return false;
    }
    bool empty() const {
        for (int w = 0; w < W; w++)
            if (word[w])
                return false;
        return true;
    }
    int count() const {
        int bits = 0;
        for (int w = 0; w < W; w++) {
            /* bits of each 2, 4 and 8 bits, then of the whole word */
            uint64_t x = word[w];
            x = x - ((x >> 1) & 0x5555555555555555ull);
            x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
            x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
            bits += (int)((x * 0x0101010101010101ull) >> 56);
        }
        return bits;
    }
    // The variables the literals are on: bit 2i for fanin i.
    mask_t variables() const {
        mask_t mask;
        for (int w = 0; w < W; w++)
            mask.word[w] = (word[w] | word[w] >> 1) & even_bits;
        return mask;
    }
    bool operator<(const mask_t& other) const {
        for (int w = 0; w < W; w++)
            if (word[w] != other.word[w])
                return word[w] < other.word[w];
        return false;
    }
    bool operator==(const mask_t& other) const {
        for (int w = 0; w < W; w++)
            if (word[w] != other.word[w])
                return false;
        return true;
    }
};

// The two parts of variable i of a cube: 1 complemented, 2 positive, 3
// absent, 0 empty.
unsigned int variable_bits(const unsigned int* cube, int i) {
    return (cube[(2 * i) / 32 + 1] >> ((2 * i) % 32)) & 3u;
}

// The literal mask of a cube over nin fanins into `words` words, the fanin i
// at position[i]; false when a variable is empty.
bool literal_mask(const unsigned int* cube, int nin, const int* position, uint64_t* mask, int words) {
    std::fill(mask, mask + words, 0);
    for (int i = 0; i < nin; i++) {
        unsigned int bits = variable_bits(cube, i);
        if (bits == 0)
            return false;
        if (bits != 3) {
            int bit = 2 * position[i] + (bits == 2 ? 1 : 0);
            mask[bit / 64] |= 1ull << (bit % 64);
        }
    }
    return true;
}

// The literal mask of a node's cube over its nin fanins in their order,
// sixteen variables at a time; false when a variable is empty.
bool node_cube_mask(const unsigned int* cube, int nin, uint64_t* mask, int words) {
    std::fill(mask, mask + words, 0);
    for (int k = 0; 16 * k < nin; k++) {
        int variables = std::min(16, nin - 16 * k);
        uint32_t valid = variables == 16 ? ~0u : (1u << (2 * variables)) - 1;
        uint32_t parts = cube[k + 1];
        if (~(parts | parts >> 1) & 0x55555555u & valid)
            return false;
        uint32_t absent = ~parts & valid;
        uint32_t swapped = ((absent & 0x55555555u) << 1) | ((absent >> 1) & 0x55555555u);
        mask[k / 2] |= (uint64_t)swapped << (32 * (k % 2));
    }
    return true;
}

// Calls visit(i) for every bit i of the words, in increasing order.
template <typename Visit> void for_each_bit(const uint64_t* words, int count, Visit visit) {
    for (int w = 0; w < count; w++)
        for (uint64_t rest = words[w]; rest; rest &= rest - 1)
            visit(64 * w + __builtin_ctzll(rest));
}

// Masks held for one kernel's pricing, reused from kernel to kernel.
template <int W> struct scratch_t {
    std::vector<mask_t<W>> cubes, divisor, whole_quotient, quotient;
    std::vector<uint64_t> matches;
};

template <int W> scratch_t<W>& scratch() {
    static thread_local scratch_t<W> buffers;
    return buffers;
}

template <int W> const mask_t<W>* node_cubes(const speed_kernel_pricing_t& pricing) {
    return reinterpret_cast<const mask_t<W>*>(pricing.cubes.data());
}

template <int W> int literal_count(const std::vector<mask_t<W>>& cubes) {
    int literals = 0;
    for (const mask_t<W>& cube : cubes)
        literals += cube.count();
    return literals;
}

// Whether some cube contains another or repeats it (a cube with no literal
// contains every cube).
template <int W> bool has_contained_cube(const std::vector<mask_t<W>>& cubes) {
    for (size_t a = 0; a < cubes.size(); a++)
        for (size_t b = 0; b < cubes.size(); b++)
            if (a != b && cubes[a].within(cubes[b]))
                return true;
    return false;
}

// The cubes reading no late input, into `early`.
template <int W>
void early_cubes(const std::vector<mask_t<W>>& cubes, const mask_t<W>& late, std::vector<mask_t<W>>* early) {
    early->clear();
    for (const mask_t<W>& cube : cubes)
        if (!cube.meets(late))
            early->push_back(cube);
}

// The slot of a mask in the node's table of cubes.
size_t mask_hash(const uint64_t* mask, int words, size_t slots) {
    uint64_t hash = 0;
    for (int w = 0; w < words; w++)
        hash = (hash ^ mask[w]) * 0x9E3779B97F4A7C15ull;
    return (size_t)(hash ^ (hash >> 29) ^ (hash >> 47)) & (slots - 1);
}

// Whether the node has a cube of exactly these literals.
template <int W> bool node_has_cube(const speed_kernel_pricing_t& pricing, const mask_t<W>& cube) {
    const mask_t<W>* cubes = node_cubes<W>(pricing);
    size_t slots = pricing.cube_slots.size();
    for (size_t slot = mask_hash(cube.word, W, slots); pricing.cube_slots[slot] >= 0;
         slot = (slot + 1) & (slots - 1))
        if (cubes[pricing.cube_slots[slot]] == cube)
            return true;
    return false;
}

// The algebraic quotient of the node's cubes by the divisor's, into
// `quotient`: the node's cubes holding the first divisor cube's literals
// and none other of the divisor's (found through the node's cubes of each
// literal), less those literals, where that rest together with every other
// divisor cube is a cube of the node too.
template <int W>
void quotient_of(const speed_kernel_pricing_t& pricing, const std::vector<mask_t<W>>& divisor,
                 std::vector<mask_t<W>>* quotient) {
    quotient->clear();
    int count = (int)(pricing.cubes.size() / W);
    if (count < (int)divisor.size())
        return;
    const mask_t<W>* dividend = node_cubes<W>(pricing);
    mask_t<W> divisor_literals = mask_t<W>::none();
    for (const mask_t<W>& cube : divisor)
        divisor_literals = divisor_literals | cube;
    int words = pricing.cube_words;
    std::vector<uint64_t>& matches = scratch<W>().matches;
    matches.assign(pricing.every_cube.begin(), pricing.every_cube.end());
    const mask_t<W>& first = divisor[0];
    for_each_bit(divisor_literals.word, W, [&](int literal) {
        const uint64_t* holding = &pricing.cubes_with[(size_t)literal * words];
        bool in_first = (first.word[literal / 64] >> (literal % 64)) & 1;
        for (int w = 0; w < words; w++)
            matches[w] &= in_first ? holding[w] : ~holding[w];
    });
    for_each_bit(matches.data(), words, [&](int c) {
        mask_t<W> rest = dividend[c].without(first);
        for (size_t d = 1; d < divisor.size(); d++)
            if (!node_has_cube(pricing, rest | divisor[d]))
                return;
        quotient->push_back(rest);
    });
}

// The delay estimate and literal saving of a divisor with its quotient, as
// `node_evaluate` gives them for their nodes.
template <int W>
void evaluate_masks(const speed_kernel_pricing_t& pricing, const std::vector<mask_t<W>>& divisor,
                    const std::vector<mask_t<W>>& quotient, double* t, double* a) {
    mask_t<W> variables = mask_t<W>::none();
    for (const mask_t<W>& cube : divisor)
        variables = variables | cube.variables();
    double min = 10000.0, max = -10000.0;
    for_each_bit(variables.word, W, [&](int bit) {
        min = std::min(min, pricing.earliest[bit / 2]);
        max = std::max(max, pricing.latest[bit / 2]);
    });
    *a = 0;
    if (!quotient.empty()) {
        int d_cubes = (int)divisor.size(), d_literals = literal_count(divisor);
        int q_cubes = (int)quotient.size(), q_literals = literal_count(quotient);
        *a = d_cubes * q_literals + q_cubes * d_literals - (q_cubes + d_literals + q_literals);
    }
    if (variables.count() < 2) {
        *t = *a = 10000.0;
        return;
    }
    *t = 0.1 * min + 0.9 * max;
}

// The masks of cubes of literal columns (2i the fanin i, 2i + 1 its
// complement; masks have 2i + 1 the fanin i, 2i its complement), every
// fanin they read used; false when one is empty or reads beyond the masks.
template <int W> bool column_masks(const ex_kernel_cubes_t* given, std::vector<mask_t<W>>* cubes) {
    cubes->resize(given->count);
    for (int c = 0; c < given->count; c++) {
        const uint64_t* bits = given->bits + (size_t)c * given->words;
        mask_t<W>& cube = (*cubes)[c];
        cube = mask_t<W>::none();
        for (int w = 0; w < given->words; w++) {
            uint64_t swapped = ((bits[w] & even_bits) << 1) | ((bits[w] >> 1) & even_bits);
            if (w < W)
                cube.word[w] = swapped;
            else if (swapped)
                return false;
        }
        if (cube.empty())
            return false;
    }
    return true;
}

// The price of a kernel given by its cubes' masks; false when one contains
// another (looked for only when `may_contain`) or the quotient other than
// the constant 1 has a cube without literals.
// The node's quotient by the divisor, on early inputs, into the scratch
// quotient: nothing_offered when it is the constant 1 (the divisor is part of
// the node's cubes and divides nothing else), left_to_nodes when a cube
// without literals stands among others, quotient_made otherwise.
enum quotient_outcome_t { nothing_offered, left_to_nodes, quotient_made };

template <int W>
quotient_outcome_t early_quotient(const speed_kernel_pricing_t& pricing,
                                  const std::vector<mask_t<W>>& divisor, const mask_t<W>& late) {
    std::vector<mask_t<W>>& whole = scratch<W>().whole_quotient;
    quotient_of(pricing, divisor, &whole);
    if (whole.size() == 1 && whole[0].empty())
        return nothing_offered;
    if (std::any_of(whole.begin(), whole.end(), [](const mask_t<W>& cube) { return cube.empty(); }))
        return left_to_nodes;
    early_cubes(whole, late, &scratch<W>().quotient);
    return quotient_made;
}

template <int W>
bool price_cubes(const speed_kernel_pricing_t& pricing, const std::vector<mask_t<W>>& cubes,
                 bool may_contain, speed_kernel_price_t* price) {
    if (may_contain && has_contained_cube(cubes))
        return false;

    /* the kernel on early inputs; none left offers nothing */
    const mask_t<W> late = mask_t<W>::of(pricing.late.data());
    std::vector<mask_t<W>>& divisor = scratch<W>().divisor;
    early_cubes(cubes, late, &divisor);
    price->candidates = 0;
    if (divisor.empty())
        return true;

    /* the quotient */
    quotient_outcome_t outcome = early_quotient(pricing, divisor, late);
    if (outcome != quotient_made)
        return outcome == nothing_offered;
    std::vector<mask_t<W>>& quotient = scratch<W>().quotient;

    /* both are offered */
    price->candidates = 2;
    evaluate_masks(pricing, divisor, quotient, &price->kernel_t, &price->kernel_a);
    if (quotient.empty())
        price->quotient_t = price->quotient_a = 10000.0;
    else
        evaluate_masks(pricing, quotient, divisor, &price->quotient_t, &price->quotient_a);
    return true;
}

// Whether some cube of the node contains another or repeats it: a cube
// can lie within another only when it has fewer literals, so the cubes are
// taken by their literal counts, and repeats stand side by side.
template <int W> bool node_has_contained_cube(const speed_kernel_pricing_t& pricing) {
    const mask_t<W>* cubes = node_cubes<W>(pricing);
    std::vector<std::pair<int, mask_t<W>>> by_size;
    for (size_t c = 0; c < pricing.cubes.size() / W; c++)
        by_size.push_back({cubes[c].count(), cubes[c]});
    std::sort(by_size.begin(), by_size.end(),
              [](const std::pair<int, mask_t<W>>& a, const std::pair<int, mask_t<W>>& b) {
                  return a.first != b.first ? a.first < b.first : a.second < b.second;
              });
    for (size_t a = 0; a + 1 < by_size.size(); a++)
        if (by_size[a].second == by_size[a + 1].second)
            return true;
    for (size_t a = 0, larger = 0; a < by_size.size(); a++) {
        while (larger < by_size.size() && by_size[larger].first <= by_size[a].first)
            larger++;
        for (size_t b = larger; b < by_size.size(); b++)
            if (by_size[a].second.within(by_size[b].second))
                return true;
    }
    return false;
}

// The masks of a divisor's cubes, its fanins at `position` among the
// node's; false unless every fanin is used and no cube is empty.
template <int W> bool node_masks(node_t* divisor, const int* position, std::vector<mask_t<W>>* cubes) {
    int nin = node_num_fanin(divisor);
    cubes->clear();
    mask_t<W> used = mask_t<W>::none();
    for (int c = 0; c < divisor->F->count; c++) {
        mask_t<W> mask;
        if (!literal_mask(node_get_cube(divisor, c), nin, position, mask.word, W) || mask.empty())
            return false;
        cubes->push_back(mask);
        used = used | mask.variables();
    }
    return used.count() == nin;
}

template <int W>
bool price_node_kernel(const speed_kernel_pricing_t& pricing, node_t* kernel, const int* position,
                       speed_kernel_price_t* price) {
    std::vector<mask_t<W>>& cubes = scratch<W>().cubes;
    if (!node_masks(kernel, position, &cubes))
        return false;
    return price_cubes(pricing, cubes, true, price);
}

template <int W>
bool price_kernel_cubes(const speed_kernel_pricing_t& pricing, const ex_kernel_cubes_t* kernel,
                        speed_kernel_price_t* price) {
    std::vector<mask_t<W>>& cubes = scratch<W>().cubes;
    if (!column_masks(kernel, &cubes))
        return false;

    /* the node's cubes that hold a co-kernel, less its literals, or some of
       the cubes common to such kernels: since no cube of the node contains
       another, none of these does */
    return price_cubes(pricing, cubes, false, price);
}

// The price of a double-cube divisor of the node given by its cubes' masks,
// as the double-cube search prices it through the nodes: the divisor on
// early inputs offers nothing when it is empty or reads one fanin, its
// quotient nothing when it is the constant 1; a quotient on early inputs of
// fewer than two fanins is not offered (10000, -10000). False when one cube
// contains the other.
template <int W>
bool price_2c_masks(const speed_kernel_pricing_t& pricing, const std::vector<mask_t<W>>& cubes,
                    speed_2c_price_t* price) {
    if (has_contained_cube(cubes))
        return false;

    /* the divisor on early inputs */
    const mask_t<W> late = mask_t<W>::of(pricing.late.data());
    std::vector<mask_t<W>>& divisor = scratch<W>().divisor;
    early_cubes(cubes, late, &divisor);
    price->offered = false;
    mask_t<W> variables = mask_t<W>::none();
    for (const mask_t<W>& cube : divisor)
        variables = variables | cube.variables();
    if (variables.count() < 2)
        return true;

    /* the quotient */
    quotient_outcome_t outcome = early_quotient(pricing, divisor, late);
    if (outcome != quotient_made)
        return outcome == nothing_offered;
    std::vector<mask_t<W>>& quotient = scratch<W>().quotient;

    price->offered = true;
    evaluate_masks(pricing, divisor, quotient, &price->divisor_t, &price->divisor_a);
    mask_t<W> quotient_variables = mask_t<W>::none();
    for (const mask_t<W>& cube : quotient)
        quotient_variables = quotient_variables | cube.variables();
    if (quotient_variables.count() >= 2) {
        evaluate_masks(pricing, quotient, divisor, &price->quotient_t, &price->quotient_a);
    } else {
        price->quotient_t = 10000.0;
        price->quotient_a = -10000.0;
    }
    return true;
}

// The double-cube divisor given by its node, its fanins at `position` among
// the node's.
template <int W>
bool price_2c_divisor(const speed_kernel_pricing_t& pricing, node_t* node, const int* position,
                      speed_2c_price_t* price) {
    std::vector<mask_t<W>>& cubes = scratch<W>().cubes;
    if (!node_masks(node, position, &cubes))
        return false;
    return price_2c_masks(pricing, cubes, price);
}

// The double-cube divisor given by its cubes as literal columns.
template <int W>
bool price_2c_cubes(const speed_kernel_pricing_t& pricing, const ex_kernel_cubes_t* given,
                    speed_2c_price_t* price) {
    std::vector<mask_t<W>>& cubes = scratch<W>().cubes;
    if (!column_masks(given, &cubes))
        return false;
    return price_2c_masks(pricing, cubes, price);
}

// The positions among the node's fanins of the fanins of a divisor's node;
// false when one is not a fanin of the node.
bool fanin_positions(const speed_kernel_pricing_t& pricing, node_t* divisor, std::vector<int>* position) {
    int nin = node_num_fanin(divisor);
    position->resize(nin);
    for (int i = 0; i < nin; i++) {
        auto found = std::lower_bound(pricing.fanins.begin(), pricing.fanins.end(),
                                      std::make_pair(node_get_fanin(divisor, i), 0));
        if (found == pricing.fanins.end() || found->first != node_get_fanin(divisor, i))
            return false;
        (*position)[i] = found->second;
    }
    return true;
}

// Calls run with a mask of the pricing's width (its type tells the width).
template <typename Run> bool with_width(const speed_kernel_pricing_t& pricing, Run run) {
    switch (pricing.mask_words) {
    case 1:
        return run(mask_t<1>());
    case 2:
        return run(mask_t<2>());
    case 4:
        return run(mask_t<4>());
    case 8:
        return run(mask_t<8>());
    default:
        return run(mask_t<16>());
    }
}

} // namespace

bool speed_kernel_pricing_init(node_t* node, speed_options_t* options, double limit,
                               speed_kernel_pricing_t* pricing) {
    /* nodes of up to 512 distinct fanins, their arrivals read without a
       message, no debugging output to repeat */
    int nin = node_num_fanin(node);
    if (options->debug || nin > speed_kernel_pricing_t::max_fanins || !node->F)
        return false;
    *pricing = speed_kernel_pricing_t();
    pricing->node = node;
    int words = 1;
    while (32 * words < nin)
        words *= 2;
    pricing->mask_words = words;
    pricing->late.assign(words, 0);
    for (int i = 0; i < nin; i++) {
        node_t* fanin = node_get_fanin(node, i);
        if (!speed_arrival_read_is_silent(fanin, options))
            return false;
        delay_time_t arrival;
        speed_delay_arrival_time(fanin, options, &arrival);
        pricing->earliest.push_back(std::min(arrival.rise, arrival.fall));
        pricing->latest.push_back(std::max(arrival.rise, arrival.fall));
        if (options->del_crit_cubes && pricing->latest.back() > limit)
            pricing->late[i / 32] |= 3ull << (2 * (i % 32));
        pricing->fanins.push_back({fanin, i});
    }
    std::sort(pricing->fanins.begin(), pricing->fanins.end());
    for (int i = 0; i + 1 < nin; i++)
        if (pricing->fanins[i].first == pricing->fanins[i + 1].first)
            return false;

    /* the cubes as masks, none containing another */
    int count = node->F->count;
    pricing->cubes.assign((size_t)count * words, 0);
    for (int c = 0; c < count; c++)
        if (!node_cube_mask(node_get_cube(node, c), nin, &pricing->cubes[(size_t)c * words], words))
            return false;

    /* by literal, the cubes holding it */
    pricing->cube_words = std::max(1, (count + 63) / 64);
    pricing->every_cube.assign(pricing->cube_words, 0);
    pricing->cubes_with.assign((size_t)64 * words * pricing->cube_words, 0);
    for (int c = 0; c < count; c++) {
        pricing->every_cube[c / 64] |= 1ull << (c % 64);
        for_each_bit(&pricing->cubes[(size_t)c * words], words, [&](int literal) {
            pricing->cubes_with[(size_t)literal * pricing->cube_words + c / 64] |= 1ull << (c % 64);
        });
    }

    /* the cubes by their masks */
    size_t slots = 4;
    while (slots < 2 * (size_t)count)
        slots *= 2;
    pricing->cube_slots.assign(slots, -1);
    for (int c = 0; c < count; c++) {
        size_t slot = mask_hash(&pricing->cubes[(size_t)c * words], words, slots);
        while (pricing->cube_slots[slot] >= 0)
            slot = (slot + 1) & (slots - 1);
        pricing->cube_slots[slot] = c;
    }
    return !with_width(*pricing, [&](auto mask) {
        return node_has_contained_cube<decltype(mask)::words>(*pricing);
    });
}

bool speed_kernel_price(const speed_kernel_pricing_t& pricing, node_t* kernel,
                        speed_kernel_price_t* price) {
    std::vector<int> position;
    if (!fanin_positions(pricing, kernel, &position))
        return false;
    return with_width(pricing, [&](auto mask) {
        return price_node_kernel<decltype(mask)::words>(pricing, kernel, position.data(), price);
    });
}

bool speed_2c_price_cubes(const speed_kernel_pricing_t& pricing, const ex_kernel_cubes_t* divisor,
                          speed_2c_price_t* price) {
    return with_width(pricing, [&](auto mask) {
        return price_2c_cubes<decltype(mask)::words>(pricing, divisor, price);
    });
}

bool speed_2c_price(const speed_kernel_pricing_t& pricing, node_t* divisor, speed_2c_price_t* price) {
    std::vector<int> position;
    if (!fanin_positions(pricing, divisor, &position))
        return false;
    return with_width(pricing, [&](auto mask) {
        return price_2c_divisor<decltype(mask)::words>(pricing, divisor, position.data(), price);
    });
}

bool speed_kernel_price_cubes(const speed_kernel_pricing_t& pricing, const ex_kernel_cubes_t* kernel,
                              speed_kernel_price_t* price) {
    return with_width(pricing, [&](auto mask) {
        return price_kernel_cubes<decltype(mask)::words>(pricing, kernel, price);
    });
}
