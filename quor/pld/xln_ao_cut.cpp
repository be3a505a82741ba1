// The first phase of AND-OR mapping: a node's wide cubes cut into ANDs of k
// literals, worked on a copy of the cover held as literal lists in the cube
// order the node itself would have, the node rewritten once at the end.
#include <algorithm>
#include <vector>

#include "pld/xln_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// A literal of a cube: the fanin, its id and its phase.
struct literal_t {
    int id;
    bool positive;
    node_t* fanin;
};

// The literals of a cube by ascending fanin id.
using cube_t = std::vector<literal_t>;

// The order in which a node's cover stands after a substitution (its cubes
// sorted by size stamp and then by their words from the highest variable
// down): fewer literals first; then, at the highest fanin id where two cubes
// differ, a missing literal before a positive one before a complemented one.
// Negative when a goes first.
int cube_order(const cube_t& a, const cube_t& b) {
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i].id != b[i].id)
            return a[i].id > b[i].id ? 1 : -1;
        if (a[i].positive != b[i].positive)
            return a[i].positive ? -1 : 1;
    }
    return 0;
}

bool goes_before(const cube_t& a, const cube_t& b) { return cube_order(a, b) < 0; }

// Fanin counts of this size and above would overflow the size stamps the
// node package sorts cubes by, so such nodes are cut on the node itself.
const int widest_copied_node = 30000;

// The node's cover as literal lists, when the node stands as every
// substitution leaves it: its fanins distinct, in id order and all used, no
// cube containing another, the cubes in `cube_order`. False otherwise.
bool copy_cover(node_t* node, std::vector<cube_t>* cover) {
    cover->clear();
    if (!node->fanins_distinct || !node->cover_minimal)
        return false;
    for (int i = 1; i < node_num_fanin(node); i++)
        if (node_get_fanin(node, i)->id <= node_get_fanin(node, i - 1)->id)
            return false;

    /* the literals of every cube, and the fanins they use */
    std::vector<char> used(node_num_fanin(node), 0);
    long literals = 0;
    for (int c = 0; c < node_num_cube(node); c++) {
        set_t cube = node_get_cube(node, c);
        cube_t lits;
        for (int i = 0; i < node_num_fanin(node); i++) {
            unsigned int bits = pld_cube_literal(cube, i);
            if (bits == 0)
                return false;
            if (bits == 3)
                continue;
            node_t* fanin = node_get_fanin(node, i);
            lits.push_back({fanin->id, bits == 2, fanin});
            used[i] = 1;
        }
        literals += (long)lits.size();
        cover->push_back(std::move(lits));
    }
    if (std::find(used.begin(), used.end(), 0) != used.end())
        return false;
    if (node_num_fanin(node) + literals >= widest_copied_node)
        return false;
    for (std::size_t c = 1; c < cover->size(); c++)
        if (!goes_before((*cover)[c - 1], (*cover)[c]))
            return false;
    return true;
}

// Whether a cube holds every literal of a group (both by ascending id).
bool holds(const cube_t& cube, const cube_t& group) {
    std::size_t i = 0;
    for (const literal_t& literal : group) {
        while (i < cube.size() && cube[i].id < literal.id)
            i++;
        if (i == cube.size() || cube[i].id != literal.id || cube[i].positive != literal.positive)
            return false;
    }
    return true;
}

// The substitution of the AND of a group of literals into the cover: every
// cube holding the group has it replaced by the AND's positive literal. The
// AND is the newest node, so its literal comes last; the rewritten cubes
// keep their order among themselves, as do the others, and the two runs
// merge into the cover's order.
void substitute(std::vector<cube_t>* cover, const cube_t& group, node_t* product) {
    std::vector<cube_t> rewritten, kept;
    for (cube_t& cube : *cover) {
        if (!holds(cube, group)) {
            kept.push_back(std::move(cube));
            continue;
        }
        cube_t next;
        std::size_t g = 0;
        for (const literal_t& literal : cube) {
            if (g < group.size() && group[g].id == literal.id)
                g++;
            else
                next.push_back(literal);
        }
        next.push_back({product->id, true, product});
        rewritten.push_back(std::move(next));
    }
    cover->clear();
    std::merge(std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()),
               std::make_move_iterator(rewritten.begin()), std::make_move_iterator(rewritten.end()),
               std::back_inserter(*cover), goes_before);
}

// The AND node of a group, positive literals first, added to the network.
node_t* add_group_and(network_t* network, const cube_t& group) {
    array_t* positive = array_make(node_t*, 0);
    array_t* negative = array_make(node_t*, 0);
    for (const literal_t& literal : group)
        array_store_last(node_t*, literal.positive ? positive : negative, literal.fanin);
    node_t* product =
        xln_make_big_and(positive, negative, array_length(positive), array_length(negative));
    array_free(positive);
    array_free(negative);
    network_add_node(network, product);
    return product;
}

// Cuts cube c of the copied cover as `xln_extract_big_ands_from_cube` cuts a
// cube of the node; 1 when an AND was made.
int cut_cube(network_t* network, std::vector<cube_t>* cover, std::size_t c, int k) {
    if ((int)(*cover)[c].size() <= k)
        return 0;

    /* the groups of k literals in fanin order, taken before the first AND
       rewrites the cube */
    std::vector<cube_t> groups;
    cube_t group;
    for (const literal_t& literal : (*cover)[c]) {
        group.push_back(literal);
        if ((int)group.size() == k) {
            groups.push_back(group);
            group.clear();
        }
    }

    /* an AND node per group, substituted into the cover */
    for (const cube_t& each : groups)
        substitute(cover, each, add_group_and(network, each));
    return 1;
}

// A node over the copied cover: its fanins every fanin the cover uses, by
// id, its flags as a substitution leaves them.
node_t* node_of_cover(const std::vector<cube_t>& cover) {
    std::vector<literal_t> fanins;
    for (const cube_t& cube : cover)
        fanins.insert(fanins.end(), cube.begin(), cube.end());
    std::sort(fanins.begin(), fanins.end(),
              [](const literal_t& a, const literal_t& b) { return a.id < b.id; });
    fanins.erase(std::unique(fanins.begin(), fanins.end(),
                             [](const literal_t& a, const literal_t& b) { return a.id == b.id; }),
                 fanins.end());
    int nin = (int)fanins.size();

    node_t** fanin = ALLOC(node_t*, nin > 0 ? nin : 1);
    for (int i = 0; i < nin; i++)
        fanin[i] = fanins[i].fanin;
    set_family_t* F = sf_new((int)cover.size(), 2 * nin);
    for (const cube_t& cube : cover) {
        set_t set = set_fill(sf_set(F, F->count++), 2 * nin);
        std::size_t position = 0;
        for (const literal_t& literal : cube) {
            while (fanins[position].id != literal.id)
                position++;
            set_remove(set, literal.positive ? 2 * (int)position : 2 * (int)position + 1);
        }
    }
    node_t* node = node_create(F, fanin, nin);
    node->fanins_distinct = 1;
    node->cover_minimal = 1;
    return node;
}

} // namespace

int xln_cut_wide_cubes(network_t* network, node_t* node, int k) {
    /* the copy when the node allows it (an AND of one literal is no cube
       division, so k = 1 stays on the node) */
    std::vector<cube_t> cover;
    bool copied = k >= 2 && copy_cover(node, &cover);
    bool cut_copy = false;

    /* passes over the cubes until one changes nothing; a cut on the node
       itself may bring it into the form the copy needs */
    int changed;
    do {
        changed = 0;
        std::size_t cubes = copied ? cover.size() : (std::size_t)node_num_cube(node);
        for (std::size_t i = 0;
             i < cubes && i < (copied ? cover.size() : (std::size_t)node_num_cube(node)); i++) {
            if (copied) {
                if (cut_cube(network, &cover, i, k)) {
                    changed = 1;
                    cut_copy = true;
                }
            } else if (xln_extract_big_ands_from_cube(network, node, node_get_cube(node, i), k)) {
                changed = 1;
                copied = k >= 2 && copy_cover(node, &cover);
            }
        }
    } while (changed);

    /* the node takes the copy's cover */
    if (cut_copy)
        node_replace(node, node_of_cover(cover));
    return cut_copy ? 1 : 0;
}
