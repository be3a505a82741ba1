// `history`: shows the last lines recorded by `source -i`.
#include <cstdio>
#include <cstdlib>

#include "command/command_internal.h"
#include "quor.h"

namespace {

int history_usage() {
    fprintf(quorerr, "usage: history [-h] [num]\n");
    return 1;
}

} // namespace

int com_history(network_t** network, int argc, char** argv) {
    if (argc > 3)
        return history_usage();

    /* -h leaves the numbers out; a number sets how many lines are shown */
    bool numbered = true;
    int count = 30;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            if (argv[i][1] != 'h')
                return history_usage();
            numbered = false;
        } else {
            count = atoi(argv[i]);
            if (count < 1)
                return history_usage();
        }
    }

    /* the last lines, oldest first, numbered by their place in the whole list */
    int length = lsLength(command_hist);
    int first_shown = length > count ? length - count : 0;
    lsGen_t* gen = lsStart(command_hist);
    lsGeneric line;
    for (int position = 0; lsNext(gen, &line, nullptr) == LS_OK; ++position) {
        if (position < first_shown)
            continue;
        if (numbered)
            fprintf(quorout, "%d\t", position + 1);
        fprintf(quorout, "%s\n", (char*)line);
    }
    lsFinish(gen);
    return 0;
}
