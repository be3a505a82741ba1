// The commands _addinv and _reminv: inverter pairs and inverter removal on
// the current network.
#include <cstdio>

#include "command/command.h"
#include "error/error.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

int com_map_addinv(network_t** network, int argc, char** argv) {
    int all = 0;
    bool bad = false;
    int c;
    util_getopt_reset();
    while ((c = util_getopt(argc, argv, "p")) != -1) {
        if (c == 'p')
            all = 1;
        else
            bad = true;
    }
    // Bad options are only noted in the loop, so the usage text appears once. A stray word is
    // refused too: `_addinv foo` leaves util_optind at 1 while argc is 2.
    if (bad || argc != util_optind) {
        fprintf(quorerr, "usage: _addinv [-p]\n");
        return 1;
    }
    map_add_inverter(*network, all);
    return 0;
}

int com_map_reminv(network_t** network, int argc, char** argv) {
    util_getopt_reset();
    if (argc != 1 || !argv) {
        fprintf(quorerr, "usage: _reminv\n");
        return 1;
    }
    // A mapped network hands map_report_data_mapped to the removal as a callback and calls it once
    // more on the result; an unmapped one passes null instead.
    if (lib_network_is_mapped(*network)) {
        map_remove_inverter(*network, map_report_data_mapped);
        map_report_data_mapped(*network);
    } else {
        fprintf(quorout, ">>> removing extra series and parallel inverters <<<\n");
        map_remove_inverter(*network, nullptr);
    }
    return 0;
}
