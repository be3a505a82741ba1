// Node names: made-up long names "[N]", short names a ... z, a0 ..., the
// display name with its brace forms, and renumbering and rehashing of the
// name tables of a network.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "network/network.h"
#include "network/network_build.h"
#include "node/node_internal.h"
#include "util/util.h"

int name_mode = LONG_NAME_MODE;

namespace {

// Counters of made-up long names and of short names, process-wide.
int long_name_index = 0;
int short_name_index = 0;

const char short_name_letters[] = "abcdefghijklmnopqrstuvwxyz";

// Writes a number in decimal with its terminating null.
void decimal(char* text, int value) {
    if (value < 0) {
        snprintf(text, 16, "%d", value);
        return;
    }
    char digits[16];
    int n = 0;
    do
        digits[n++] = (char)('0' + value % 10);
    while ((value /= 10) != 0);
    while (n > 0)
        *text++ = digits[--n];
    *text = '\0';
}

// Writes the made-up name "[N]".
void made_up_name(char* text, int number) {
    text[0] = '[';
    decimal(text + 1, number);
    std::size_t length = strlen(text);
    text[length] = ']';
    text[length + 1] = '\0';
}

// The name the current mode shows, as stored.
const char* stored_name(node_t* node) { return name_mode ? node->short_name : node->name; }

// The name of the current mode, made when the node has none.
const char* own_name(node_t* node) {
    if (name_mode) {
        if (!node->short_name)
            node_assign_short_name(node);
    } else if (!node->name) {
        node_assign_name(node);
    }
    return stored_name(node);
}

// The display buffer of the brace forms: grows as needed and stays valid
// until the next call of node_name.
std::string& display_buffer() {
    static std::string buffer;
    return buffer;
}

const char* in_braces(const std::string& names) {
    std::string& buffer = display_buffer();
    buffer.assign("{").append(names).append("}");
    return buffer.c_str();
}

// A primary output shows its own name, unless it is a latch input or control
// output whose driver feeds no other primary output: then the driver's.
const char* output_name(node_t* output, const char* name) {
    if (!network_is_real_po(output->network, output) && output->nin == 1) {
        node_t* driver = output->fanin[0];
        int outputs = 0;
        lsGen_t* gen;
        node_t* fanout;
        foreach_fanout(driver, gen, fanout) {
            if (fanout->type == NODE_PO)
                outputs++;
        }
        if (outputs == 1)
            name = stored_name(driver);
    }
    return in_braces(name);
}

// An internal node shows the names of the real primary outputs it drives,
// in fanout order, or its own name when it drives none.
const char* internal_name(node_t* node, const char* name) {
    std::string outputs;
    lsGen_t* gen;
    node_t* fanout;
    foreach_fanout(node, gen, fanout) {
        if (fanout->type == NODE_PO && network_is_real_po(node->network, fanout)) {
            if (!outputs.empty())
                outputs += ',';
            outputs += stored_name(fanout);
        }
    }
    return outputs.empty() ? name : in_braces(outputs);
}

// A new name table of the network's nodes, keyed by long or short names;
// sized for them at once (two bins a node, so that the searches of names
// made one after another, which start in nearby bins, stay short), it never
// grows while it is filled. The nodes go in batches whose bins are asked for
// early together.
st_table_t* name_table_of(network_t* network, bool long_names) {
    int count = lsLength(network->nodes);
    st_table_t* table = node_name_table_alloc(count < INT_MAX / 2 ? 2 * count : count + (count + 2) / 3);
    constexpr int batch_size = 16;
    node_t* batch[batch_size];
    for (lsHandle_t* item = network->nodes->first; item;) {
        int count = 0;
        for (; item && count < batch_size; item = item->next)
            batch[count++] = (node_t*)item->data;
        for (int k = 0; k < count; k++)
            if (const char* key = long_names ? batch[k]->name : batch[k]->short_name)
                st_prefetch(table, table->hash(key, table->num_bins), 0);
        for (int k = 0; k < count; k++)
            st_add_direct(table, long_names ? batch[k]->name : batch[k]->short_name,
                          (char*)batch[k]);
    }
    return table;
}

void give_short_names(lsList_t* list, bool internal_only) {
    for (lsHandle_t* item = list->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (!internal_only || node->type == NODE_INTERNAL || node->type == NODE_UNASSIGNED)
            node_assign_short_name(node);
    }
}

} // namespace

const char* node_name(node_t* node) {
    /* the name of the current mode */
    const char* name = own_name(node);

    /* nodes outside a network and primary inputs show it as it is */
    if (node->type == NODE_UNASSIGNED || !node->network || node->type == NODE_PI)
        return name;

    /* outputs and the internal nodes that drive them, in braces */
    if (node->type == NODE_PO)
        return output_name(node, name);
    return internal_name(node, name);
}

char* node_long_name(node_t* node) { return node->name; }

st_table_t* node_name_table_alloc(int count) {
    /* growing twofold before the names fill three quarters of the bins;
       the entries in one block */
    return st_init_slot_table(count | 1);
}

void node_assign_name(node_t* node) {
    char name[80];
    made_up_name(name, long_name_index++);
    node_name_free(node->name);
    node->name = node_name_save(name);
}

void node_name_counters(int* long_index, int* short_index) {
    *long_index = long_name_index;
    *short_index = short_name_index;
}

void node_advance_name_counters(int long_by, int short_by) {
    long_name_index += long_by;
    short_name_index += short_by;
}

void node_assign_short_name(node_t* node) {
    int k = short_name_index++;
    char name[16];
    name[0] = short_name_letters[k % 26];
    if (k < 26)
        name[1] = '\0';
    else
        decimal(name + 1, k / 26 - 1);
    node_name_free(node->short_name);
    node->short_name = node_name_save(name);
}

int node_is_madeup_name(const char* name, int* number) {
    std::size_t length = strlen(name);
    if (length == 0 || name[0] != '[' || name[length - 1] != ']')
        return 0;

    /* "[digits]" of an int's range directly, other forms as scanned */
    if (length >= 3 && length <= 11) {
        int value = 0;
        std::size_t i = 1;
        while (i < length - 1 && name[i] >= '0' && name[i] <= '9')
            value = value * 10 + (name[i++] - '0');
        if (i == length - 1) {
            *number = value;
            return 1;
        }
    }
    return sscanf(name, "[%d]", number) == 1;
}

void network_reset_long_name(network_t* network) {
    /* renumber the made-up names in node-list order */
    long_name_index = 0;
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        int number;
        if (node->name && node_is_madeup_name(node->name, &number))
            node_assign_name(node);
    }
    network_rehash_names(network, 1, 0);
}

void network_reset_short_name(network_t* network) {
    /* inputs, then outputs, then the other nodes */
    short_name_index = 0;
    give_short_names(network->pi, false);
    give_short_names(network->po, false);
    give_short_names(network->nodes, true);
    network_rehash_names(network, 0, 1);
}

void network_rehash_names(network_t* network, int long_names, int short_names) {
    network_enter_deferred_names(network);
    if (long_names) {
        st_free_table(network->name_table);
        network->name_table = name_table_of(network, true);
    }
    if (short_names) {
        st_free_table(network->short_name_table);
        network->short_name_table = name_table_of(network, false);
    }
}
