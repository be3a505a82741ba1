// Weights of the critical nodes for the choice of a cutset: a timing score
// from the spread and rank correlation of the arrival and available times
// of a node's collapsed region, against the logic collapsing would copy.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <vector>

#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

// Stands for a node that speed_weight rejects. A computed weight can reach the same number when
// coeff is large, so speed_compute_weight also checks whether the node was priced.
constexpr int AVOID_WEIGHT = 100000;

// The leaves of a region with their values and running figures.
struct leaf_values_t {
    // The two arrays run in parallel, one entry per leaf, and the destructor frees them. A copy of
    // the struct would free them twice, so it is passed by pointer or reference.
    array_t* arrivals = array_make(double, 0);
    array_t* avails = array_make(double, 0);
    double min_arr = std::numeric_limits<double>::max();
    // The negated maximum is needed here because min() of a floating type is its smallest positive
    // value, not its lowest.
    double max_arr = -std::numeric_limits<double>::max();
    double min_avail = std::numeric_limits<double>::max();
    double sum_arr = 0.0;
    double sum_avail = 0.0;
    // Leaves can be critical in two ways: as primary inputs, or as nodes just beyond the last
    // level of the region.
    int critical = 0;
    ~leaf_values_t() {
        array_free(arrivals);
        array_free(avails);
    }
    void add(node_t* leaf, double root_arrival, speed_options_t* options) {
        weight_compute(leaf, arrivals, avails, root_arrival, &min_arr, &max_arr, &min_avail,
                       &sum_arr, &sum_avail);
        if (speed_critical(leaf, options))
            critical++;
    }
    int count() const { return array_length(arrivals); }
};

// A node's region: the root and the critical internal fanins up to `dist`
// levels; every visited node is marked (root dist + 1, region nodes their
// level, leaves 0).
void grow_region(node_t* root, speed_options_t* options, double root_arrival, array_t* region,
                 st_table_t* marks, leaf_values_t* leaves) {
    array_store_last(node_t*, region, root);
    // With dist 3 the root gets 4, its critical fanins 1, the next levels 2 and 3, and the leaves
    // 0. The root's mark also keeps it from being visited again.
    st_insert(marks, (char*)root, (char*)(intptr_t)(options->dist + 1));
    std::vector<node_t*> current = {root};
    char* record;
    for (int level = 1; level <= options->dist && !current.empty(); level++) {
        std::vector<node_t*> next;
        for (node_t* node : current) {
            for (int i = 0; i < node_num_fanin(node); i++) {
                node_t* fanin = node_get_fanin(node, i);
                // The first visit settles a node's mark. As the walk goes level by level, that is
                // its shortest distance from the root, and a node reached by several paths is
                // counted once.
                if (st_lookup(marks, (char*)fanin, &record))
                    continue;
                if (fanin->type != NODE_PI && speed_critical(fanin, options)) {
                    st_insert(marks, (char*)fanin, (char*)(intptr_t)level);
                    array_store_last(node_t*, region, fanin);
                    next.push_back(fanin);
                    continue;
                }
                /* a leaf: a primary input or a node that is not critical */
                st_insert(marks, (char*)fanin, (char*)(intptr_t)0);
                leaves->add(fanin, root_arrival, options);
            }
        }
        current = next;
    }

    /* the fanins of the last level reached are leaves as well */
    for (node_t* node : current) {
        for (int i = 0; i < node_num_fanin(node); i++) {
            node_t* fanin = node_get_fanin(node, i);
            if (st_lookup(marks, (char*)fanin, &record))
                continue;
            st_insert(marks, (char*)fanin, (char*)(intptr_t)0);
            leaves->add(fanin, root_arrival, options);
        }
    }
}

// The rank correlation of the leaves' arrival and available times.
double rank_correlation(const leaf_values_t& leaves) {
    int n = leaves.count();
    // The helpers work on positions 1 to n, so element 0 stays unused.
    std::vector<double> x(n + 1), y(n + 1);
    for (int i = 1; i <= n; i++) {
        x[i] = array_item(double, leaves.arrivals, i - 1) - leaves.min_arr;
        y[i] = array_item(double, leaves.avails, i - 1) - leaves.min_avail;
    }
    // Each sort carries the other array along, so the pairs stay together while first the
    // available times and then the arrivals are replaced by their ranks.
    speed_sort2(n, y.data(), x.data());
    speed_rank(n, y.data());
    speed_sort2(n, x.data(), y.data());
    speed_rank(n, x.data());
    double sum_x = 0, sum_y = 0, sum_xy = 0, sum_xx = 0;
    for (int i = 1; i <= n; i++) {
        sum_x += x[i];
        sum_y += y[i];
        sum_xy += x[i] * y[i];
        sum_xx += x[i] * x[i];
    }
    double nn = (double)n * n;
    // The covariance is divided by the deviation of the arrival ranks alone, so the result is not
    // confined to -1 to 1. Ranks 1, 2, 3 on both sides give 0.667 / 0.816, about 0.82; longer
    // lists in equal order go above 1.
    return (sum_xy / n - sum_x * sum_y / nn) / std::sqrt(sum_xx / n - sum_x * sum_x / nn);
}

double later_arrival(node_t* node) {
    delay_time_t arrival = delay_arrival_time(node);
    return std::max(arrival.rise, arrival.fall);
}

// The timing score and duplicated area of a node that is not avoided.
struct priced_t {
    // The struct is used twice: first with the raw figures from speed_weight, then with the scaled
    // ones kept for the debug report.
    double t;
    double a;
};

} // namespace

// Adds one leaf to the arrays and running figures, which the caller must have initialised. With a
// root arrival of 10, a leaf arrival of 4 and a slack of 1, the available time is 10 - 1 - 4 = 5.
void weight_compute(node_t* leaf, array_t* arrivals, array_t* avails, double root_arrival,
                    double* min_arr, double* max_arr, double* min_avail, double* sum_arr,
                    double* sum_avail) {
    delay_time_t arrival = delay_arrival_time(leaf);
    delay_time_t slack = delay_slack_time(leaf);
    double arr = std::min(arrival.rise, arrival.fall);
    double avail = root_arrival - std::min(slack.rise, slack.fall) - arr;
    *min_arr = std::min(*min_arr, arr);
    *max_arr = std::max(*max_arr, arr);
    *min_avail = std::min(*min_avail, avail);
    array_store_last(double, arrivals, arr);
    array_store_last(double, avails, avail);
    *sum_arr += arr;
    *sum_avail += avail;
}

// Returns 0 with a timing of 10000 when the node is to be avoided, else 1. The area is set in both
// cases. A smaller timing value means a better candidate.
int speed_weight(node_t* node, speed_options_t* options, double* timing, int* area) {
    double root_arrival = later_arrival(node);
    array_t* region = array_make(node_t*, 0);
    st_table_t* marks = st_init_table(st_ptrcmp, st_ptrhash);
    leaf_values_t leaves;
    grow_region(node, options, root_arrival, region, marks, &leaves);

    // The area is worked out from the region and its marks, so both must live until this is done.
    st_table_t* duplicated = st_init_table(st_ptrcmp, st_ptrhash);
    *area = (int)std::ceil(sp_compute_duplicated_area(region, marks, duplicated, 4));
    st_free_table(duplicated);
    st_free_table(marks);
    array_free(region);

    /* the timing score from the spread and the correlation of the leaves */
    int n = leaves.count();
    // The score of -1 stays when there are fewer than three leaves, which leads to the avoided
    // result below.
    double score = -1.0, angle = -M_PI, spread = 0.0;
    if (n >= 3) {
        if (array_length(leaves.arrivals) != array_length(leaves.avails)) {
            fail("speed/speed_weight", __LINE__, " Arrays not of same size \n");
        }
        double mean_arr = leaves.sum_arr / n, mean_avail = leaves.sum_avail / n;
        double squares = 0.0;
        for (int i = 0; i < n; i++) {
            double d_avail = array_item(double, leaves.avails, i) - mean_avail;
            double d_arr = array_item(double, leaves.arrivals, i) - mean_arr;
            squares += d_avail * d_avail + d_arr * d_arr;
        }
        // The root is taken before dividing by n: squares of 36 over 3 leaves give 6 / 3 = 2.
        spread = std::sqrt(squares) / n;
        double factor;
        // Equal arrivals have no spread of ranks to divide by, so they bypass the correlation. The
        // factor 2 is what the formula below gives at this angle.
        if (leaves.min_arr == leaves.max_arr) {
            angle = M_PI / 2;
            factor = 2.0;
        } else {
            angle = std::atan(rank_correlation(leaves));
            // The constant is 4 / pi, so an angle of pi/4 gives g = 1. The factor rises from 1 at
            // -pi/4 through 2 at 0 to its peak of 3 at pi/4, then falls again.
            double g = angle * 1.2732395447351628;
            factor = angle > M_PI / 4 ? std::max(4 - g, 0.3) : std::max(g + 2, 0.3);
        }
        /* a distance of 0 divides by 1, so that the score stays a number */
        double divisor = options->dist != 0 ? options->dist : 1;
        score = factor * (spread / divisor) * (spread / divisor);
    }
    if (options->debug)
        fprintf(quorout, "%-10s T_comp =(%4.0f:%4.2f) Area = %d   %3d d_fanin inputs \n",
                node_name(node), angle * 57.29577951308232, spread, *area, n);

    // With 2 of 4 leaves critical and a score of 50, the timing is 0.5 * 1000 / 50 = 10. A region
    // without leaves counts as fully critical, which also avoids dividing by zero.
    double crit_share = n > 0 ? (double)leaves.critical / n : 1.0;
    if (score <= 0) {
        *timing = 10000.0;
        return 0;
    }
    *timing = crit_share * 1000 / score;
    return 1;
}

// Returns a table, owned by the caller, from each critical internal node to its weight, stored as
// an integer in the pointer itself. Nodes that are not critical have no entry.
st_table_t* speed_compute_weight(network_t* network, speed_options_t* options, array_t* nodes) {
    /* the critical internal nodes per level */
    int max_level;
    st_table_t* levels = speed_levelize_crit(network, options, &max_level);
    std::vector<int> count(max_level + 1, 0);
    lsGen_t* gen;
    node_t* node;
    int level;
    foreach_node(network, gen, node) {
        if (node->type == NODE_INTERNAL && st_lookup_int(levels, (char*)node, &level))
            count[level]++;
    }

    /* every critical node priced, or to be avoided */
    st_table_t* weights = st_init_table(st_ptrcmp, st_ptrhash);
    std::vector<std::pair<node_t*, priced_t>> priced;
    // Avoided nodes do not enter these ranges, so they cannot distort the scaling. If no node is
    // priced, the start values remain, but the scaling loop is then empty.
    double min_t = 10000.0, max_t = -10000.0, min_a = 10000, max_a = -10000;
    foreach_node(network, gen, node) {
        if (node->type != NODE_INTERNAL || !speed_critical(node, options))
            continue;
        double t;
        int a;
        if (!speed_weight(node, options, &t, &a)) {
            st_insert(weights, (char*)node, (char*)(intptr_t)AVOID_WEIGHT);
            continue;
        }
        priced.push_back({node, {t, (double)a}});
        min_t = std::min(min_t, t);
        max_t = std::max(max_t, t);
        min_a = std::min(min_a, (double)a);
        max_a = std::max(max_a, (double)a);
    }
    // A single priced node, or equal values, would give a range of 0; dividing by 1 instead gives
    // t = 1 and a = 0.
    double range_t = max_t - min_t == 0 ? 1 : max_t - min_t;
    double range_a = max_a - min_a == 0 ? 1 : max_a - min_a;

    /* scaled, weighted and shared by the critical nodes of the level */
    std::map<node_t*, priced_t> scaled;
    for (auto& [priced_node, values] : priced) {
        // Timing is scaled to 1 to 1001 and area to 0 to 1000. With timings from 10 to 30, a node
        // at 20 gets 10 * 1000 / 20 + 1 = 501.
        double t = (values.t - min_t) * 1000 / range_t + 1;
        double a = (values.a - min_a) * 1000 / range_a;
        int node_level = 0;
        st_lookup_int(levels, (char*)priced_node, &node_level);
        int share = count[node_level] > 0 ? count[node_level] : 1;
        // Nodes on a crowded level get cheaper, since a cut there needs several of them. With
        // coeff 0.5, a = 500, t = 501 and 2 nodes on the level, the weight is 751 / 2 = 375.5,
        // rounded up to 376.
        int weight = (int)std::ceil((options->coeff * a + t) / share);
        st_insert(weights, (char*)priced_node, (char*)(intptr_t)weight);
        scaled[priced_node] = {t, a};
    }

    /* the listed nodes' weights */
    for (int i = 0; nodes && i < array_length(nodes); i++) {
        node_t* listed = array_item(node_t*, nodes, i);
        char* record;
        if (!st_lookup(weights, (char*)listed, &record))
            continue;
        int weight = (int)(intptr_t)record;
        // Avoided nodes are reported at all debug levels, priced ones only with debugging on. The
        // second test keeps a priced node whose weight happens to equal the mark out of this
        // branch.
        if (weight == AVOID_WEIGHT && !scaled.count(listed)) {
            fprintf(quorout, "%-10s Weight( NEEDS TO BE AVOIDED  )   = %-6d\n", node_name(listed),
                    AVOID_WEIGHT);
        } else if (options->debug) {
            int node_level = 0;
            st_lookup_int(levels, (char*)listed, &node_level);
            fprintf(quorout, "%-10s Weight(t=%6.4f ,a=%6.4f)/%2d = %-6d\n", node_name(listed),
                    scaled[listed].t, scaled[listed].a, count[node_level], weight);
        }
    }
    st_free_table(levels);
    return weights;
}
