// The `.latch` and `.latch_order` lines of BLIF: a latch between a fake
// primary output and a primary input, with its type, control and initial
// value, and the order of the latches.
#include <cstring>

#include "io/io_internal.h"
#include "latch/latch.h"
#include "network/network.h"
#include "util/util.h"

namespace {

// The latch type of a type word; -1 for another word.
int latch_type_of(const char* word) {
    static const struct {
        const char* word;
        latch_type_t type;
    } types[] = {{"re", RISING_EDGE},
                 {"fe", FALLING_EDGE},
                 {"ah", ACTIVE_HIGH},
                 {"al", ACTIVE_LOW},
                 {"as", ASYNCH}};
    for (const auto& entry : types)
        if (strcmp(word, entry.word) == 0)
            return entry.type;
    return -1;
}

// The operands of a `.latch` line, checked; 0 after an error.
struct latch_line_t {
    node_t* input = nullptr;
    node_t* output = nullptr;
    int value = 3;
    int type = UNKNOWN;
    node_t* control = nullptr;
};

int read_operands(network_t* network, char** words, int count, latch_line_t& line) {
    if (count < 2) {
        read_error("latch input and output must be specified");
        return 0;
    }
    if (count > 5) {
        read_error("too many parameters for .latch");
        return 0;
    }
    line.input = read_find_or_create_node(network, words[0]);
    line.output = read_find_or_create_node(network, words[1]);

    /* the initial value ends an odd number of operands */
    if (count % 2 == 1) {
        line.value = words[count - 1][0] - '0';
        if (line.value < 0 || line.value > 3) {
            read_error("latch value can only be 0, 1, 2, or 3");
            return 0;
        }
    } else {
        read_error("warning: no latch value specified (undefined assumed)");
    }

    /* type and control */
    if (count >= 4) {
        line.type = latch_type_of(words[2]);
        if (line.type < 0) {
            read_error("latch type can only be re/fe/ah/al/as");
            return 0;
        }
        if (strcmp(words[3], "NIL") != 0)
            line.control = read_find_or_create_node(network, words[3]);
    }
    return 1;
}

} // namespace

int read_blif_latch(network_t* network) {
    char** words;
    int count = read_wordlist(&words);
    latch_line_t line;
    int status = read_operands(network, words, count, line);
    FREE(words);
    if (!status)
        return 0;

    /* the output becomes an input; a fake output of the latch input */
    if (line.output->type == NODE_PI || node_function(line.output) != FUNC_UNDEFINED) {
        read_error("latch output %s is already defined", node_name(line.output));
        return 0;
    }
    network_change_node_type(network, line.output, NODE_PI);
    node_t* fake = network_add_fake_primary_output(network, line.input);
    read_change_madeup_name(network, fake);
    latch_t* latch;
    network_create_latch(network, &latch, fake, line.output);
    latch->initial_value = line.value;
    latch->current_value = line.value;
    latch->synch_type = line.type;

    /* the control output, shared by every latch of the same control */
    node_t* control = nullptr;
    if (line.control) {
        control = network_get_control(network, line.control);
        if (!control) {
            control = network_add_fake_primary_output(network, line.control);
            read_change_madeup_name(network, control);
        }
    }
    latch_set_control(latch, control);
    return 1;
}

void read_blif_latch_order(network_t* network, read_model_t* model) {
    if (!model->latch_order)
        model->latch_order = lsCreate();
    for (char* name; (name = gettoken(nullptr, nullptr)) != nullptr;)
        lsNewEnd(model->latch_order, (lsGeneric)read_find_or_create_node(network, name), nullptr);
}
