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

int decimal(const char* text) { return (int)strtol(text, nullptr, 10); }

} // namespace

int com_reduce_depth(network_t** network, int argc, char** argv) {
    /* options */
    cluster_options_t options = {CLUSTER_SIZE, 8, -1, 0, 0, 2.0};
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "bd:f:rR:s:S:v:g")) != -1;) {
        switch (option) {
        case 's':
        case 'S':
            options.mode = option == 's' ? CLUSTER_SIZE : CLUSTER_MAX_SIZE;
            options.size = decimal(util_optarg);
            if (options.size < 1)
                return reduce_depth_usage();
            break;
        case 'f':
            options.mode = CLUSTER_INPUT_COUNT;
            options.size = decimal(util_optarg);
            if (options.size < 2)
                return reduce_depth_usage();
            break;
        case 'd':
            options.mode = CLUSTER_MAX_LEVEL;
            options.max_level = decimal(util_optarg);
            if (options.max_level < 1)
                return reduce_depth_usage();
            break;
        case 'g':
            options.mode = CLUSTER_STATISTICS;
            break;
        case 'b':
            options.mode = CLUSTER_BEST_RATIO;
            options.relabel = 1;
            break;
        case 'r':
            options.relabel = 1;
            break;
        case 'R':
            options.dup_ratio = atof(util_optarg);
            if (!(options.dup_ratio >= 1.0 && options.dup_ratio <= 1073741824.0))
                return reduce_depth_usage();
            break;
        case 'v':
            options.verbose = decimal(util_optarg);
            break;
        default:
            return reduce_depth_usage();
        }
    }
    if (util_optind != argc)
        return reduce_depth_usage();

    /* the network clustered in place; the statistics mode gives none */
    network_t* result = cluster_under_constraint(*network, &options);
    if (!result)
        return 1;
    *network = result;
    return 0;
}
