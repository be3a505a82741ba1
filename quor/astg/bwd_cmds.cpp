// The commands between signal transition graphs and state transition
// graphs; _stg_scc lists the strongly connected components of the
// network's state transition graph.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "astg/astg_internal.h"
#include "command/command.h"
#include "network/network.h"
#include "quor.h"
#include "stg/stg.h"
#include "util/util.h"

// Lists the components of a state transition graph, wrapped at 80 columns.
void bwd_print_components(array_t* components) {
    for (int k = 0; k < array_length(components); k++) {
        array_t* component = array_item(array_t*, components, k);
        fprintf(quorout, "%d:", k);
        // The count starts at 4, room for an index of up to three digits with its colon. After a
        // wrap the new line holds three blanks, one more blank and the name, hence length + 4.
        // With width at 70, a name of 9 gives 80 and stays on the line, while a name of 10 gives
        // 81, wraps and leaves width at 14.
        int width = 4;
        for (int i = 0; i < array_length(component); i++) {
            vertex_t* state = array_item(vertex_t*, component, i);
            const char* name = (const char*)g_get_v_slot_static(state, STG_STATE_NAME);
            int length = name ? (int)strlen(name) : 0;
            if (width + length + 1 > 80) {
                fprintf(quorout, "\n   ");
                width = length + 4;
            } else {
                width += length + 1;
            }
            fprintf(quorout, " %s", name ? name : "");
        }
        fprintf(quorout, "\n");
    }
}

// Writes *level only when -v is given, so the caller's starting value stands otherwise. An unknown
// option makes the result false but does not end the scan, so a later -v is still read.
bool bwd_debug_option(int argc, char** argv, int* level) {
    util_getopt_reset();
    bool good = true;
    for (int c; (c = util_getopt(argc, argv, "v:")) != -1;) {
        if (c == 'v')
            *level = (int)strtol(util_optarg, nullptr, 10);
        else
            good = false;
    }
    return good;
}

int com_stg_scc(network_t** network, int argc, char** argv) {
    // The global flag itself is passed as the level, so -v takes effect at once; it goes back to 0
    // before the return, whichever way the test below goes.
    bool bad_option = !bwd_debug_option(argc, argv, &astg_debug_flag);
    stg_t* stg = *network ? (*network)->stg : nullptr;
    if (!bad_option && stg) {
        array_t* components = graph_scc(stg);
        fprintf(quorout, "there are %d components\n", array_length(components));
        // The count is printed at any level, the states of each component only from level 1 up.
        if (astg_debug_flag > 0)
            bwd_print_components(components);
        astg_free_components(components);
    }
    astg_debug_flag = 0;
    return 0;
}

void bwd_cmds() {
    com_add_command("astg_csc", com_bwd_astg_csc, 1);
    com_add_command("astg_to_f", com_bwd_astg_to_f, 1);
    com_add_command("astg_to_stg", com_bwd_astg_to_stg, 1);
    com_add_command("astg_slow", com_bwd_astg_slow_down, 1);
    // The flag differs from the other entries because com_bwd_astg_stg_scr swaps the network's
    // graph and hands the replaced one to undo.
    com_add_command("astg_stg_scr", com_bwd_astg_stg_scr, COM_REPLACES_STG);
    com_add_command("stg_to_astg", com_bwd_stg_to_astg, 1);
    com_add_command("astg_state_min", com_bwd_astg_state_minimize, 1);
    com_add_command("astg_add_state", com_bwd_astg_add_state, 1);
    com_add_command("_stg_scc", com_stg_scc, 0);
    com_add_command("_write_sg", com_bwd_astg_write_sg, 0);
    astg_register_daemon(ASTG_DAEMON_NEW, bwd_alloc_daemon);
    astg_register_daemon(ASTG_DAEMON_DUP, bwd_dup_daemon);
    astg_register_daemon(ASTG_DAEMON_INVALID, bwd_invalid_daemon);
    astg_register_daemon(ASTG_DAEMON_DELETE, bwd_free_daemon);
}
