// The proof that a collapsed region root stays too wide whatever cover its
// function gets, so that the minimiser need not run on a root the
// transformation drops anyway.
//
// The proof gathers minterms of the function that lie pairwise apart: two
// minterms are apart when some variable they differ in takes one of them
// out of the function. The smallest cube through two such minterms then
// holds a point of the off-set, so no implicant holds both, and every cover
// needs a cube of its own for each gathered minterm.
#include <vector>

#include "network/network.h"
#include "speed/speed_internal.h"

namespace {

// A cube of a binary cover over at most 64 variables: the mask of its
// literals and the mask of its positive ones.
struct cube_mask_t {
    unsigned long long care, value;
};

// The root's cover as masks; false when it is not a binary cover over at
// most 64 distinct fanins without empty cubes.
bool cover_masks(node_t* root, std::vector<cube_mask_t>* cover) {
    const set_family_t* F = root->F;
    int nin = root->nin;
    if (!F || nin > 64 || F->sf_size != 2 * nin)
        return false;
    for (int i = 0; i < nin; i++)
        for (int j = 0; j < i; j++)
            if (root->fanin[i] == root->fanin[j])
                return false;
    cover->resize(F->count);
    for (int k = 0; k < F->count; k++) {
        const unsigned int* cube = sf_set(F, k);
        cube_mask_t& c = (*cover)[k];
        c = {0, 0};
        for (int i = 0; i < nin; i++) {
            int low = is_in_set(cube, 2 * i), high = is_in_set(cube, 2 * i + 1);
            if (!low && !high)
                return false;
            if (low != high) {
                c.care |= 1ull << i;
                if (high)
                    c.value |= 1ull << i;
            }
        }
    }
    return true;
}

// The variables whose flip takes a point of the cover out of it. A
// neighbour across variable i lies in a cube exactly when the point
// conflicts with the cube in i alone, or in no variable and the cube leaves
// i free.
unsigned long long crossings(const std::vector<cube_mask_t>& cover, unsigned long long point,
                             unsigned long long all) {
    unsigned long long covered = 0;
    for (const cube_mask_t& c : cover) {
        unsigned long long conflicts = (point ^ c.value) & c.care;
        if (conflicts == 0)
            covered |= ~c.care;
        else if ((conflicts & (conflicts - 1)) == 0)
            covered |= conflicts;
    }
    return all & ~covered;
}

// Points of the cover gathered while each lies apart from all before it.
// A point's crossings are found (by a pass over the cover) only when the
// other point's crossings do not tell the two apart.
class apart_points_t {
  public:
    apart_points_t(const std::vector<cube_mask_t>& cover, int nin)
        : cover_(cover), all_(nin == 64 ? ~0ull : (1ull << nin) - 1) {}

    // The point taken when it lies apart from every point taken before.
    void offer(unsigned long long point) {
        for (const point_t& taken : points_)
            if (taken.point == point)
                return;
        point_t candidate{point, 0, false};
        for (point_t& taken : points_)
            if (!apart(candidate, taken))
                return;
        points_.push_back(candidate);
    }
    int count() const { return (int)points_.size(); }

  private:
    struct point_t {
        unsigned long long point, crossings;
        bool known;
    };

    bool apart(point_t& a, point_t& b) {
        unsigned long long differ = a.point ^ b.point;
        for (point_t* p : {&b, &a}) {
            if (differ & (a.crossings | b.crossings))
                return true;
            if (!p->known) {
                p->crossings = crossings(cover_, p->point, all_);
                p->known = true;
            }
        }
        return (differ & (a.crossings | b.crossings)) != 0;
    }

    const std::vector<cube_mask_t>& cover_;
    unsigned long long all_;
    std::vector<point_t> points_;
};

} // namespace

int sp_region_stays_too_wide(node_t* root) {
    std::vector<cube_mask_t> cover;
    if (!root->F || root->F->count < SP_REGION_CUBE_LIMIT || !cover_masks(root, &cover))
        return 0;

    /* a point of each cube, its free variables at 0, while enough cubes are left */
    apart_points_t points(cover, root->nin);
    int left = (int)cover.size();
    for (const cube_mask_t& c : cover) {
        if (points.count() >= SP_REGION_CUBE_LIMIT || points.count() + left < SP_REGION_CUBE_LIMIT)
            break;
        points.offer(c.value);
        left--;
    }
    return points.count() >= SP_REGION_CUBE_LIMIT;
}
