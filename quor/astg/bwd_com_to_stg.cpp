// The commands astg_to_stg (the network takes the state transition graph
// of its signal transition graph) and _write_sg (the state-graph text).
#include <cstdio>
#include <cstdlib>

#include "astg/astg_internal.h"
#include "astg/bwd_internal.h"
#include "command/command.h"
#include "network/network.h"
#include "quor.h"
#include "stg/stg.h"
#include "util/util.h"

namespace {

const char* const astg_to_stg_usage[] = {
    "usage: %s [-v debug_level] [-o] [-i] [-m]",
    "    Generates a synchronous state transition graph from the STG.",
    "    -o: the OUTPUT signals are NOT used as INPUTS of the graph",
    "    -m: perform a pre-minimization of the STG (for state encoding)",
    nullptr,
};

const char* const write_sg_usage[] = {
    "usage: %s [filename]",
    "    Writes out a state graph file",
    nullptr,
};

void print_names(const char* title, array_t* names) {
    fprintf(quorout, "%s", title);
    for (int i = 0; i < array_length(names); i++)
        fprintf(quorout, "%s ", array_item(char*, names, i));
    fprintf(quorout, "\n");
}

// The converted graph when it passes the check, else null (released).
stg_t* checked_conversion(astg_graph_t* astg, astg_scode initial_code, int all_inputs,
                          int pre_minimize) {
    stg_t* stg = bwd_astg_to_stg(astg, initial_code, all_inputs, pre_minimize);
    if (!stg)
        return nullptr;
    if (!stg_check(stg)) {
        fprintf(quorerr, "stg check failed\n");
        stg_free(stg);
        return nullptr;
    }
    return stg;
}

int convert_into_network(network_t* network, astg_graph_t* astg, astg_scode initial_code,
                         int all_inputs, int pre_minimize) {
    /* the names of the graph's inputs and outputs */
    array_t* inputs = bwd_input_names(astg, all_inputs);
    array_t* outputs = bwd_output_names(astg);
    if (astg_debug_flag > 0) {
        print_names("inputs ", inputs);
        print_names("outputs ", outputs);
    }

    /* the former graph goes first, so a failure leaves none */
    stg_free(network_stg(network));
    network_set_stg(network, nullptr);

    stg_t* stg = checked_conversion(astg, initial_code, all_inputs, pre_minimize);
    /* the reduction's own search found the graph strongly connected (the
       check changes no transition); the search runs again only to show its
       steps at debug level above 2 */
    bool connected = bwd_take_connected(stg) && astg_debug_flag <= 2;
    if (stg && !connected) {
        array_t* components = graph_scc(stg);
        if (array_length(components) > 1) {
            fprintf(quorerr, "internal error: the state transition graph is not strongly "
                             "connected\n");
            if (astg_debug_flag > 0)
                bwd_print_components(components);
            stg_free(stg);
            stg = nullptr;
        }
        astg_free_components(components);
    }
    if (!stg) {
        bwd_free_name_list(inputs);
        bwd_free_name_list(outputs);
        return 1;
    }

    /* the network holds nothing but the graph */
    bwd_clear_network(network);
    stg_set_names(stg, inputs, 1);
    stg_set_names(stg, outputs, 0);
    network_set_stg(network, stg);
    return 0;
}

} // namespace

int com_bwd_astg_to_stg(network_t** network, int argc, char** argv) {
    util_getopt_reset();
    int level = 0, all_inputs = 1, pre_minimize = 0;
    for (int c; (c = util_getopt(argc, argv, "v:om")) != -1;) {
        if (c == 'v') {
            level = (int)strtol(util_optarg, nullptr, 10);
        } else if (c == 'o') {
            all_inputs = 0;
        } else if (c == 'm') {
            pre_minimize = 1;
        } else {
            astg_usage(astg_to_stg_usage, argv[0]);
            return 1;
        }
    }
    astg_graph_t* astg = astg_current(*network);
    astg_scode initial_code = 0;
    if (!astg || bwd_check_initial_marking(astg, &initial_code))
        return 1;
    astg_debug_flag = level;
    int status = convert_into_network(*network, astg, initial_code, all_inputs, pre_minimize);
    astg_debug_flag = 0;
    return status;
}

int com_bwd_astg_write_sg(network_t** network, int argc, char** argv) {
    int level = 0;
    bool bad_option = !bwd_debug_option(argc, argv, &level);

    /* the file first: a file that cannot be written ends the command */
    FILE* file = com_open_file(util_optind < argc ? argv[util_optind] : "-", "w", nullptr, 0);
    if (!file)
        return 1;
    auto close_file = [file]() {
        if (file != stdout)
            fclose(file);
    };
    if (bad_option) {
        close_file();
        astg_usage(write_sg_usage, argv[0]);
        return 1;
    }
    astg_graph_t* astg = astg_current(*network);
    astg_scode initial_code = 0;
    if (!astg || bwd_check_initial_marking(astg, &initial_code)) {
        close_file();
        return 1;
    }
    astg_debug_flag = level;

    /* a graph of its own: the network's graph stays as it is */
    stg_t* stg = checked_conversion(astg, initial_code, 1, 0);
    if (stg) {
        stg_set_names(stg, bwd_input_names(astg, 1), 1);
        stg_set_names(stg, bwd_output_names(astg), 0);
        bwd_write_sg(file, stg, astg);
        stg_free(stg);
    }
    close_file();
    astg_debug_flag = 0;
    return stg ? 0 : 1;
}
