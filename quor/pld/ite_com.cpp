// The ITE mapping commands: their settings, options and usage lines.
#include <cstdio>

#include "pld/act_internal.h"
#include "pld/ite_internal.h"
#include "quor.h"
#include "util/util.h"

int ACT_ITE_DEBUG = 0;
int ACT_ITE_STATISTICS = 0;
int ACT_ITE_ALPHA = 2;
int ACT_ITE_GAMMA = 1;
int USE_FAC_WHEN_UNATE = 1;
int UNATE_SELECT = 0;

int com_act_bool_map_network(network_t** network, int argc, char** argv) {
    int partial_matching = 1, or_used = 1, print = 1;
    int option;
    util_getopt_reset();
    while ((option = util_getopt(argc, argv, "cop")) != -1) {
        switch (option) {
        case 'c':
            partial_matching = 0;
            break;
        case 'o':
            or_used = 0;
            break;
        case 'p':
            print = 0;
            break;
        default:
            fprintf(quorout, "usage: act_bool [-c (complete_matching)] [-p (do not print matches)]\n");
            return 1;
        }
    }
    ACT_ITE_DEBUG = print;
    act_bool_map_network(*network, partial_matching, or_used, print);
    return 0;
}
