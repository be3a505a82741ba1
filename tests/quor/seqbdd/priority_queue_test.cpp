// The priority queue: random put, get and adjust sequences against a sorted
// model, the consistency check before and after a broken position, and the
// printed heap.
#include "seqbdd_test_support.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <random>

namespace {

// Drives the heap through its public calls and compares it with a plain vector that is searched
// for its minimum. The queue stores pointers to items owned by the test, and a changed key has to
// be followed by an adjust call before the heap is valid again. Slots are numbered from 1, and the
// queue keeps for each item the slot it lies in. The later tests change fields directly to break
// these rules, compare the printed layout, and let misuse abort in a child process.
const bool started = ntbdd_test::start_once();

struct Item {
    int key;
    int id; // breaks ties, so the order is total
};

// A negative result puts x in front of y, so the smallest key leaves the queue first. Items with
// equal keys go by id, which makes the expected item unique.
int by_key(void* a, void* b) {
    const Item* x = (const Item*)a;
    const Item* y = (const Item*)b;
    if (x->key != y->key)
        return x->key < y->key ? -1 : 1;
    return x->id < y->id ? -1 : (x->id > y->id ? 1 : 0);
}

void print_key(FILE* stream, void* item) { fprintf(stream, "%d", ((Item*)item)->key); }

// Adjusting an item starts from its stored position, so slot and position must agree for every
// slot from 1 to count. An empty queue passes.
bool positions_hold(queue_t* queue) {
    for (int position = 1; position <= queue->count; position++)
        if (queue->heap[position]->position != position)
            return false;
    return true;
}

TEST(PriorityQueue, RandomOperationsKeepTheHeap) {
    // The fixed seed repeats the same sequence in every run, so a failing round can be reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 20; round++) {
        SCOPED_TRACE(round);
        // Sized once and never grown, because the queue and the model both hold addresses of its
        // elements.
        std::vector<Item> items(64);
        for (int i = 0; i < 64; i++)
            items[i] = {(int)(random() % 50), i};
        // The capacity equals the number of items, so a put in this test cannot overflow the
        // queue.
        queue_t* queue = init_queue(64, by_key, print_key);
        std::vector<Item*> inside;
        for (int step = 0; step < 300; step++) {
            // 0 puts, 1 gets, 2 adjusts in either direction and 3 picks the direction itself. When
            // all 64 items are inside, 0 falls through to the directed adjust; 2 and 3 do nothing
            // on an empty queue.
            int what = (int)(random() % 4);
            if (what == 0 && inside.size() < items.size()) {
                Item* item = nullptr;
                for (Item& candidate : items)
                    if (std::find(inside.begin(), inside.end(), &candidate) == inside.end()) {
                        item = &candidate;
                        break;
                    }
                put_queue(queue, item);
                inside.push_back(item);
            } else if (what == 1) {
                // With nothing inside, both top and get have to return null.
                Item* expected =
                    inside.empty()
                        ? nullptr
                        : *std::min_element(inside.begin(), inside.end(),
                                            [](Item* a, Item* b) { return by_key(a, b) < 0; });
                EXPECT_EQ(top_queue(queue), expected);
                EXPECT_EQ(get_queue(queue), expected);
                if (expected)
                    inside.erase(std::find(inside.begin(), inside.end(), expected));
            } else if (!inside.empty()) {
                Item* item = inside[random() % inside.size()];
                int old_key = item->key;
                // From here until the adjust call the heap may be out of order. The old key is
                // saved first because it decides the direction.
                item->key = (int)(random() % 50);
                if (what == 2)
                    adj_queue(queue, item);
                else if (item->key <= old_key)
                    adj_up_queue(queue, item);
                else
                    adj_down_queue(queue, item);
            }
            ASSERT_EQ(queue_size(queue), (int)inside.size());
            ASSERT_TRUE(positions_hold(queue));
            ASSERT_EQ(CheckQueue(queue), 1);
        }

        /* what is left comes out in order */
        std::sort(inside.begin(), inside.end(), [](Item* a, Item* b) { return by_key(a, b) < 0; });
        // Since no two items compare equal, sorting the model gives exactly one possible order of
        // removal.
        for (Item* item : inside)
            EXPECT_EQ(get_queue(queue), item);
        EXPECT_EQ(get_queue(queue), nullptr);
        free_queue(queue);
    }
}

TEST(PriorityQueue, CheckFindsABrokenPosition) {
    std::vector<Item> items;
    for (int i = 0; i < 7; i++)
        items.push_back({i + 1, i});
    queue_t* queue = init_queue(8, by_key, print_key);
    // Addresses are taken only after the vector has its final size. The keys rise from 1 to 7, so
    // no item moves on insertion and slot k holds key k.
    for (Item& item : items)
        put_queue(queue, &item);
    int sound = 0;
    auto texts = quor_test::quor_streams_of([&] { sound = CheckQueue(queue); });
    EXPECT_EQ(sound, 1);
    EXPECT_EQ(texts.second, "");

    /* the test hook: one slot's stored position is wrong */
    queue->heap[3]->position = 5;
    texts = quor_test::quor_streams_of([&] { sound = CheckQueue(queue); });
    EXPECT_EQ(sound, 0);
    EXPECT_EQ(texts.second.find("\nQueue Position, Computed=3, Stored=5."), 0u) << texts.second;
    // The message goes on with an address that varies between runs, so only its beginning is
    // searched for.
    EXPECT_NE(texts.second.find("\nEntry Mixup: entry->0x"), std::string::npos) << texts.second;
    // Restored so that the next check reports the order alone.
    queue->heap[3]->position = 3;

    /* an order mix-up names both entries */
    items[6].key = 0;
    // The item in slot 7 now has key 0, while its parent in slot 7 / 2 = 3 has key 3. No adjust
    // call follows, so the mix-up stays for the check to find.
    texts = quor_test::quor_streams_of([&] { sound = CheckQueue(queue); });
    EXPECT_EQ(sound, 0);
    EXPECT_EQ(texts.second, "\nQueue Ordering Mixup:\n\tPosn   3, Entry 3\n\tPosn   7, Entry 0");
    free_queue(queue);
}

TEST(PriorityQueue, PrintBreaksAtPowersOfTwo) {
    struct Case {
        int count;
        const char* printed;
    } cases[] = {
        {0, "priority queue\n\t\n"},
        {1, "priority queue\n\t1\n"},
        {3, "priority queue\n\t1\n\t2 3\n"},
        {9, "priority queue\n\t1\n\t2 3\n\t4 5 6 7\n\t8 9\n"},
    };
    // A new row starts at slots 1, 2, 4 and 8, so nine items end in a short row of two. Rising
    // keys keep each item in its insertion slot, which makes the printed numbers equal the slot
    // numbers.
    for (const Case& c : cases) {
        std::vector<Item> items;
        for (int i = 0; i < c.count; i++)
            items.push_back({i + 1, i});
        queue_t* queue = init_queue(c.count, by_key, print_key);
        for (Item& item : items)
            put_queue(queue, &item);
        auto texts = quor_test::quor_streams_of([&] { print_queue(queue); });
        EXPECT_EQ(texts.first, c.printed);
        free_queue(queue);
    }
}

TEST(PriorityQueue, MisuseStops) {
    Item a = {1, 0}, b = {2, 1};
    const struct {
        const char* what;
        int capacity;
        std::function<void(queue_t*)> misuse;
        const char* message;
    } cases[] = {
        {"beyond the capacity", 1, [&](queue_t* q) { put_queue(q, &b); }, "priority queue full"},
        {"an item twice", 2, [&](queue_t* q) { put_queue(q, &a); },
         "item already in the priority queue"},
        {"adjusting an absent item", 2, [&](queue_t* q) { adj_queue(q, &b); },
         "item not in the priority queue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        queue_t* queue = init_queue(c.capacity, by_key, print_key);
        // Item a is inside before each misuse. Capacity 1 is then full for b, while capacity 2
        // leaves room, so the other two cases stop for their own reason and not for lack of space.
        put_queue(queue, &a);
        // The misuse happens in the child process; the queue here still holds just a and is freed
        // normally.
        EXPECT_EXIT(c.misuse(queue), testing::KilledBySignal(SIGABRT),
                    std::string("Fatal error: file seqbdd/prioqueue, line [0-9]+\n") + c.message);
        free_queue(queue);
    }
}

} // namespace
