// Re-expressing a node's cover over another fanin list, and the common fanin
// list of two nodes with both covers over it; fanins are matched as nodes
// (ordered by id) or by their long names.
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "node/cube_parts.h"
#include "node/node_internal.h"
#include "util/util.h"

namespace {

// How fanins are matched: the order of the common list and the sameness of
// two fanins.
struct matching_t {
    int (*order)(const void*, const void*);
    bool (*same)(const node_t*, const node_t*);
    bool by_name;
};

// By name; nodes of one name are kept in id order, so the list is fixed.
int order_by_name(const void* pa, const void* pb) {
    int names =
        strcmp((*static_cast<node_t* const*>(pa))->name, (*static_cast<node_t* const*>(pb))->name);
    return names != 0 ? names : node_order_by_id(pa, pb);
}

bool same_node(const node_t* a, const node_t* b) { return a == b; }

bool same_name(const node_t* a, const node_t* b) { return strcmp(a->name, b->name) == 0; }

const matching_t by_node = {node_order_by_id, same_node, false};
const matching_t by_name = {order_by_name, same_name, true};

// The distinct fanins of an array in the matching's order, as a new array
// (null for none); their number through n.
node_t** distinct_fanins(node_t** nodes, int count, const matching_t& matching, int* n) {
    *n = 0;
    if (count == 0)
        return nullptr;
    node_t** list = nodevec_dup(nodes, count);
    qsort(list, count, sizeof(node_t*), matching.order);
    for (int i = 0; i < count; i++)
        if (*n == 0 || !matching.same(list[*n - 1], list[i]))
            list[(*n)++] = list[i];
    return list;
}

// Whether the node's fanins hold one fanin twice; known from the flag, else
// counted, and the flag set when none repeats.
bool has_repeated_fanins(node_t* f, const matching_t& matching) {
    if (f->fanins_distinct)
        return false;
    int distinct;
    node_t** list = distinct_fanins(f->fanin, f->nin, matching, &distinct);
    FREE(list);
    if (distinct < f->nin)
        return true;
    f->fanins_distinct = 1;
    return false;
}

void name_unnamed(node_t** nodes, int count) {
    for (int i = 0; i < count; i++)
        if (!nodes[i]->name)
            node_assign_name(nodes[i]);
}

// 1 when some variable of a cube over n variables has neither part.
int has_empty_variable(const unsigned int* cube, int n) {
    for (int v = 0; v < n; v++)
        if (node_variable_bits(cube, v) == 0)
            return 1;
    return 0;
}

// The positions in the list of each fanin of f, searched from the end; -1
// for a fanin the list lacks. Long lists are looked up through a table of
// each entry's last position, so wide nodes cost no more than their fanins.
int* positions_in(node_t* f, node_t** list, int n, const matching_t& matching) {
    int* position = ALLOC(int, f->nin > 0 ? f->nin : 1);
    if ((long)f->nin * n <= 256) {
        for (int i = 0; i < f->nin; i++) {
            position[i] = -1;
            for (int j = n - 1; j >= 0; j--) {
                if (matching.same(list[j], f->fanin[i])) {
                    position[i] = j;
                    break;
                }
            }
        }
        return position;
    }
    if (matching.by_name) {
        std::unordered_map<std::string_view, int> last;
        for (int j = 0; j < n; j++)
            last[list[j]->name] = j;
        for (int i = 0; i < f->nin; i++) {
            auto found = last.find(f->fanin[i]->name);
            position[i] = found == last.end() ? -1 : found->second;
        }
    } else {
        std::unordered_map<const node_t*, int> last;
        for (int j = 0; j < n; j++)
            last[list[j]] = j;
        for (int i = 0; i < f->nin; i++) {
            auto found = last.find(f->fanin[i]);
            position[i] = found == last.end() ? -1 : found->second;
        }
    }
    return position;
}

// A stretch of consecutive old variables that land on consecutive new
// positions: its parts move as one block of bits.
struct run_t {
    int from, to, parts; // first old part, first new part, number of parts
};

std::vector<run_t> runs_of(const int* position, int nin) {
    std::vector<run_t> runs;
    for (int i = 0; i < nin; i++) {
        if (position[i] < 0)
            continue;
        if (!runs.empty() && i > 0 && position[i - 1] >= 0 && position[i] == position[i - 1] + 1)
            runs.back().parts += 2;
        else
            runs.push_back({2 * i, 2 * position[i], 2});
    }
    return runs;
}

// Copies `count` parts of src from part `from` onto dst from part `to`.
void copy_parts(set_t dst, int to, const unsigned int* src, int from, int count) {
    while (count > 0) {
        int chunk = count;
        if (chunk > 32 - from % 32)
            chunk = 32 - from % 32;
        if (chunk > 32 - to % 32)
            chunk = 32 - to % 32;
        unsigned int mask = chunk == 32 ? ~0u : (1u << chunk) - 1;
        unsigned int bits = (src[from / 32 + 1] >> (from % 32)) & mask;
        unsigned int& word = dst[to / 32 + 1];
        word = (word & ~(mask << (to % 32))) | (bits << (to % 32));
        from += chunk;
        to += chunk;
        count -= chunk;
    }
}

// Each cube of f over the new variables when no two old variables share a
// new position: it starts full, and each run of variables is copied over.
set_family_t* permute_by_runs(node_t* f, const int* position, int n) {
    std::vector<run_t> runs = runs_of(position, f->nin);
    set_family_t* R = sf_new(f->F->count, 2 * n);
    for (int c = 0; c < f->F->count; c++) {
        const unsigned int* old_cube = sf_set(f->F, c);
        if (node_has_empty_variable(old_cube, f->nin))
            fail(nodemisc_source, 209, "do_sf_permute: improper set encountered\n");
        set_t cube = set_fill(sf_set(R, R->count++), 2 * n);
        for (const run_t& run : runs)
            copy_parts(cube, run.to, old_cube, run.from, run.parts);
    }
    return R;
}

// Each cube of f over the new variables: it starts full, and every old
// variable with a position puts its literal there.
set_family_t* permute_cubes(node_t* f, const int* position, int n, bool drop_empty) {
    if (!drop_empty)
        return permute_by_runs(f, position, n);
    set_family_t* R = sf_new(f->F->count, 2 * n);
    for (int c = 0; c < f->F->count; c++) {
        const unsigned int* old_cube = sf_set(f->F, c);
        set_t cube = set_fill(sf_set(R, R->count), 2 * n);
        for (int i = 0; i < f->nin; i++) {
            unsigned int bits = node_variable_bits(old_cube, i);
            if (bits == 0)
                fail(nodemisc_source, 209, "do_sf_permute: improper set encountered\n");
            if (position[i] < 0 || bits == 3)
                continue;
            set_remove(cube, bits == 2 ? 2 * position[i] : 2 * position[i] + 1);
        }

        /* a merged fanin read in both phases empties the cube */
        if (!(drop_empty && has_empty_variable(cube, n)))
            R->count++;
    }
    return R;
}

set_family_t* adjust(node_t* f, node_t** list, int n, const matching_t& matching) {
    bool repeats = has_repeated_fanins(f, matching);

    /* no variables: constant 1 when f has a cube */
    if (n == 0)
        return node_constant_cover(f->F->count > 0);

    /* the same list: a copy */
    bool same_list = n == f->nin;
    for (int i = 0; same_list && i < n; i++)
        same_list = matching.same(list[i], f->fanin[i]);
    if (same_list)
        return sf_save(f->F);

    /* every cube over the list's variables */
    int* position = positions_in(f, list, n, matching);
    if (repeats)
        define_cube_size(n);
    set_family_t* R = permute_cubes(f, position, n, repeats);
    FREE(position);
    return R;
}

void common_base(node_t* f, node_t* g, const matching_t& matching, node_t*** fanin, int* nin,
                 set_family_t** Ff, set_family_t** Fg) {
    /* the fanins of both, in order, each once */
    int count = f->nin + g->nin;
    node_t** all = ALLOC(node_t*, count > 0 ? count : 1);
    for (int i = 0; i < g->nin; i++)
        all[i] = g->fanin[i];
    for (int i = 0; i < f->nin; i++)
        all[g->nin + i] = f->fanin[i];
    *fanin = distinct_fanins(all, count, matching, nin);
    FREE(all);

    /* both covers over them */
    *Ff = adjust(f, *fanin, *nin, matching);
    *Fg = adjust(g, *fanin, *nin, matching);
}

} // namespace

int node_order_by_id(const void* pa, const void* pb) {
    int a = (*static_cast<node_t*const*>(pa))->id, b = (*static_cast<node_t*const*>(pb))->id;
    return a < b ? -1 : a > b ? 1 : 0;
}

node_t** node_distinct_by_id(node_t** nodes, int count, int* n) {
    return distinct_fanins(nodes, count, by_node, n);
}

set_family_t* node_sf_adjust(node_t* f, node_t** fanin, int nin) {
    return adjust(f, fanin, nin, by_node);
}

set_family_t* node_sf_adjust_by_name(node_t* f, node_t** fanin, int nin) {
    name_unnamed(f->fanin, f->nin);
    name_unnamed(fanin, nin);
    return adjust(f, fanin, nin, by_name);
}

void make_common_base(node_t* f, node_t* g, node_t*** fanin, int* nin, set_family_t** Ff,
                      set_family_t** Fg) {
    common_base(f, g, by_node, fanin, nin, Ff, Fg);
}

void make_common_base_by_name(node_t* f, node_t* g, node_t*** fanin, int* nin, set_family_t** Ff,
                              set_family_t** Fg) {
    name_unnamed(f->fanin, f->nin);
    name_unnamed(g->fanin, g->nin);
    common_base(f, g, by_name, fanin, nin, Ff, Fg);
}
