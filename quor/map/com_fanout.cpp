// The commands fanout_alg and fanout_param: which fanout algorithms run and
// the values of their properties.
#include <cstdio>

#include "map/fanout_internal.h"
#include "quor.h"

namespace {

// The current algorithm array, made on first use (it lives until the
// package's end).
array_t* current_algs() { return fanout_opt_get_fanout_alg(0, nullptr); }

// Skips the leading "-v" words (setting *verbose); the index of the first
// other word, or -1 when another option word comes first.
int skip_verbose_options(int argc, char** argv, int* verbose) {
    int i = 1;
    *verbose = 0;
    for (; i < argc && argv[i][0] == '-'; i++) {
        if (argv[i][1] != 'v')
            return -1;
        *verbose = 1;
    }
    return i;
}

int fanout_alg_usage() {
    fprintf(quorerr, "usage: fanout_alg [-v] fanout_alg1 fanout_alg2 ...\n");
    fprintf(quorerr, "       -v\t verbose mode\n");
    return 1;
}

int fanout_param_usage(array_t* algs) {
    fprintf(quorerr, "usage: fanout_param [-v] fanout_alg property value\n");
    fprintf(quorerr, "       -v\t lists all (property, value) pairs associated with algorithm\n");
    fanout_opt_print_fanout_alg(algs);
    return 1;
}

} // namespace

int com_fanout_alg(network_t**, int argc, char** argv) {
    array_t* algs = current_algs();
    if (argc == 1) {
        fanout_opt_print_fanout_alg(algs);
        return 0;
    }
    int verbose;
    int first = skip_verbose_options(argc, argv, &verbose);
    if (first < 0)
        return fanout_alg_usage();
    algs = fanout_opt_get_fanout_alg(argc - first, argv + first);
    if (verbose)
        fanout_opt_print_fanout_alg(algs);
    return 0;
}

int com_fanout_param(network_t**, int argc, char** argv) {
    array_t* algs = current_algs();
    int verbose;
    int first = skip_verbose_options(argc, argv, &verbose);
    if (first < 0)
        return fanout_param_usage(algs);
    int index;
    fanout_opt_set_fanout_param(algs, argc - first, argv + first, &index);
    if (index == -1)
        return fanout_param_usage(algs);
    if (verbose)
        fanout_opt_print_fanout_param(algs, index);
    return 0;
}
