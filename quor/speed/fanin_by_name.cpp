// A node's fanin found by its long name.
#include <cstring>

#include "speed/speed_internal.h"

node_t* name_to_node(node_t* node, const char* name) {
    for (int i = 0; i < node_num_fanin(node); i++) {
        node_t* fanin = node_get_fanin(node, i);
        if (fanin->name && name && strcmp(fanin->name, name) == 0)
            return fanin;
    }
    return nullptr;
}
