// The price of a kernel in the timing-driven kernel search (delay estimate and
// literal saving of the kernel and of its quotient, each reduced to its
// cubes on early inputs), computed on literal masks of the node's cubes
// instead of through the kernel's and the quotient's nodes.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "extract/extract.h"
#include "speed/speed_internal.h"

namespace {

constexpr uint64_t even_bits = 0x5555555555555555ull;

// The two parts of variable i of a cube: 1 complemented, 2 positive, 3
// absent, 0 empty.
unsigned int variable_bits(const unsigned int* cube, int i) {
    return (cube[(2 * i) / 32 + 1] >> ((2 * i) % 32)) & 3u;
}

// The literal mask of a cube over nin fanins, the fanin i at position[i];
// false when a variable is empty.
bool literal_mask(const unsigned int* cube, int nin, const int* position, literal_mask_t* mask) {
    *mask = literal_mask_t();
    for (int i = 0; i < nin; i++) {
        unsigned int bits = variable_bits(cube, i);
        if (bits == 0)
            return false;
        if (bits != 3)
            mask->set(2 * position[i] + (bits == 2 ? 1 : 0));
    }
    return true;
}

// The variables a cube's literals are on: bit 2i for fanin i.
literal_mask_t variables_of(const literal_mask_t& literals) {
    literal_mask_t variables;
    for (int w = 0; w < literal_mask_t::words; w++)
        variables.word[w] = (literals.word[w] | literals.word[w] >> 1) & even_bits;
    return variables;
}

int literal_count(const std::vector<literal_mask_t>& cubes) {
    int literals = 0;
    for (const literal_mask_t& cube : cubes)
        literals += cube.count();
    return literals;
}

// Whether some cube contains another or repeats it (a cube with no literal
// contains every cube).
bool has_contained_cube(const std::vector<literal_mask_t>& cubes) {
    for (size_t a = 0; a < cubes.size(); a++)
        for (size_t b = 0; b < cubes.size(); b++)
            if (a != b && cubes[a].within(cubes[b]))
                return true;
    return false;
}

// The cubes reading no late input.
std::vector<literal_mask_t> early_cubes(const std::vector<literal_mask_t>& cubes, const literal_mask_t& late) {
    std::vector<literal_mask_t> early;
    for (const literal_mask_t& cube : cubes)
        if (!cube.meets(late))
            early.push_back(cube);
    return early;
}

// Calls visit(i) for every bit i of the words, in increasing order.
template <typename Visit> void for_each_bit(const uint64_t* words, int count, Visit visit) {
    for (int w = 0; w < count; w++)
        for (uint64_t rest = words[w]; rest; rest &= rest - 1)
            visit(64 * w + __builtin_ctzll(rest));
}

// The algebraic quotient of the node's cubes by the divisor's: a dividend
// cube matches a divisor cube when it holds exactly that cube's literals
// among the divisor's literals (found through the node's cubes of each
// literal); the quotient holds what matches every divisor cube, the
// divisor cube's literals removed.
std::vector<literal_mask_t> quotient_of(const speed_kernel_pricing_t& pricing,
                                        const std::vector<literal_mask_t>& divisor) {
    std::vector<literal_mask_t> quotient;
    const std::vector<literal_mask_t>& dividend = pricing.cubes;
    if (dividend.size() < divisor.size())
        return quotient;
    literal_mask_t divisor_literals;
    for (const literal_mask_t& cube : divisor)
        divisor_literals = divisor_literals | cube;
    int words = pricing.cube_words;
    std::vector<uint64_t> matches(words);
    std::vector<literal_mask_t> candidates;
    for (const literal_mask_t& d : divisor) {
        /* the node's cubes with d's literals and none other of the divisor's */
        std::copy(pricing.every_cube.begin(), pricing.every_cube.end(), matches.begin());
        for_each_bit(divisor_literals.word, literal_mask_t::words, [&](int literal) {
            const uint64_t* holding = &pricing.cubes_with[(size_t)literal * words];
            bool in_d = (d.word[literal / 64] >> (literal % 64)) & 1;
            for (int w = 0; w < words; w++)
                matches[w] &= in_d ? holding[w] : ~holding[w];
        });
        for_each_bit(matches.data(), words,
                     [&](int c) { candidates.push_back(dividend[c].without(d)); });
    }
    std::sort(candidates.begin(), candidates.end());
    for (size_t first = 0, end; first < candidates.size(); first = end) {
        for (end = first + 1; end < candidates.size() && candidates[end] == candidates[first]; end++) {
        }
        if (end - first == divisor.size())
            quotient.push_back(candidates[first]);
    }
    return quotient;
}

// The delay estimate and literal saving of a divisor with its quotient, as
// `node_evaluate` gives them for their nodes.
void evaluate_masks(const speed_kernel_pricing_t& pricing, const std::vector<literal_mask_t>& divisor,
                    const std::vector<literal_mask_t>& quotient, double* t, double* a) {
    literal_mask_t variables;
    for (const literal_mask_t& cube : divisor)
        variables = variables | variables_of(cube);
    double min = 10000.0, max = -10000.0;
    for (int w = 0; w < literal_mask_t::words; w++) {
        for (uint64_t rest = variables.word[w]; rest; rest &= rest - 1) {
            int fanin = (64 * w + __builtin_ctzll(rest)) / 2;
            min = std::min(min, pricing.earliest[fanin]);
            max = std::max(max, pricing.latest[fanin]);
        }
    }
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

// The price of a kernel given by its cubes' masks; false when one contains
// another or the quotient other than the constant 1 has a cube without
// literals.
bool price_cubes(const speed_kernel_pricing_t& pricing, const std::vector<literal_mask_t>& cubes,
                 speed_kernel_price_t* price) {
    if (has_contained_cube(cubes))
        return false;

    /* the kernel on early inputs; none left offers nothing */
    std::vector<literal_mask_t> divisor = early_cubes(cubes, pricing.late);
    price->candidates = 0;
    if (divisor.empty())
        return true;

    /* the quotient: the constant 1 (the divisor is part of the node's
       cubes and divides nothing else) offers nothing; any other with a cube
       without literals is left to the nodes; then on early inputs too */
    std::vector<literal_mask_t> quotient = quotient_of(pricing, divisor);
    if (quotient.size() == 1 && quotient[0].empty())
        return true;
    if (std::any_of(quotient.begin(), quotient.end(),
                    [](const literal_mask_t& cube) { return cube.empty(); }))
        return false;
    quotient = early_cubes(quotient, pricing.late);

    /* both are offered */
    price->candidates = 2;
    evaluate_masks(pricing, divisor, quotient, &price->kernel_t, &price->kernel_a);
    if (quotient.empty())
        price->quotient_t = price->quotient_a = 10000.0;
    else
        evaluate_masks(pricing, quotient, divisor, &price->quotient_t, &price->quotient_a);
    return true;
}

} // namespace

bool speed_kernel_pricing_init(node_t* node, speed_options_t* options, double limit,
                               speed_kernel_pricing_t* pricing) {
    /* nodes of up to 512 distinct fanins, their arrivals read without a
       message, no debugging output to repeat */
    int nin = node_num_fanin(node);
    if (options->debug || nin > literal_mask_t::max_fanins || !node->F)
        return false;
    *pricing = speed_kernel_pricing_t();
    pricing->node = node;
    for (int i = 0; i < nin; i++) {
        node_t* fanin = node_get_fanin(node, i);
        for (int j = 0; j < i; j++)
            if (node_get_fanin(node, j) == fanin)
                return false;
        if (!speed_arrival_read_is_silent(fanin, options))
            return false;
        delay_time_t arrival;
        speed_delay_arrival_time(fanin, options, &arrival);
        pricing->earliest.push_back(std::min(arrival.rise, arrival.fall));
        pricing->latest.push_back(std::max(arrival.rise, arrival.fall));
        if (options->del_crit_cubes && pricing->latest.back() > limit)
            pricing->late = pricing->late | literal_mask_t::of_variable(i);
        pricing->fanins.push_back({fanin, i});
    }
    std::sort(pricing->fanins.begin(), pricing->fanins.end());

    /* the cubes as masks, none containing another */
    std::vector<int> identity(nin);
    for (int i = 0; i < nin; i++)
        identity[i] = i;
    for (int c = 0; c < node->F->count; c++) {
        literal_mask_t mask;
        if (!literal_mask(node_get_cube(node, c), nin, identity.data(), &mask))
            return false;
        pricing->cubes.push_back(mask);
    }

    /* by literal, the cubes holding it */
    int count = (int)pricing->cubes.size();
    pricing->cube_words = std::max(1, (count + 63) / 64);
    pricing->every_cube.assign(pricing->cube_words, 0);
    pricing->cubes_with.assign((size_t)64 * literal_mask_t::words * pricing->cube_words, 0);
    for (int c = 0; c < count; c++) {
        pricing->every_cube[c / 64] |= 1ull << (c % 64);
        for_each_bit(pricing->cubes[c].word, literal_mask_t::words, [&](int literal) {
            pricing->cubes_with[(size_t)literal * pricing->cube_words + c / 64] |= 1ull << (c % 64);
        });
    }
    return !has_contained_cube(pricing->cubes);
}

bool speed_kernel_price(const speed_kernel_pricing_t& pricing, node_t* kernel,
                        speed_kernel_price_t* price) {
    /* the kernel's cubes over the node's fanins, every fanin used, none
       empty or containing another */
    int nin = node_num_fanin(kernel);
    std::vector<int> position(nin);
    for (int i = 0; i < nin; i++) {
        auto found = std::lower_bound(pricing.fanins.begin(), pricing.fanins.end(),
                                      std::make_pair(node_get_fanin(kernel, i), 0));
        if (found == pricing.fanins.end() || found->first != node_get_fanin(kernel, i))
            return false;
        position[i] = found->second;
    }
    std::vector<literal_mask_t> cubes;
    literal_mask_t used;
    for (int c = 0; c < kernel->F->count; c++) {
        literal_mask_t mask;
        if (!literal_mask(node_get_cube(kernel, c), nin, position.data(), &mask) || mask.empty())
            return false;
        cubes.push_back(mask);
        used = used | variables_of(mask);
    }
    if (used.count() != nin)
        return false;
    return price_cubes(pricing, cubes, price);
}

bool speed_kernel_price_cubes(const speed_kernel_pricing_t& pricing, const ex_kernel_cubes_t* kernel,
                              speed_kernel_price_t* price) {
    /* literal columns (2i the fanin i, 2i + 1 its complement) to masks
       (2i + 1 the fanin i, 2i its complement); every fanin of the kernel is
       used; none empty */
    std::vector<literal_mask_t> cubes(kernel->count);
    for (int c = 0; c < kernel->count; c++) {
        const uint64_t* bits = kernel->bits + (size_t)c * kernel->words;
        for (int w = 0; w < kernel->words; w++) {
            uint64_t swapped = ((bits[w] & even_bits) << 1) | ((bits[w] >> 1) & even_bits);
            if (w < literal_mask_t::words)
                cubes[c].word[w] = swapped;
            else if (swapped)
                return false;
        }
        if (cubes[c].empty())
            return false;
    }
    return price_cubes(pricing, cubes, price);
}
