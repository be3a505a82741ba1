// The names of SLIF files: complements named with a trailing quote, the
// constants "0" and "1", lists of names, and the `.net` statement that
// joins named signals into one net.
#include <cstring>
#include <string>

#include "io/io_internal.h"
#include "network/network.h"
#include "node/node.h"
#include "util/util.h"

namespace {

// A node named "0" or "1" that has no function yet becomes that constant.
void make_constant(node_t* node) {
    if (node_function(node) != FUNC_UNDEFINED)
        return;
    if (strcmp(node->name, "0") == 0)
        node_replace(node, node_constant(0));
    else if (strcmp(node->name, "1") == 0)
        node_replace(node, node_constant(1));
}

node_t* find_or_create(network_t* network, const char* name) {
    node_t* node = read_find_or_create_node(network, name);
    make_constant(node);
    return node;
}

// A new node of that name added to the network; it takes the function
// given, if any.
node_t* add_named_node(network_t* network, const char* name, node_t* function) {
    node_t* node = function ? function : node_alloc();
    node->name = util_strsav(name);
    network_add_node(network, node);
    return node;
}

// The words of a list, each up to a blank or a comma.
bool is_separator(char c) { return c == ' ' || c == ','; }

// 1 when the node is among the first `count` of the list.
int listed_before(array_t* nodes, int count, node_t* node) {
    for (int i = 0; i < count; i++)
        if (array_item(node_t*, nodes, i) == node)
            return 1;
    return 0;
}

} // namespace

std::vector<std::string> slif_words(const char* text) {
    std::vector<std::string> words;
    for (const char* at = text; *at;) {
        const char* end = strchr(at, ' ');
        if (!end)
            end = at + strlen(at);
        if (end > at)
            words.emplace_back(at, end);
        at = *end ? end + 1 : end;
    }
    return words;
}

node_t* read_slif_find_or_create_node(network_t* network, const char* name, int output) {
    size_t length = strlen(name);
    if (length <= 1 || name[length - 1] != '\'')
        return find_or_create(network, name);

    /* a complement that already has its node */
    node_t* node = network_find_node(network, name);
    if (node)
        return node->type == NODE_PO ? node->fanin[0] : node;

    /* an output use defines the named node and makes the base its
       complement, unless the base is already defined; otherwise the named
       node is an inverter of the base */
    node_t* base = find_or_create(network, std::string(name, length - 1).c_str());
    if (output && node_function(base) == FUNC_UNDEFINED) {
        node = add_named_node(network, name, nullptr);
        node_replace(base, node_literal(node, 0));
        return node;
    }
    return add_named_node(network, name, node_literal(base, 0));
}

int read_slif_nodelist(network_t* network, const char* text, array_t* nodes, int output) {
    int count = 0;
    const char* at = text;
    for (;;) {
        /* the next word */
        while (*at && is_separator(*at))
            at++;
        const char* end = at;
        while (*end && !is_separator(*end))
            end++;
        std::string word(at, end);
        if (word.empty() || word == ";" || word == ")")
            return count;

        array_store_last(node_t*, nodes,
                         read_slif_find_or_create_node(network, word.c_str(), output));
        count++;
        at = end;
    }
}

int read_slif_net(network_t* network, char* rest) {
    /* the first name drives the net */
    array_t* names = array_make(node_t*, 0);
    int count = rest ? read_slif_nodelist(network, rest, names, 0) : 0;
    if (count == 0) {
        array_free(names);
        return 1;
    }
    node_t* driver = array_item(node_t*, names, 0);
    int driven = node_function(driver) != FUNC_UNDEFINED;

    /* a node without a function buffers the driver; a node with one drives
       the net instead, the driver buffering it */
    int status = 1;
    for (int i = 1; i < count; i++) {
        node_t* node = array_item(node_t*, names, i);
        if (listed_before(names, i, node))
            continue;
        if (node_function(node) == FUNC_UNDEFINED) {
            node_replace(node, node_literal(driver, 1));
            continue;
        }
        if (driven) {
            read_error(".net: %s & %s already have functions", node_name(driver), node_name(node));
            status = 0;
            break;
        }
        node_replace(driver, node_literal(node, 1));
        driver = node;
        driven = 1;
    }
    array_free(names);
    return status;
}
