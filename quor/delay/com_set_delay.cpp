// The command set_delay: timing constraints of named primary inputs or
// outputs, and the network defaults.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "array/array.h"
#include "command/command.h"
#include "delay/delay_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

int set_delay_usage() {
    fprintf(quorerr, "set_delay [-a|d|i|l|r f]  [-A f] [-D f] [-I f] [-L f] [-R f] [-S f] [-W f] "
                     "[o1 o2 ... | i1 i2 ...]\n");
    fprintf(quorerr, "    -a f\t\tset arrival times to f\n");
    fprintf(quorerr, "    -d f\t\tset drives from primary inputs to f\n");
    fprintf(quorerr, "    -i f\t\tset max load limit on primary inputs to f\n");
    fprintf(quorerr, "    -l f\t\tset loads on primary outputs to f\n");
    fprintf(quorerr, "    -r f\t\tset required times to f\n");
    fprintf(quorerr, "    -A f\t\tset default arrival time to f\n");
    fprintf(quorerr, "    -D f\t\tset default input drive to f\n");
    fprintf(quorerr, "    -I f\t\tset default max input load to f\n");
    fprintf(quorerr, "    -L f\t\tset default output to f\n");
    fprintf(quorerr, "    -R f\t\tset default required time to f\n");
    fprintf(quorerr, "    -S f\t\tSet the wire load slope to f\n");
    fprintf(quorerr, "    -W f\t\tSet the next wire load to f\n");
    fprintf(quorerr, "specify at most one of a,r,l,i,d\n");
    fprintf(quorerr, "i1...in a vector of primary inputs\n");
    fprintf(quorerr, "o1...on a vector of primary outputs\n");
    fprintf(quorerr, "NOTE: a negative value means that the parameter is unspecified\n");
    return 1;
}

// The value of an option: false for text that is not one number and for
// the largest single-precision number; a negative value is "not given".
bool option_value(const char* text, double* value) {
    char* end;
    *value = strtod(text, &end);
    if (end == text || *end != '\0' || std::isnan(*value) || *value == (double)FLT_MAX)
        return false;
    if (*value < 0)
        *value = DELAY_NOT_SET;
    return true;
}

// A network option: its codes set at once. False for another letter.
bool set_network_option(network_t* network, int option, double value) {
    auto set_pair = [&](delay_param_t rise, delay_param_t fall) {
        delay_set_default_parameter(network, rise, value);
        delay_set_default_parameter(network, fall, value);
    };
    switch (option) {
    case 'A':
        set_pair(DELAY_DEFAULT_ARRIVAL_RISE, DELAY_DEFAULT_ARRIVAL_FALL);
        return true;
    case 'D':
        set_pair(DELAY_DEFAULT_DRIVE_RISE, DELAY_DEFAULT_DRIVE_FALL);
        return true;
    case 'I':
        delay_set_default_parameter(network, DELAY_DEFAULT_MAX_INPUT_LOAD, value);
        return true;
    case 'L':
        delay_set_default_parameter(network, DELAY_DEFAULT_OUTPUT_LOAD, value);
        return true;
    case 'R':
        set_pair(DELAY_DEFAULT_REQUIRED_RISE, DELAY_DEFAULT_REQUIRED_FALL);
        return true;
    case 'S':
        delay_set_default_parameter(network, DELAY_WIRE_LOAD_SLOPE, value);
        return true;
    case 'W':
        delay_set_default_parameter(network, DELAY_ADD_WIRE_LOAD, value);
        return true;
    default:
        return false;
    }
}

// A node option: the codes it sets (the second equal to the first for a
// single value) and the node function every named node must have.
struct node_option_t {
    int letter;
    delay_param_t codes[2];
    node_function_t function;
};

const node_option_t node_options[] = {
    {'a', {DELAY_ARRIVAL_RISE, DELAY_ARRIVAL_FALL}, FUNC_PI},
    {'d', {DELAY_DRIVE_RISE, DELAY_DRIVE_FALL}, FUNC_PI},
    {'i', {DELAY_MAX_INPUT_LOAD, DELAY_MAX_INPUT_LOAD}, FUNC_PI},
    {'l', {DELAY_OUTPUT_LOAD, DELAY_OUTPUT_LOAD}, FUNC_PO},
    {'r', {DELAY_REQUIRED_RISE, DELAY_REQUIRED_FALL}, FUNC_PO},
};

const node_option_t* find_node_option(int letter) {
    for (const node_option_t& option : node_options)
        if (option.letter == letter)
            return &option;
    return nullptr;
}

} // namespace

int com_set_delay(network_t** network, int argc, char** argv) {
    /* options: network values at once, at most one node value */
    const node_option_t* node_option = nullptr;
    double node_value = 0.0;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "?a:d:i:l:r:A:D:I:L:R:S:W:")) != -1;) {
        double value;
        if (option == '?' || !option_value(util_optarg, &value))
            return set_delay_usage();
        if (set_network_option(*network, option, value))
            continue;
        if (node_option)
            return set_delay_usage();
        node_option = find_node_option(option);
        node_value = value;
    }

    /* the named nodes */
    array_t* nodes = com_get_true_nodes(*network, argc - util_optind + 1, argv + util_optind - 1);
    if (!node_option) {
        array_free(nodes);
        return 0;
    }

    /* every one an input, or every one an output, as the option asks */
    bool fitting = array_length(nodes) > 0;
    for (int i = 0; fitting && i < array_length(nodes); i++)
        fitting = node_function(array_item(node_t*, nodes, i)) == node_option->function;
    if (!fitting) {
        array_free(nodes);
        return set_delay_usage();
    }

    /* the values */
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        delay_set_parameter(node, node_option->codes[0], node_value);
        if (node_option->codes[1] != node_option->codes[0])
            delay_set_parameter(node, node_option->codes[1], node_value);
    }
    array_free(nodes);
    return 0;
}
