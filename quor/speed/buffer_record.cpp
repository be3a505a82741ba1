// The per-node buffer records and their node daemons.
#include "speed/speed_internal.h"
#include "util/util.h"

void buffer_alloc(node_t* node) {
    buffer_t* buffer = ALLOC(buffer_t, 1);
    *buffer = buffer_t{};
    buffer->kind = BUF_KIND_NONE;
    buffer->pin = -1;
    node->buffer_slot = buffer;
}

void buffer_free(node_t* node) {
    FREE(node->buffer_slot);
    node->buffer_slot = nullptr;
}
