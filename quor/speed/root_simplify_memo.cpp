// The simplified function of a collapsed region's root, remembered by the
// function it was simplified from. The divisor transformations simplify the
// same collapsed root once per variant, and the same functions come back
// pass after pass and region after region (a tree of like gates collapses
// to like roots); the minimiser's answer depends only on the cover and the
// fanins' order by id, and its fanins are some of the root's, so an equal
// key gives the same cover over the fanins at the same places again.
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "network/network.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

// Memory is bounded by dropping every entry when the count reaches this.
constexpr std::size_t MEMO_LIMIT = 4096;

struct simplified_root_t {
    std::vector<int> fanins; // places in the root's fanin array, in fanin order
    set_family_t* F = nullptr;
    bool fanins_distinct = false;
    bool cover_minimal = false;
    bool left = false; // every cover stays too wide: the root is left as it is
};

std::unordered_map<std::string, simplified_root_t>& memo() {
    static std::unordered_map<std::string, simplified_root_t> entries;
    return entries;
}

void append_word(std::string& key, unsigned int word) { key.append((const char*)&word, sizeof word); }

// The fanin count, the fanins' ranks by id, and the cover word for word
// (set headers included).
std::string key_of(node_t* root) {
    std::string key;
    append_word(key, (unsigned int)root->nin);
    for (int i = 0; i < root->nin; i++) {
        unsigned int rank = 0;
        for (int j = 0; j < root->nin; j++)
            rank += root->fanin[j]->id < root->fanin[i]->id;
        append_word(key, rank);
    }
    const set_family_t* F = root->F;
    append_word(key, (unsigned int)F->sf_size);
    append_word(key, (unsigned int)F->set_words);
    append_word(key, (unsigned int)F->count);
    key.append((const char*)F->data, sizeof(unsigned int) * (std::size_t)F->count * F->set_words);
    return key;
}

// The place of a fanin in the root's fanin array; -1 when it is none.
int place_of(node_t* root, node_t* fanin) {
    for (int j = 0; j < root->nin; j++)
        if (root->fanin[j] == fanin)
            return j;
    return -1;
}

// The remembered function laid on the root over its own fanins.
void apply(node_t* root, const simplified_root_t& entry) {
    int nin = (int)entry.fanins.size();
    node_t** fanin = nin > 0 ? ALLOC(node_t*, nin) : nullptr;
    for (int i = 0; i < nin; i++)
        fanin[i] = root->fanin[entry.fanins[i]];
    node_replace_internal(root, fanin, nin, sf_save(entry.F));
    root->fanins_distinct = entry.fanins_distinct;
    root->cover_minimal = entry.cover_minimal;
}

// True when the root is too wide a region root and its cover is made of
// cubes over distinct fanins that conflict pairwise in two variables or
// more. No such cube can then grow (the cube beside it across any of its
// literals meets no cube of the cover, so it lies in the off-set), and the
// cubes are disjoint: each is the only prime through its minterms, so every
// minimiser keeps a cube inside each of them. The root stays too wide, and
// the containment pass gives the same cubes without the search.
bool wide_and_apart(node_t* root) {
    const set_family_t* F = root->F;
    int nin = root->nin;
    if (!F || !sp_region_too_wide(root) || nin > 64 || F->sf_size != 2 * nin)
        return false;
    for (int i = 0; i < nin; i++)
        for (int j = 0; j < i; j++)
            if (root->fanin[i] == root->fanin[j])
                return false;

    /* each cube as the masks of its positive and its negative literals */
    std::vector<std::pair<unsigned long long, unsigned long long>> cubes(F->count);
    for (int k = 0; k < F->count; k++) {
        const unsigned int* cube = sf_set(F, k);
        unsigned long long positive = 0, negative = 0;
        for (int i = 0; i < nin; i++) {
            int low = is_in_set(cube, 2 * i), high = is_in_set(cube, 2 * i + 1);
            if (!low && !high)
                return false;
            if (low != high)
                (high ? positive : negative) |= 1ull << i;
        }
        cubes[k] = {positive, negative};
    }
    for (std::size_t a = 0; a < cubes.size(); a++)
        for (std::size_t b = 0; b < a; b++) {
            unsigned long long conflicts =
                (cubes[a].first & cubes[b].second) | (cubes[a].second & cubes[b].first);
            if ((conflicts & (conflicts - 1)) == 0)
                return false;
        }
    return true;
}

} // namespace

void sp_simplify_region_root(node_t* root) {
    std::string key = key_of(root);
    auto& entries = memo();
    auto found = entries.find(key);
    if (found != entries.end()) {
        if (!found->second.left)
            apply(root, found->second);
        return;
    }

    /* no minimiser can make it narrow enough: the caller leaves it undecomposed */
    simplified_root_t entry;
    if (sp_region_stays_too_wide(root)) {
        entry.left = true;
        if (entries.size() >= MEMO_LIMIT)
            sp_release_simplified_roots();
        entries.emplace(std::move(key), std::move(entry));
        return;
    }

    node_t* simplified =
        node_simplify(root, nullptr, wide_and_apart(root) ? SIM_SCC : SIM_NOCOMP);
    bool placed = true;
    for (int i = 0; i < simplified->nin && placed; i++) {
        entry.fanins.push_back(place_of(root, simplified->fanin[i]));
        placed = entry.fanins.back() >= 0;
    }
    entry.fanins_distinct = simplified->fanins_distinct;
    entry.cover_minimal = simplified->cover_minimal;
    entry.F = placed ? sf_save(simplified->F) : nullptr;
    node_replace(root, simplified);
    if (!placed)
        return;

    if (entries.size() >= MEMO_LIMIT)
        sp_release_simplified_roots();
    entries.emplace(std::move(key), std::move(entry));
}

void sp_release_simplified_roots() {
    for (auto& [key, entry] : memo())
        if (entry.F)
            sf_free(entry.F);
    memo().clear();
}
