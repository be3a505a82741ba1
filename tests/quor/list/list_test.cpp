// Linked lists: handles, cursors, callback walks, the stable sort and the
// removal of repeated neighbours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "list/list.h"

namespace {

// Tests the linked list by storing small integers directly in the data pointers, so no item needs
// memory of its own. Most tests build a list, act on it through handles, cursors or callbacks, and
// then compare it with the expected numbers. `contents` does that comparison's groundwork and
// checks the links on the way, so a broken back pointer shows up even if the order is right. The
// sort tests store pointers to records instead, because they must tell items with equal keys
// apart.
lsGeneric word(intptr_t n) { return (lsGeneric)n; }
// The inverse of `word`. The number 0 turns into a null pointer, so a stored 0 cannot be told from
// missing data by the pointer; the returned status decides.
intptr_t number(lsGeneric data) { return (intptr_t)data; }

// The numbers of the list from the front, after checking every link, the
// owner of every item, both ends and the length.
std::vector<int> contents(lsList_t* list) {
    std::vector<int> numbers;
    // Starts as null because the first item must have no predecessor. On an empty list it stays
    // null, and the check after the loop then requires a null last pointer as well.
    lsHandle_t* prev = nullptr;
    for (lsHandle_t* item = list->first; item; item = item->next) {
        EXPECT_EQ(item->list, list);
        EXPECT_EQ(item->prev, prev);
        numbers.push_back((int)number(item->data));
        prev = item;
    }
    EXPECT_EQ(list->last, prev);
    EXPECT_EQ(lsLength(list), (int)numbers.size());
    return numbers;
}

// The caller owns the list and has to destroy it.
lsList_t* make_list(const std::vector<int>& numbers) {
    lsList_t* list = lsCreate();
    for (int n : numbers)
        lsNewEnd(list, word(n), nullptr);
    return list;
}

// Shared by the tests that pass a release function, since that function gets the data and no
// further argument. A test has to clear it before the call it wants to watch.
std::vector<intptr_t> released;
void record_release(lsGeneric data) { released.push_back(number(data)); }

using Numbers = std::vector<int>;

TEST(List, EndsHandlesAndRemoval) {
    lsList_t* list = lsCreate();
    // Preset to something other than null, here and before each further call, so that a null
    // afterwards proves that the call wrote it.
    lsGeneric data = word(99);
    // Not a real handle, only a value that differs from null. It must be overwritten before
    // anything follows it.
    lsHandle_t* handle = (lsHandle_t*)word(1);

    /* an empty list has no first or last item */
    EXPECT_EQ(lsFirstItem(list, &data, &handle), LS_NOMORE);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(handle, nullptr);
    data = word(99);
    EXPECT_EQ(lsLastItem(list, &data, nullptr), LS_NOMORE);
    EXPECT_EQ(data, nullptr);
    data = word(99);
    EXPECT_EQ(lsDelBegin(list, &data), LS_NOMORE);
    EXPECT_EQ(data, nullptr);
    data = word(99);
    EXPECT_EQ(lsDelEnd(list, &data), LS_NOMORE);
    EXPECT_EQ(data, nullptr);

    /* insertion at both ends hands out stable handles */
    lsHandle_t *h2, *h1, *h3;
    // The insertions are mixed on purpose: 2, then 1 2, then 1 2 3, then 0 1 2 3. The handles h1,
    // h2 and h3 must keep naming their items while neighbours are added around them.
    EXPECT_EQ(lsNewEnd(list, word(2), &h2), LS_OK);
    EXPECT_EQ(lsNewBegin(list, word(1), &h1), LS_OK);
    EXPECT_EQ(lsNewEnd(list, word(3), &h3), LS_OK);
    EXPECT_EQ(lsNewBegin(list, word(0), nullptr), LS_OK);
    EXPECT_EQ(contents(list), (Numbers{0, 1, 2, 3}));
    // A handle leads back to its list, and a null handle gives null.
    EXPECT_EQ(lsQueryHandle(h2), list);
    EXPECT_EQ(lsQueryHandle(nullptr), nullptr);
    EXPECT_EQ(number(lsFetchHandle(h1)), 1);

    EXPECT_EQ(lsFirstItem(list, &data, &handle), LS_OK);
    EXPECT_EQ(number(data), 0);
    EXPECT_EQ(lsLastItem(list, &data, &handle), LS_OK);
    EXPECT_EQ(number(data), 3);
    EXPECT_EQ(handle, h3);

    /* removal through a handle, then at both ends */
    EXPECT_EQ(lsRemoveItem(h2, &data), LS_OK);
    EXPECT_EQ(number(data), 2);
    EXPECT_EQ(contents(list), (Numbers{0, 1, 3}));
    EXPECT_EQ(lsDelBegin(list, &data), LS_OK);
    EXPECT_EQ(number(data), 0);
    EXPECT_EQ(lsDelEnd(list, &data), LS_OK);
    EXPECT_EQ(number(data), 3);
    EXPECT_EQ(contents(list), (Numbers{1}));
    // The last remaining item goes through h1, which is still valid although both of its
    // neighbours were removed before.
    EXPECT_EQ(lsRemoveItem(h1, &data), LS_OK);
    EXPECT_EQ(contents(list), Numbers{});
    EXPECT_EQ(list->first, nullptr);
    EXPECT_EQ(lsDestroy(list, nullptr), LS_OK);
}

TEST(List, DestroyReleasesFromTheFrontAndCopyKeepsOrder) {
    lsList_t* list = make_list({4, 5, 6});
    lsList_t* same = lsCopy(list, nullptr);
    // The copy function supplies the data of the new item, so 4, 5, 6 become 8, 10, 12. With a
    // null function the data is taken over unchanged.
    lsList_t* doubled = lsCopy(list, [](lsGeneric d) { return word(2 * number(d)); });
    EXPECT_EQ(contents(same), (Numbers{4, 5, 6}));
    EXPECT_EQ(contents(doubled), (Numbers{8, 10, 12}));

    released.clear();
    // The release function sees every item once, from the front. The two copies have items of
    // their own and are destroyed separately.
    EXPECT_EQ(lsDestroy(list, record_release), LS_OK);
    EXPECT_EQ(released, (std::vector<intptr_t>{4, 5, 6}));
    lsDestroy(same, nullptr);
    lsDestroy(doubled, nullptr);
}

// A cursor stands between items, not on one. This is why turning round at the end gives the last
// item again instead of the one before it.
TEST(List, CursorsWalkBothWays) {
    lsList_t* list = make_list({1, 2, 3});
    lsGeneric data;
    lsHandle_t* handle;

    lsGen_t* gen = lsStart(list);
    std::vector<int> seen;
    while (lsNext(gen, &data, &handle) == LS_OK) {
        EXPECT_EQ(handle->data, data);
        seen.push_back((int)number(data));
    }
    EXPECT_EQ(seen, (Numbers{1, 2, 3}));
    // Both variables get non-null values again, to show that a further step past the end clears
    // them and goes on reporting that nothing is left.
    data = word(7);
    handle = list->first;
    EXPECT_EQ(lsNext(gen, &data, &handle), LS_NOMORE);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(handle, nullptr);
    /* and back from the end of the walk */
    seen.clear();
    // The failed steps left the cursor behind the last item, so the walk back starts with 3.
    while (lsPrev(gen, &data, nullptr) == LS_OK)
        seen.push_back((int)number(data));
    EXPECT_EQ(seen, (Numbers{3, 2, 1}));
    EXPECT_EQ(lsPrev(gen, &data, &handle), LS_NOMORE);
    EXPECT_EQ(data, nullptr);
    lsFinish(gen);

    // A cursor made by lsEnd starts behind the last item, and its first step back gives 3.
    gen = lsEnd(list);
    EXPECT_EQ(lsPrev(gen, &data, nullptr), LS_OK);
    EXPECT_EQ(number(data), 3);
    lsFinish(gen);
    // Finishing a null cursor is allowed.
    lsFinish(nullptr);
    lsDestroy(list, nullptr);
}

// One cursor scenario: a list, what is done on it, and the outcome.
struct CursorCase {
    const char* name;
    // The numbers the list is filled with before the scenario runs.
    Numbers start;
    // Runs the scenario and returns a log of the results it saw.
    std::function<std::string(lsList_t*)> run;
    std::string log;
    Numbers after;
};

// Besides giving a text it moves the cursor, and some scenarios call it for that step alone. At
// the end the text is "end".
std::string next_text(lsGen_t* gen) {
    lsGeneric data;
    return lsNext(gen, &data, nullptr) == LS_OK ? std::to_string(number(data)) : "end";
}
// The counterpart of `next_text` for steps towards the front, with "begin" when there is no item
// left.
std::string prev_text(lsGen_t* gen) {
    lsGeneric data;
    return lsPrev(gen, &data, nullptr) == LS_OK ? std::to_string(number(data)) : "begin";
}
// Runs a deletion next to the cursor and shows its status and data.
std::string deletion_text(lsStatus (*del)(lsGen_t*, lsGeneric*), lsGen_t* gen) {
    // Preset so that "null" in the log shows that the deletion cleared the variable. A removed 0
    // would read as "null" too, so the scenarios delete other numbers.
    lsGeneric data = word(3);
    lsStatus status = del(gen, &data);
    // "0/2" means status 0 with the removed number 2; "-3/null" is the status for no item, with
    // the data cleared.
    return std::to_string(status) + "/" + (data ? std::to_string(number(data)) : "null");
}
// The texts joined by blanks; a braced list evaluates them in order.
std::string join(std::initializer_list<std::string> texts) {
    std::string joined;
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : " ") + text;
    return joined;
}

// In the notes on these scenarios a bar marks the cursor: 1 | 2 means that 1 was walked past and 2
// comes next.
TEST(List, CursorInsertionAndDeletion) {
    const CursorCase cases[] = {
        {"insert before at the end appends, cursor stays at the end",
         {1, 2},
         [](lsList_t* l) {
             // From 1 2 | the insertion gives 1 2 9 |, so there is nothing ahead and the step back
             // finds 9.
             lsGen_t* g = lsEnd(l);
             lsInBefore(g, word(9), nullptr);
             std::string log = join({next_text(g), prev_text(g)});
             lsFinish(g);
             return log;
         },
         "end 9",
         {1, 2, 9}},
        {"insert before on an empty list, cursor after the item",
         {},
         [](lsList_t* l) {
             // On an empty list the start is also the end. The new item lands in front of the
             // cursor, so next finds nothing, and the handle gives access to the 5.
             lsGen_t* g = lsStart(l);
             lsHandle_t* h = nullptr;
             lsInBefore(g, word(5), &h);
             std::string log = join({next_text(g), std::to_string(number(h->data))});
             lsFinish(g);
             return log;
         },
         "end 5",
         {5}},
        {"insert before in the middle, next gives the old follower",
         {1, 2},
         [](lsList_t* l) {
             lsGen_t* g = lsStart(l);
             // Moves to 1 | 2. The insertion then gives 1 7 | 2, and next skips the new item.
             next_text(g);
             lsInBefore(g, word(7), nullptr);
             std::string log = next_text(g);
             lsFinish(g);
             return log;
         },
         "2",
         {1, 7, 2}},
        {"insert after at the beginning, next gives the new item",
         {1, 2},
         [](lsList_t* l) {
             // From | 1 2 the insertion gives | 0 1 2, so the new item is the first one met.
             lsGen_t* g = lsStart(l);
             lsInAfter(g, word(0), nullptr);
             std::string log = join({next_text(g), next_text(g)});
             lsFinish(g);
             return log;
         },
         "0 1",
         {0, 1, 2}},
        {"insert after at the end appends, next gives it",
         {1},
         [](lsList_t* l) {
             // From 1 | the insertion gives 1 | 4. Unlike an insertion before the cursor, the
             // appended item is still ahead.
             lsGen_t* g = lsEnd(l);
             lsInAfter(g, word(4), nullptr);
             std::string log = join({next_text(g), next_text(g)});
             lsFinish(g);
             return log;
         },
         "4 end",
         {1, 4}},
        {"delete before on a fresh start cursor has no item",
         {1, 2},
         [](lsList_t* l) {
             // Nothing lies before a cursor at the front, so the deletion reports no item and the
             // list stays whole.
             lsGen_t* g = lsStart(l);
             std::string log = deletion_text(lsDelBefore, g);
             lsFinish(g);
             return log;
         },
         "-3/null",
         {1, 2}},
        {"delete after on a fresh end cursor has no item",
         {1, 2},
         [](lsList_t* l) {
             lsGen_t* g = lsEnd(l);
             std::string log = deletion_text(lsDelAfter, g);
             lsFinish(g);
             return log;
         },
         "-3/null",
         {1, 2}},
        {"delete before removes the item just walked past",
         {1, 2, 3},
         [](lsList_t* l) {
             lsGen_t* g = lsStart(l);
             // Two steps reach 1 2 | 3, and the deletion leaves 1 | 3. The step back gives 1, and
             // the two steps forward give 1 and 3.
             next_text(g);
             next_text(g);
             std::string log =
                 join({deletion_text(lsDelBefore, g), prev_text(g), next_text(g), next_text(g)});
             lsFinish(g);
             return log;
         },
         "0/2 1 1 3",
         {1, 3}},
        {"delete after removes the coming item",
         {1, 2, 3},
         [](lsList_t* l) {
             lsGen_t* g = lsStart(l);
             // One step reaches 1 | 2 3, and the deletion leaves 1 | 3. Next gives 3, and the two
             // steps back give 3 and 1.
             next_text(g);
             std::string log =
                 join({deletion_text(lsDelAfter, g), next_text(g), prev_text(g), prev_text(g)});
             lsFinish(g);
             return log;
         },
         "0/2 3 3 1",
         {1, 3}},
        {"removing the item next just returned lets the walk go on",
         {1, 2, 3},
         [](lsList_t* l) {
             lsGen_t* g = lsStart(l);
             lsGeneric d;
             lsHandle_t* h;
             std::string log;
             // The item is removed through its handle and not through the cursor that has just
             // passed it. The walk must still find 3 afterwards, so the cursor may not depend on
             // the removed item.
             while (lsNext(g, &d, &h) == LS_OK) {
                 // Logged before the removal, which writes to `d` as well.
                 log += std::to_string(number(d)) + " ";
                 if (number(d) == 2)
                     lsRemoveItem(h, &d);
             }
             lsFinish(g);
             return log;
         },
         "1 2 3 ",
         {1, 3}},
        {"an item appended before the walk reaches the end is visited",
         {1, 2},
         [](lsList_t* l) {
             lsGen_t* g = lsStart(l);
             lsGeneric d;
             std::string log;
             while (lsNext(g, &d, nullptr) == LS_OK) {
                 log += std::to_string(number(d)) + " ";
                 // Appends just once, while the cursor is at 1 | 2. The walk then meets 2 and the
                 // new 3 before it ends.
                 if (number(d) == 1)
                     lsNewEnd(l, word(3), nullptr);
             }
             lsFinish(g);
             return log;
         },
         "1 2 3 ",
         {1, 2, 3}},
    };
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(c.name);
        lsList_t* list = make_list(c.start);
        EXPECT_EQ(c.run(list), c.log);
        EXPECT_EQ(contents(list), c.after);
        lsDestroy(list, nullptr);
    }
}

TEST(List, CursorFromHandle) {
    struct Case {
        int option;
        bool made;
        std::string next, prev;
    };
    // Seen from item 2, LS_BEFORE puts the cursor at 1 | 2 3 and LS_AFTER at 1 2 | 3. With both
    // flags set the result is that of LS_BEFORE, and with neither no cursor is made.
    const Case cases[] = {
        {LS_BEFORE, true, "2", "1"},
        {LS_AFTER, true, "3", "2"},
        {LS_BEFORE | LS_AFTER, true, "2", "1"},
        {0, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        lsList_t* list = lsCreate();
        lsHandle_t* middle;
        lsNewEnd(list, word(1), nullptr);
        lsNewEnd(list, word(2), &middle);
        lsNewEnd(list, word(3), nullptr);
        // Starts as null, so the 2 checked below comes from the call. It is delivered even when no
        // cursor is made.
        lsGeneric data = nullptr;
        lsGen_t* gen = lsGenHandle(middle, &data, c.option);
        EXPECT_EQ(number(data), 2);
        ASSERT_EQ(gen != nullptr, c.made);
        if (gen) {
            // A second cursor is needed because reading next moves the first one. At 1 | 2 3 next
            // gives 2, and a step back on the same cursor would give 2 again instead of 1.
            lsGen_t* back = lsGenHandle(middle, &data, c.option);
            EXPECT_EQ(next_text(gen), c.next);
            EXPECT_EQ(prev_text(back), c.prev);
            lsFinish(gen);
            lsFinish(back);
        }
        lsDestroy(list, nullptr);
    }
}

// Reaches the callback through the walk's extra argument, so each walk has its own record and no
// global is needed.
struct WalkState {
    std::vector<int> seen;
    // Maps an item's number to the value the callback returns to the walk.
    std::function<int(int)> answer;
};
int walk_callback(lsGeneric data, lsGeneric arg) {
    WalkState* state = (WalkState*)arg;
    // Recorded before the answer is given, so items that are deleted or that stop the walk appear
    // in the list too.
    state->seen.push_back((int)number(data));
    return state->answer((int)number(data));
}

TEST(List, CallbackWalks) {
    struct Case {
        const char* name;
        bool backwards;
        std::function<int(int)> answer;
        lsStatus result;
        Numbers seen, after;
    };
    // The answer 0 goes on, 3 stops, and 4 deletes the item and goes on. The answer 1 ends the
    // walk with LS_BADPARAM: given at 3, it leaves 4 unvisited and the list unchanged. Deletions
    // made before a stop remain, as in the backward case that ends with 1 2 4.
    const Case cases[] = {
        {"all go on", false, [](int) { return 0; }, LS_OK, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"stop at 2", false, [](int n) { return n == 2 ? 3 : 0; }, LS_STOP, {1, 2}, {1, 2, 3, 4}},
        {"delete the even", false, [](int n) { return n % 2 ? 0 : 4; }, LS_OK, {1, 2, 3, 4}, {1, 3}},
        {"delete all", false, [](int) { return 4; }, LS_OK, {1, 2, 3, 4}, {}},
        {"bad answer", false, [](int n) { return n == 3 ? 1 : 0; }, LS_BADPARAM, {1, 2, 3},
         {1, 2, 3, 4}},
        {"backwards, delete 3, stop at 2", true, [](int n) { return n == 3 ? 4 : n == 2 ? 3 : 0; },
         LS_STOP, {4, 3, 2}, {1, 2, 4}},
        {"backwards, delete all", true, [](int) { return 4; }, LS_OK, {4, 3, 2, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lsList_t* list = make_list({1, 2, 3, 4});
        WalkState state{{}, c.answer};
        lsStatus result = c.backwards ? lsBackeach(list, walk_callback, &state)
                                      : lsForeach(list, walk_callback, &state);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(state.seen, c.seen);
        EXPECT_EQ(contents(list), c.after);
        lsDestroy(list, nullptr);
    }
}

// The key decides the order; the name tells apart items whose keys are equal.
struct Keyed {
    char name;
    int key;
};
// Negative when the first item belongs in front, 0 for a tie. The difference cannot overflow with
// the small keys used here.
int by_key(lsGeneric a, lsGeneric b) { return ((Keyed*)a)->key - ((Keyed*)b)->key; }

TEST(List, SortIsStableAndKeepsHandles) {
    // The list holds pointers into this local array, so it is destroyed without a release
    // function.
    Keyed items[] = {{'a', 2}, {'b', 1}, {'c', 2}, {'d', 1}};
    lsList_t* list = lsCreate();
    lsHandle_t* handles[4];
    for (int i = 0; i < 4; i++)
        lsNewEnd(list, &items[i], &handles[i]);
    EXPECT_EQ(lsSort(list, by_key), LS_OK);

    std::string order;
    lsHandle_t* prev = nullptr;
    for (lsHandle_t* item = list->first; item; item = item->next) {
        EXPECT_EQ(item->prev, prev);
        order += ((Keyed*)item->data)->name;
        prev = item;
    }
    // Keys 1 belong to b and d, keys 2 to a and c. Each pair keeps its order of insertion, which
    // gives "bdac".
    EXPECT_EQ(order, "bdac");
    EXPECT_EQ(list->last, handles[2]);
    /* the handles still name their items */
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(lsFetchHandle(handles[i]), &items[i]);
    lsGeneric data;
    // Removes d from the sorted list b d a c, so a follows b. This works only if the handle moved
    // along with its item and the links around it are right.
    lsRemoveItem(handles[3], &data);
    EXPECT_EQ(data, &items[3]);
    EXPECT_EQ(((Keyed*)list->first->next->data)->name, 'a');
    lsDestroy(list, nullptr);
}

TEST(List, SortMatchesStableSortOnManyLengths) {
    // The fixed seed gives the same keys in every run, so a failure can be repeated.
    std::mt19937 random(7);
    // The lengths 0 and 1 leave nothing to sort, and most of the others are not powers of two, so
    // halves of unequal size occur in any splitting sort.
    for (int length : {0, 1, 2, 3, 5, 8, 13, 100, 1001}) {
        SCOPED_TRACE(length);
        // Sized once, before addresses are taken. Growing the vector later could move the records
        // and leave the list with dangling pointers.
        std::vector<Keyed> items(length);
        for (int i = 0; i < length; i++)
            items[i] = {(char)i, (int)(random() % 10)};
        lsList_t* list = lsCreate();
        for (Keyed& item : items)
            lsNewEnd(list, &item, nullptr);
        lsSort(list, by_key);

        std::vector<Keyed*> expected;
        for (Keyed& item : items)
            expected.push_back(&item);
        // The reference result. Keys run from 0 to 9, so long lists have many ties, and comparing
        // the record pointers reveals two tied items that changed places.
        std::stable_sort(expected.begin(), expected.end(),
                         [](Keyed* a, Keyed* b) { return a->key < b->key; });
        std::vector<Keyed*> got;
        lsHandle_t* prev = nullptr;
        for (lsHandle_t* item = list->first; item; item = item->next) {
            EXPECT_EQ(item->prev, prev);
            got.push_back((Keyed*)item->data);
            prev = item;
        }
        EXPECT_EQ(list->last, prev);
        EXPECT_EQ(got, expected);
        lsDestroy(list, nullptr);
    }
}

// Gives 0 for equal numbers, which is what marks a repeated item for lsUniq. The numbers are small
// enough for the cast to int.
int number_compare(lsGeneric a, lsGeneric b) { return (int)(number(a) - number(b)); }
// Equal when this item is not above the kept one: shows which neighbour and
// which argument order are used.
int not_above_kept(lsGeneric item, lsGeneric kept) { return number(item) <= number(kept) ? 0 : 1; }

TEST(List, UniqKeepsTheFirstOfEachRun) {
    struct Case {
        Numbers start;
        lsCompareFn compare;
        Numbers after;
        std::vector<intptr_t> released;
    };
    // Only neighbours are compared, so 1 1 2 1 keeps its last 1. In the final row 5 stays, 3 and 4
    // are not above it and go, 6 stays, and 2 goes. The 4 is removed although it is above 3, which
    // shows that the comparison is with the item kept last and not with the one just removed.
    const Case cases[] = {
        {{1, 1, 2, 1}, number_compare, {1, 2, 1}, {1}},
        {{3, 3, 3}, number_compare, {3}, {3, 3}},
        {{}, number_compare, {}, {}},
        {{5}, number_compare, {5}, {}},
        {{5, 3, 4, 6, 2}, not_above_kept, {5, 6}, {3, 4, 2}},
    };
    for (const Case& c : cases) {
        lsList_t* list = make_list(c.start);
        // Leaves only this case's removals in the shared record, in the order in which they were
        // released.
        released.clear();
        EXPECT_EQ(lsUniq(list, c.compare, record_release), LS_OK);
        EXPECT_EQ(contents(list), c.after);
        EXPECT_EQ(released, c.released);
        lsDestroy(list, nullptr);
    }
    // Without a release function the repeated item is still removed from the list, and nothing is
    // called for its data.
    lsList_t* list = make_list({2, 2});
    EXPECT_EQ(lsUniq(list, number_compare, nullptr), LS_OK);
    EXPECT_EQ(contents(list), (Numbers{2}));
    lsDestroy(list, nullptr);
}

} // namespace
