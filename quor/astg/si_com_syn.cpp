// The command astg_syn: the token flow of the current graph read back as a
// network, then its hazard-aware two-level logic in place of it.
#include <cstdio>
#include <cstdlib>

#include "astg/astg_internal.h"
#include "command/command.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

// Sets the globals that steer astg_min, runs _astg_flow unless -x is given, and swaps the caller's
// network for the synthesised one; a bad option or a failed flow returns 1 before synthesis.
int com_astg_syn(network_t** network, int argc, char** argv) {
    int skip_flow = 0;
    // These globals outlive the call, so without the reset an earlier -v, -r or -m would still
    // apply.
    g_debug = 0;
    add_red = 1;
    do_reduce = 1;
    util_getopt_reset();
    for (int c; (c = util_getopt(argc, argv, "mrv:x")) != -1;) {
        if (c == 'm') {
            do_reduce = 0;
        } else if (c == 'r') {
            add_red = 0;
        } else if (c == 'v') {
            g_debug = (int)strtol(util_optarg, nullptr, 10);
        } else if (c == 'x') {
            skip_flow = 1;
        } else {
            fprintf(quorerr, "usage: astg_syn [-m] [-r] [-v debug_level] [-x] \n");
            fprintf(quorerr, "       -m   : don't remove MIC/MOC-related hazards\n");
            fprintf(quorerr, "       -r   : don't add redundancy (run espresso)\n");
            fprintf(quorerr, "       -v debug_level : print debug info\n");
            fprintf(quorerr, "       -x   : skip token flow and synthesize direclty\n");
            return 1;
        }
    }
    if (!skip_flow && com_execute(network, "_astg_flow") != 0)
        return 1;
    network_t* synthesised = astg_min(*network);
    // On null the caller keeps its old network, and the command still returns 0.
    if (synthesised) {
        // astg_min has already moved the astg pointer to the result and duplicated the stg, so
        // this free does not take the result's graphs with it.
        network_free(*network);
        *network = synthesised;
    }
    return 0;
}
