// The visit marks of the depth-first searches: an open-addressed table from
// node addresses to one mark byte each, probed linearly.
#include <cstdint>
#include <cstring>

#include "network/network_internal.h"
#include "util/util.h"

namespace {

// The mask keeps the slot in range only because the capacity is a power of two: it starts at 16
// and only doubles.
unsigned long slot_of(node_t* node, unsigned long capacity) {
    std::uint64_t key = (std::uint64_t)(std::uintptr_t)node;
    key = (key >> 3) * 0x9e3779b97f4a7c15ull;
    return (unsigned long)(key >> 20) & (capacity - 1);
}

// Only the node array is cleared, since a null node marks an empty slot; a mark byte means nothing
// until its node is entered.
void allocate(visit_marks_t* marks, unsigned long capacity) {
    marks->nodes = ALLOC(node_t*, capacity);
    marks->marks = ALLOC(unsigned char, capacity);
    memset((void*)marks->nodes, 0, capacity * sizeof(node_t*));
    marks->capacity = capacity;
    marks->count = 0;
}

// Gives the node's slot or the empty one where it belongs; the loop ends because the table is
// never more than half full.
unsigned long find_slot(const visit_marks_t* marks, node_t* node) {
    unsigned long slot = slot_of(node, marks->capacity);
    while (marks->nodes[slot] && marks->nodes[slot] != node)
        slot = (slot + 1) & (marks->capacity - 1);
    return slot;
}

// Twice the room, every mark carried over.
void grow(visit_marks_t* marks) {
    // Keeps the old arrays reachable, as allocate overwrites both pointers.
    visit_marks_t old = *marks;
    allocate(marks, old.capacity * 2);
    for (unsigned long i = 0; i < old.capacity; i++) {
        if (!old.nodes[i])
            continue;
        unsigned long slot = find_slot(marks, old.nodes[i]);
        marks->nodes[slot] = old.nodes[i];
        marks->marks[slot] = old.marks[i];
        marks->count++;
    }
    visit_marks_free(&old);
}

} // namespace

void visit_marks_init(visit_marks_t* marks, int expected) {
    /* at most half full while the expected nodes are entered */
    unsigned long capacity = 16;
    // Expecting 20 nodes gives 16, 32, then 64, the first capacity not below 40.
    while (capacity < 2ul * (unsigned long)(expected > 0 ? expected : 0))
        capacity *= 2;
    allocate(marks, capacity);
}

void visit_marks_free(visit_marks_t* marks) {
    FREE(marks->nodes);
    FREE(marks->marks);
    marks->capacity = marks->count = 0;
}

// Returns 1 for a new node and 0 for a known one, whose mark stays as it was. The mark pointer
// holds only until a later addition grows the table.
int visit_marks_find_or_add(visit_marks_t* marks, node_t* node, unsigned char** mark,
                            unsigned char initial) {
    unsigned long slot = find_slot(marks, node);
    if (marks->nodes[slot]) {
        *mark = &marks->marks[slot];
        return 0;
    }
    // With 16 slots the eighth node still fits (16 > 16 fails); the ninth doubles the table.
    if (2 * (marks->count + 1) > marks->capacity) {
        grow(marks);
        slot = find_slot(marks, node);
    }
    marks->nodes[slot] = node;
    marks->marks[slot] = initial;
    marks->count++;
    *mark = &marks->marks[slot];
    return 1;
}
