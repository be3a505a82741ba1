// The command xl_merge: pairs of nodes that share one block, written to a
// merge file, then the collapse of unmatched nodes.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pld/xln_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Pairs nodes that can share a block and then, unless told not to, collapses what the matching
// left over. The command reads its limits into locals, insists on an output file, and passes two
// empty arrays to the matching. The collapse reads the same two arrays, so it has to come second,
// and it runs only if the matching reported 0. Wrong arguments end in the usage text and a result
// of 1; otherwise the matching's own status is returned.
int merge_usage() {
    fprintf(quorerr, "usage: xl_merge [-f MAX_FANIN] [-c MAX_COMMON_FANIN] [-u MAX_UNION_FANIN] [-n support] "
                     "[-o filename] [-vlF]\n");
    fprintf(quorerr, "    -f \t\tMAX_FANIN is the limit on the fanin of a mergeable node(default = 4)\n");
    fprintf(quorerr, "    -c \t\tMAX_COMMON_FANIN is the limit on the common fanins of two mergeable "
                     "nodes(default = 4)\n");
    fprintf(quorerr, "    -u \t\tMAX_UNION_FANIN is the limit on the union of the fanins of two mergeable "
                     "nodes(default = 5)\n");
    fprintf(quorerr, "    -n \t\tsupport\tfanin limit of nodes. (default = 5)\n");
    fprintf(quorerr, "    -o \t\tfilename is the file in which information about the nodes merged is printed. "
                     "Must specify.\n");
    fprintf(quorerr, "    -l \t\tdo not use lindo, use a heuristic to solve max. card. matching.\n");
    fprintf(quorerr, "    -F \t\tdo not do further collapsing after matching pairs of nodes (default: do it).\n");
    fprintf(quorerr, "    -v \t\tverbosity option.\n");
    return 1;
}

} // namespace

int com_ULM_merge(network_t** network, int argc, char** argv) {
    /* options; the trace level stays as the previous command left it */
    int max_fanin = 4, max_common = 4, max_union = 5, support = 5;
    int collapse = 1, use_lindo = 1, verbose = 0;
    std::string file;
    // Kept apart from the string, so the later check asks whether -o was given and not what the
    // name contains.
    bool have_file = false;
    int option;
    util_getopt_reset();
    while ((option = util_getopt(argc, argv, "f:c:n:u:o:Flv")) != -1) {
        switch (option) {
        case 'f':
            max_fanin = (int)strtol(util_optarg, nullptr, 10);
            // Each limit is tested as soon as it is read, so a negative one ends the command
            // before any work. Zero is accepted, and text without digits also reads as 0.
            if (max_fanin < 0)
                return merge_usage();
            break;
        case 'c':
            max_common = (int)strtol(util_optarg, nullptr, 10);
            if (max_common < 0)
                return merge_usage();
            break;
        case 'u':
            max_union = (int)strtol(util_optarg, nullptr, 10);
            if (max_union < 0)
                return merge_usage();
            break;
        case 'n':
            support = (int)strtol(util_optarg, nullptr, 10);
            // The lower bound here is 2, so text that reads as 0 is refused, unlike for the three
            // fanin limits above.
            if (support < 2)
                return merge_usage();
            break;
        case 'o':
            file = util_optarg;
            have_file = true;
            break;
        case 'F':
            collapse = 0;
            break;
        case 'l':
            use_lindo = 0;
            break;
        case 'v':
            verbose = 1;
            break;
        default:
            return merge_usage();
        }
    }
    // After the loop util_optind is the index of the first word not taken as an option. With
    // "xl_merge -o out x" it is 3 while argc is 4, so the stray word leads to the usage text.
    if (util_optind != argc || !have_file)
        return merge_usage();

    /* the matching, then the collapse of unmatched nodes */
    array_t* first = array_make(node_t*, 0);
    array_t* second = array_make(node_t*, 0);
    int status = merge_node(*network, max_fanin, max_common, max_union, file.c_str(), verbose, use_lindo,
                            first, second);
    if (status == 0 && collapse) {
        if (verbose)
            printf("checking for collapses after merge...");
        // Only the effect on the network is wanted here, so the returned table is freed at once.
        st_free_table(xln_collapse_nodes_after_merge(*network, first, second, support, verbose));
    }
    // array_free releases the array's own storage; the nodes it points to stay as they are.
    array_free(first);
    array_free(second);
    return status;
}
