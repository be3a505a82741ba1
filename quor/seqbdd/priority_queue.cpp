// The priority queue of the balanced conjunction: a binary min-heap in a
// 1-based array of slots, each slot knowing its position, and a table from
// items to their slots.
#include <cstdint>

#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "util/util.h"

namespace {

// Hands out items smallest first by the caller's compare function, and lets a queued item be moved
// after its rank has changed. put_queue appends a slot at the end and sifts it up; get_queue puts
// the last slot on top and sifts it down; the adj_ functions find a slot through the table and
// sift it from where it stands. Items are told apart by address, so two that compare equal can
// both be queued. The queue owns its slots but not the items, and it does not notice by itself
// when an item's rank changes.
const char queue_file[] = "seqbdd/prioqueue";

// The table gives the slot without a search of the heap. The item must still be queued: get_queue
// deletes its entry, and a later lookup ends in fail.
queue_slot_t* slot_of(queue_t* queue, void* item) {
    char* slot;
    if (!st_lookup(queue->slots, (const char*)item, &slot))
        fail(queue_file, __LINE__, "item not in the priority queue");
    return (queue_slot_t*)slot;
}

// Writes the heap entry and the stored position together, because the sifts start from
// slot->position and would work on the wrong place if the two differed.
void place(queue_t* queue, queue_slot_t* slot, int position) {
    queue->heap[position] = slot;
    slot->position = position;
}

// The test is strict, so an item does not climb past an equal one.
bool goes_before(queue_t* queue, queue_slot_t* a, queue_slot_t* b) {
    return queue->compare(a->item, b->item) < 0;
}

// Moves the slot up while it compares below its parent.
void sift_up(queue_t* queue, queue_slot_t* slot) {
    int position = slot->position;
    // Only the parents are written during the climb; the moving slot is set down once, after the
    // loop. From position 5 the parents tried are 2 and then 1.
    while (position > 1 && goes_before(queue, slot, queue->heap[position / 2])) {
        place(queue, queue->heap[position / 2], position);
        position /= 2;
    }
    place(queue, slot, position);
}

// Moves the slot down towards the smaller child while it compares above it.
void sift_down(queue_t* queue, queue_slot_t* slot) {
    int position = slot->position;
    for (;;) {
        int child = 2 * position;
        if (child > queue->count)
            break;
        // A last parent may have a left child only: with count 6, position 3 has child 6, and the
        // bound keeps heap[7] from being read.
        if (child + 1 <= queue->count &&
            goes_before(queue, queue->heap[child + 1], queue->heap[child]))
            child++;
        if (queue->compare(slot->item, queue->heap[child]->item) <= 0)
            break;
        place(queue, queue->heap[child], position);
        position = child;
    }
    place(queue, slot, position);
}

unsigned long address(const void* pointer) { return (unsigned long)(uintptr_t)pointer; }

void print_entry(queue_t* queue, int position) {
    fprintf(quorerr, "\n\tPosn %3d, Entry ", position);
    queue->print(quorerr, queue->heap[position]->item);
}

} // namespace

queue_t* init_queue(int capacity, queue_compare_t compare, queue_print_t print) {
    queue_t* queue = ALLOC(queue_t, 1);
    queue->capacity = capacity;
    queue->count = 0;
    queue->compare = compare;
    queue->print = print;
    // Index 0 stays unused, hence the extra element. Counting from 1 puts the parent of k at k / 2
    // and its children at 2k and 2k + 1.
    queue->heap = ALLOC(queue_slot_t*, capacity + 1);
    queue->slots = st_init_table(st_ptrcmp, st_ptrhash);
    return queue;
}

void put_queue(queue_t* queue, void* item) {
    if (queue->count >= queue->capacity)
        fail(queue_file, __LINE__, "priority queue full");
    queue_slot_t* slot = ALLOC(queue_slot_t, 1);
    slot->item = item;
    // st_insert returns nonzero when the key was already present, which is how a second put of the
    // same item is noticed.
    if (st_insert(queue->slots, (const char*)item, (char*)slot))
        fail(queue_file, __LINE__, "item already in the priority queue");
    place(queue, slot, ++queue->count);
    sift_up(queue, slot);
}

void* get_queue(queue_t* queue) {
    if (queue->count == 0)
        return nullptr;
    queue_slot_t* top = queue->heap[1];
    void* item = top->item;
    char* key = (char*)item;
    st_delete(queue->slots, &key, nullptr);
    FREE(top);
    // If the top was the only item, last is the slot just freed; count is then 0 and the pointer
    // is not used again.
    queue_slot_t* last = queue->heap[queue->count--];
    if (queue->count > 0) {
        place(queue, last, 1);
        sift_down(queue, last);
    }
    return item;
}

void* top_queue(queue_t* queue) { return queue->count == 0 ? nullptr : queue->heap[1]->item; }

// For a rank that may have changed either way. At most one of the two sifts moves the slot; the
// other stops at its first comparison.
void adj_queue(queue_t* queue, void* item) {
    queue_slot_t* slot = slot_of(queue, item);
    sift_up(queue, slot);
    sift_down(queue, slot);
}

// Enough only if the item can have become smaller under compare; one that has grown would stay
// above smaller children.
void adj_up_queue(queue_t* queue, void* item) { sift_up(queue, slot_of(queue, item)); }

// The counterpart for an item that can only have grown; one that has become smaller would stay
// below a larger parent.
void adj_down_queue(queue_t* queue, void* item) { sift_down(queue, slot_of(queue, item)); }

int queue_size(queue_t* queue) { return queue->count; }

// Frees the slots through the heap, where each queued item has exactly one; the items stay with
// the caller.
void free_queue(queue_t* queue) {
    for (int position = 1; position <= queue->count; position++)
        FREE(queue->heap[position]);
    FREE(queue->heap);
    st_free_table(queue->slots);
    FREE(queue);
}

void print_queue(queue_t* queue) {
    fprintf(quorout, "priority queue\n\t");
    for (int position = 1; position <= queue->count; position++) {
        // A power of two starts a new level of the tree and so a new line: 4 & 3 is 0, while 5 & 4
        // is 4.
        if (position > 1)
            fprintf(quorout, (position & (position - 1)) == 0 ? "\n\t" : " ");
        queue->print(quorout, queue->heap[position]->item);
    }
    fprintf(quorout, "\n");
}

// Returns 1 if heap, positions and table agree, otherwise 0. It carries on after a mismatch, so
// one call can report several.
int CheckQueue(queue_t* queue) {
    int sound = 1;

    /* step 1: stored positions */
    for (int position = 1; position <= queue->count; position++)
        if (queue->heap[position]->position != position) {
            fprintf(quorerr, "\nQueue Position, Computed=%d, Stored=%d.", position,
                    queue->heap[position]->position);
            sound = 0;
        }

    /* step 2: heap order */
    for (int position = 2; position <= queue->count; position++)
        if (goes_before(queue, queue->heap[position], queue->heap[position / 2])) {
            fprintf(quorerr, "\nQueue Ordering Mixup:");
            print_entry(queue, position / 2);
            print_entry(queue, position);
            sound = 0;
        }

    /* step 3: the count against the table */
    if (queue->count != queue->slots->num_entries) {
        fprintf(quorerr, "\nQueue Accounting Mixup: queue->%d, table->%d\n", queue->count,
                queue->slots->num_entries);
        sound = 0;
    }

    /* step 4: every table entry against its slot and the heap */
    st_generator_t* gen = st_init_gen(queue->slots);
    char *item, *record;
    while (st_gen(gen, &item, &record)) {
        queue_slot_t* slot = (queue_slot_t*)record;
        // The order of these tests matters: the stored position must be known to lie within 1 and
        // count before it is used to index the heap.
        if (slot->item != (void*)item) {
            fprintf(quorerr, "\nEntry Mixup: entry->0x%lx, ptr->0x%lx\n", address(item),
                    address(slot->item));
            sound = 0;
        } else if (slot->position < 1 || slot->position > queue->count) {
            fprintf(quorerr, "\nEntry Mixup: out of range: 1 <= %d <= %d\n", slot->position,
                    queue->count);
            sound = 0;
        } else if (queue->heap[slot->position] != slot) {
            fprintf(quorerr, "\nEntry Mixup: entry->0x%lx, actual->0x%lx\n", address(slot),
                    address(queue->heap[slot->position]));
            sound = 0;
        }
    }
    st_free_gen(gen);
    return sound;
}
