// The timing directives of netlist files: the area of a model, pin delays of
// primary inputs, arrival and required times with their synchronising
// edges, drives, loads, wire loads and the network-wide defaults.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "clock/clock.h"
#include "delay/delay.h"
#include "io/io_internal.h"
#include "network/network.h"

namespace {

// Parser modes besides BLIF's 0: SLIF `.attribute` and `.global_attribute`.
constexpr int MODE_ATTRIBUTE = 10;
constexpr int MODE_GLOBAL_ATTRIBUTE = 11;

// A directive that sets terminal values: its word, the number of operands
// after the node name (4: two numbers, optionally with an edge), and the
// parameter codes on a node and as network defaults.
struct terminal_directive_t {
    const char* word;
    int is_output; // the node is named on `.outputs`, not an input
    int count;
    delay_param_t node_codes[2];
    delay_param_t default_codes[2];
};

const terminal_directive_t terminal_directives[] = {
    {"input_arrival",
     0,
     4,
     {DELAY_ARRIVAL_RISE, DELAY_ARRIVAL_FALL},
     {DELAY_DEFAULT_ARRIVAL_RISE, DELAY_DEFAULT_ARRIVAL_FALL}},
    {"output_required",
     1,
     4,
     {DELAY_REQUIRED_RISE, DELAY_REQUIRED_FALL},
     {DELAY_DEFAULT_REQUIRED_RISE, DELAY_DEFAULT_REQUIRED_FALL}},
    {"input_drive",
     0,
     2,
     {DELAY_DRIVE_RISE, DELAY_DRIVE_FALL},
     {DELAY_DEFAULT_DRIVE_RISE, DELAY_DEFAULT_DRIVE_FALL}},
    {"output_load",
     1,
     1,
     {DELAY_OUTPUT_LOAD, DELAY_OUTPUT_LOAD},
     {DELAY_DEFAULT_OUTPUT_LOAD, DELAY_DEFAULT_OUTPUT_LOAD}},
    {"max_input_load",
     0,
     1,
     {DELAY_MAX_INPUT_LOAD, DELAY_MAX_INPUT_LOAD},
     {DELAY_DEFAULT_MAX_INPUT_LOAD, DELAY_DEFAULT_MAX_INPUT_LOAD}},
};

const terminal_directive_t* find_terminal_directive(const char* word) {
    for (const terminal_directive_t& directive : terminal_directives)
        if (strcmp(word, directive.word) == 0)
            return &directive;
    return nullptr;
}

// The primary input named by the next token; null after the error.
node_t* read_input_node(network_t* network, char** rest, const char* word) {
    char* name = gettoken(nullptr, rest);
    if (!name) {
        read_error("missing name in %s", word);
        return nullptr;
    }
    node_t* node = network_find_node(network, name);
    if (!node || node->type != NODE_PI) {
        read_error("node '%s' not defined as input node in %s", name, word);
        return nullptr;
    }
    return node;
}

// The length of the decimal real at the start of the text (optional sign,
// digits with an optional fraction, an optional exponent); 0 when there is
// none.
size_t decimal_prefix(const char* text) {
    size_t at = 0, digits = 0;
    if (text[at] == '+' || text[at] == '-')
        at++;
    for (; text[at] >= '0' && text[at] <= '9'; at++)
        digits++;
    if (text[at] == '.')
        for (at++; text[at] >= '0' && text[at] <= '9'; at++)
            digits++;
    if (digits == 0)
        return 0;
    size_t mantissa = at;
    if (text[at] == 'e' || text[at] == 'E') {
        at++;
        if (text[at] == '+' || text[at] == '-')
            at++;
        size_t exponent = at;
        for (; text[at] >= '0' && text[at] <= '9'; at++)
            ;
        if (at == exponent)
            return mantissa;
    }
    return at;
}

// The value of the decimal real a token starts with; 0 without one.
double decimal_value(const char* token) {
    size_t length = decimal_prefix(token);
    return length == 0 ? 0.0 : strtod(std::string(token, length).c_str(), nullptr);
}

/* ------------------------------------------------------------------------ */
/* The directives                                                            */
/* ------------------------------------------------------------------------ */

int read_area(network_t* network, char* rest, int mode) {
    if (mode == MODE_ATTRIBUTE) {
        read_error("area is a global attribute");
        return 0;
    }
    double area;
    if (!rest || sscanf(rest, "%lf", &area) != 1) {
        read_error("error reading number after area");
        return 0;
    }
    if (network->area_given) {
        read_error("area given twice for same model");
        return 0;
    }
    network->area = area;
    network->area_given = 1;
    return 1;
}

// The pin delays of one input, or of every input in `.global_attribute`.
int read_pin_delay(network_t* network, const char* word, char* rest, int mode) {
    /* the input */
    node_t* input = nullptr;
    if (mode != MODE_GLOBAL_ATTRIBUTE && !(input = read_input_node(network, &rest, word)))
        return 0;

    /* phase, load, max load, then rise and fall block and drive */
    std::string phase(rest ? strlen(rest) + 1 : 1, '\0');
    double load, max_load, rise_block, rise_drive, fall_block, fall_drive;
    if (!rest || sscanf(rest, "%s %lf %lf %lf %lf %lf %lf", &phase[0], &load, &max_load,
                        &rise_block, &rise_drive, &fall_block, &fall_drive) != 7) {
        read_error("need phase, load, max_load, and 4 delay values in delay");
        return 0;
    }
    double phase_value;
    if (strcmp(phase.c_str(), "INV") == 0)
        phase_value = DELAY_PHASE_VALUE_INVERTING;
    else if (strcmp(phase.c_str(), "NONINV") == 0)
        phase_value = DELAY_PHASE_VALUE_NONINVERTING;
    else if (strcmp(phase.c_str(), "UNKNOWN") == 0)
        phase_value = DELAY_PHASE_VALUE_NEITHER;
    else {
        read_error("bad phase specification in .delay");
        return 0;
    }

    /* on the input, or on every input */
    auto set_pin_delay = [&](node_t* node) {
        delay_set_parameter(node, DELAY_BLOCK_RISE, rise_block);
        delay_set_parameter(node, DELAY_BLOCK_FALL, fall_block);
        delay_set_parameter(node, DELAY_DRIVE_RISE, rise_drive);
        delay_set_parameter(node, DELAY_DRIVE_FALL, fall_drive);
        delay_set_parameter(node, DELAY_INPUT_LOAD, load);
        delay_set_parameter(node, DELAY_MAX_INPUT_LOAD, max_load);
        delay_set_parameter(node, DELAY_PHASE, phase_value);
    };
    if (input) {
        set_pin_delay(input);
        return 1;
    }
    lsGen_t* gen;
    node_t* node;
    foreach_primary_input(network, gen, node) set_pin_delay(node);
    return 1;
}

int read_wire_load_slope(network_t* network, char* rest, int mode) {
    if (mode == MODE_ATTRIBUTE)
        read_error("wire_load_slope is a global attribute");
    double slope;
    if (!rest || sscanf(rest, "%lf", &slope) != 1) {
        read_error("expect load value in wire_load_slope");
        return 0;
    }
    delay_set_default_parameter(network, DELAY_WIRE_LOAD_SLOPE, slope);
    return 1;
}

// A new wire-load table, one entry per operand.
int read_wire_loads(network_t* network) {
    delay_set_default_parameter(network, DELAY_ADD_WIRE_LOAD, -1.0);
    for (char* token; (token = gettoken(nullptr, nullptr)) != nullptr;)
        delay_set_default_parameter(network, DELAY_ADD_WIRE_LOAD, decimal_value(token));
    return 1;
}

// A terminal directive: the node of its plain form in modes 0 and 10, then
// its values.
int read_terminal(network_t* network, lsList_t* outputs, const terminal_directive_t& directive,
                  char* rest, int named) {
    node_t* node = nullptr;
    if (named) {
        node = directive.is_output ? read_output_node(&rest, outputs, directive.word)
                                   : read_input_node(network, &rest, directive.word);
        if (!node)
            return 0;
    }
    const delay_param_t* codes = node ? directive.node_codes : directive.default_codes;
    return read_delay_common(node, network, directive.word, rest, directive.count, codes[0],
                             codes[1]);
}

} // namespace

node_t* read_output_node(char** rest, lsList_t* outputs, const char* word) {
    char* name = gettoken(nullptr, rest);
    if (!name) {
        read_error("missing name in %s", word);
        return nullptr;
    }
    for (lsHandle_t* item = outputs->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (strcmp(node->name, name) == 0)
            return node;
    }
    read_error("node '%s' not defined as output node in %s", name, word);
    return nullptr;
}

int read_delay_common(node_t* node, network_t* network, const char* word, char* rest, int count,
                      delay_param_t code1, delay_param_t code2) {
    /* two numbers, optionally the side and the edge */
    if (!rest) {
        read_error("wrong number arguments to %s", word);
        return 0;
    }
    double first, second;
    std::string side(strlen(rest) + 1, '\0'), edge(strlen(rest) + 1, '\0');
    int items = sscanf(rest, "%lf %lf %s %s", &first, &second, &side[0], &edge[0]);
    if (items != count && !(items == 2 && count == 4)) {
        read_error("wrong number arguments to %s", word);
        return 0;
    }

    /* the synchronising edge: side, transition and clock */
    if (items == 4) {
        if (!node) {
            read_error("cannot specify transition for .global_%s", word);
            return 0;
        }
        const char* transition_text = edge.c_str();
        int transition;
        if (transition_text[0] == 'r')
            transition = CLOCK_RISE;
        else if (transition_text[0] == 'f')
            transition = CLOCK_FALL;
        else {
            read_error("transition must be `r' or `f' in %s", word);
            return 0;
        }
        const char* clock_text = strlen(transition_text) > 2 ? transition_text + 2 : "";
        clock_rec_t* clock = clock_get_by_name(network, clock_text);
        if (!clock) {
            read_error("clock %s not found in %s", clock_text, word);
            return 0;
        }
        int before_after;
        if (side[0] == 'b')
            before_after = 0;
        else if (side[0] == 'a')
            before_after = 1;
        else {
            read_error("synch edge must be `b' or `a' in %s", word);
            return 0;
        }
        delay_set_synch_edge(node, clock, transition, before_after);
    }

    /* the values, on the node or as defaults */
    auto store = [&](delay_param_t code, double value) {
        if (node)
            delay_set_parameter(node, code, value);
        else
            delay_set_default_parameter(network, code, value);
    };
    store(code1, first);
    if (count > 1)
        store(code2, second);
    return 1;
}

int read_delay(network_t* network, lsList_t* outputs, const char* word, char* rest, int mode) {
    /* the words of the model as a whole */
    if (strcmp(word, "area") == 0 || strcmp(word, "cost") == 0)
        return read_area(network, rest, mode);
    if (strcmp(word, "delay") == 0)
        return read_pin_delay(network, word, rest, mode);
    if (strcmp(word, "wire_load_slope") == 0)
        return read_wire_load_slope(network, rest, mode);
    if (strcmp(word, "wire") == 0)
        return read_wire_loads(network);

    /* the default forms, then the plain forms (network-wide in mode 11) */
    const char default_prefix[] = "default_";
    if (strncmp(word, default_prefix, sizeof default_prefix - 1) == 0) {
        const terminal_directive_t* directive =
            find_terminal_directive(word + sizeof default_prefix - 1);
        return directive ? read_terminal(network, outputs, *directive, rest, 0) : -1;
    }
    const terminal_directive_t* directive = find_terminal_directive(word);
    if (!directive)
        return -1;
    return read_terminal(network, outputs, *directive, rest, mode != MODE_GLOBAL_ATTRIBUTE);
}
