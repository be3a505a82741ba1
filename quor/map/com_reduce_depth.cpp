// The reduce_depth command: fewer logic levels by clustering and collapsing
// under a size, input-count, level or duplication bound.
#include <cstdlib>

#include "map/map_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

int reduce_depth_usage() {
    fprintf(quorerr, "usage: reduce_depth [-S n | -s n | -f n | -d n | -b | -g] [-R n.n] [-r] "
                     "[-v n]\n");
    fprintf(quorerr, "     -S n=max_cluster_size\tmaximum value of cluster_size; pick up the "
                     "smallest one yielding the same depth\n");
    fprintf(quorerr,
            "     -s n=cluster_size\tmaximum number of nodes in a cluster (Default = 8)\n");
    fprintf(quorerr, "     -f n=fanin\tmaximum number of inputs (fanins) for a cluster\n");
    fprintf(quorerr, "     -d n=max_level\tmaximum level of nodes in final network\n");
    fprintf(quorerr,
            "     -b\tuses the best cluster size for dup ratio less than specified with -R\n");
    fprintf(quorerr,
            "     -g\tprints out statistics on a cluster size basis; no clustering done\n");
    fprintf(quorerr, "     -R n.n\tspecifies max dup ratio; default 2.0\n");
    fprintf(quorerr,
            "     -r\trelabeling to reduce logic duplication without increasing # levels\n");
    fprintf(quorerr, "     -v n=verbosity_level\tdebug mode\n");
    return 1;
}

// The mode of a bounding option and its value (the option's argument);
// false when the value is below `least`.
bool take_bound(cluster_options_t* options, int mode, int* bound, int least) {
    // Mode and value are stored before the range test, which does no harm because the caller gives
    // up with the usage text on false. Text without a leading number converts to 0 and is refused,
    // as the least values passed in are 1 and 2.
    options->mode = mode;
    *bound = (int)strtol(util_optarg, nullptr, 10);
    return *bound >= least;
}

} // namespace

// Without options the network is clustered in CLUSTER_SIZE mode with size 8. The options only fill
// in the settings; the work happens in one call to cluster_under_constraint() after all of them
// have been accepted.
int com_reduce_depth(network_t** network, int argc, char** argv) {
    /* options */
    cluster_options_t options = {CLUSTER_SIZE, 8, -1, 0, 0, 2.0};
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "bd:f:rR:s:S:v:g")) != -1;) {
        bool in_range = true;
        switch (option) {
        case 's':
            // The options -s, -S and -f share the `size` field and each sets the mode, so the last
            // one given decides both: `-s 4 -f 6` ends as CLUSTER_INPUT_COUNT with size 6.
            in_range = take_bound(&options, CLUSTER_SIZE, &options.size, 1);
            break;
        case 'S':
            in_range = take_bound(&options, CLUSTER_MAX_SIZE, &options.size, 1);
            break;
        case 'f':
            in_range = take_bound(&options, CLUSTER_INPUT_COUNT, &options.size, 2);
            break;
        case 'd':
            // The level bound has its own field, so an earlier size stays behind: `-s 4 -d 3`
            // gives CLUSTER_MAX_LEVEL with max_level 3 and size 4.
            in_range = take_bound(&options, CLUSTER_MAX_LEVEL, &options.max_level, 1);
            break;
        case 'g':
            options.mode = CLUSTER_STATISTICS;
            break;
        case 'b':
            // Choosing this mode also turns relabeling on, as if -r had been given, and no later
            // option turns it off again.
            options.mode = CLUSTER_BEST_RATIO;
            options.relabel = 1;
            break;
        case 'r':
            options.relabel = 1;
            break;
        case 'R':
            // Sets the ratio without touching the mode, so it can be combined with a mode option
            // in either order. Text that is not a number converts to 0.0 and fails the lower limit
            // of 1.0.
            options.dup_ratio = atof(util_optarg);
            in_range = options.dup_ratio >= 1.0 && options.dup_ratio <= 1073741824.0;
            break;
        case 'v':
            options.verbose = (int)strtol(util_optarg, nullptr, 10);
            break;
        default:
            return reduce_depth_usage();
        }
        // One test after the switch serves every option with a limited value; the others leave
        // in_range true.
        if (!in_range)
            return reduce_depth_usage();
    }
    if (util_optind != argc)
        return reduce_depth_usage();

    /* the network clustered in place; the statistics mode gives none */
    network_t* result = cluster_under_constraint(*network, &options);
    // A null result leaves the caller's network pointer unchanged.
    if (!result)
        return 1;
    *network = result;
    return 0;
}
