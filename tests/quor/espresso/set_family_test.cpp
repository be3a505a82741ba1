// Set families: growth, copies, joins, activity, counts, the recycling list
// and the column operations.
#include <gtest/gtest.h>

#include "espresso/espresso_internal.h"
#include "set_helpers.h"
#include "util/util.h"

namespace {

using Sets = std::vector<std::vector<int>>;

// The expected set_words values count one header word plus the data words at 32 elements each, so
// 33 elements give 1 + 2 = 3. Size 0 still gets one data word, which is why it expects 2 and not
// 1.
TEST(SetFamily, NewFamilyWidth) {
    const struct {
        int size, set_words;
    } cases[] = {{0, 2}, {1, 2}, {32, 2}, {33, 3}, {64, 3}, {65, 4}};
    for (const auto& c : cases) {
        OwnedFamily A(sf_new(3, c.size));
        EXPECT_EQ(A->set_words, c.set_words) << c.size;
        EXPECT_EQ(A->sf_size, c.size);
        EXPECT_EQ(A->capacity, 3);
        EXPECT_EQ(A->count, 0);
        EXPECT_EQ(A->active_sets, 0);
    }
}

// Each growth takes the capacity to capacity + capacity / 2 + 1, which also gets a family started
// from zero. The steps are 0 to 1, 1 to 2, 2 to 4, 4 to 7 and 7 to 11. The repeated values in the
// table are additions that still found room.
TEST(SetFamily, AddsetGrowsByHalfPlusOne) {
    OwnedFamily A(sf_new(0, 40));
    OwnedSet s = make_set(40, {3, 39});
    set_flag(s.get(), PRIME_FLAG);
    const int capacities[] = {1, 2, 4, 4, 7, 7, 7, 11};
    for (int capacity : capacities) {
        sf_addset(A.get(), s.get());
        EXPECT_EQ(A->capacity, capacity);
    }
    EXPECT_EQ(A->count, 8);
    for (int i = 0; i < A->count; i++) {
        EXPECT_EQ(elements_of(sf_set(A.get(), i)), (std::vector<int>{3, 39}));
        EXPECT_TRUE(test_flag(sf_set(A.get(), i), PRIME_FLAG)); // header copied
    }
}

// The source set lies in the family's own storage, which has to grow during the call. The set must
// be copied correctly even if growing moves that storage and leaves the passed pointer behind.
TEST(SetFamily, AddsetOfItsOwnSetWhileGrowing) {
    OwnedFamily A(make_family(40, {{1}, {2, 38}}));
    // make_family allocates exactly one place per list, so the family is full here. With spare
    // room the next call would not grow and the test would prove nothing.
    ASSERT_EQ(A->count, A->capacity);
    sf_addset(A.get(), sf_set(A.get(), 1));
    EXPECT_EQ(family_elements(A.get()), (Sets{{1}, {2, 38}, {2, 38}}));
}

// Deletion fills the gap with the last set instead of shifting the rest, so storage order changes:
// removing index 1 puts {3} there, ahead of {2}. A loop that deletes while walking forward would
// have to look at the same index again. Deleting the last set only shortens the family.
TEST(SetFamily, DelsetMovesTheLastSet) {
    OwnedFamily A(make_family(8, {{0}, {1}, {2}, {3}}));
    sf_delset(A.get(), 1);
    EXPECT_EQ(family_elements(A.get()), (Sets{{0}, {3}, {2}}));
    sf_delset(A.get(), 2);
    EXPECT_EQ(family_elements(A.get()), (Sets{{0}, {3}}));
}

TEST(SetFamily, SaveCopyJoinAppend) {
    OwnedFamily A(make_family(40, {{0, 33}, {1}}));
    OwnedFamily B(make_family(40, {{2}}));
    // make_family does not count active sets, so the counts are set by hand. Nonzero values show
    // that saving carries the count over and that joining and appending add the two up.
    A->active_sets = 1;
    B->active_sets = 1;

    OwnedFamily saved(sf_save(A.get()));
    EXPECT_EQ(saved->capacity, 2);
    EXPECT_EQ(saved->active_sets, 1);
    EXPECT_EQ(family_elements(saved.get()), family_elements(A.get()));

    // The destination starts with another width. Its 5 sets of 2 words give 10 words, enough for
    // the two 3-word sets copied in. The copy takes over the source's width, while the capacity
    // stays 5.
    OwnedFamily copy(sf_new(5, 8));
    sf_copy(copy.get(), A.get());
    EXPECT_EQ(copy->sf_size, 40);
    EXPECT_EQ(copy->set_words, 3);
    EXPECT_EQ(copy->capacity, 5);
    EXPECT_EQ(family_elements(copy.get()), family_elements(A.get()));

    // A join builds a third family with room for just the two counts, 2 + 1 = 3, and leaves both
    // operands usable. The append below relies on that.
    OwnedFamily joined(sf_join(A.get(), B.get()));
    EXPECT_EQ(joined->capacity, 3);
    EXPECT_EQ(joined->active_sets, 2);
    EXPECT_EQ(family_elements(joined.get()), (Sets{{0, 33}, {1}, {2}}));

    // sf_append takes over its second argument, so the owner must let go first or the family would
    // be freed twice. The raw pointer is kept only to recognise the record on the recycling list.
    set_family_t* appended_from = B.release();
    sf_append(A.get(), appended_from);
    EXPECT_EQ(A->capacity, 3);
    EXPECT_EQ(A->count, 3);
    EXPECT_EQ(A->active_sets, 2);
    EXPECT_EQ(family_elements(A.get()), (Sets{{0, 33}, {1}, {2}}));
    EXPECT_EQ(set_family_garbage, appended_from); // the appended family was released
    EXPECT_EQ(appended_from->data, nullptr);
}

// Sizes 8 and 9 both fit one data word, so the families have equal set_words. The check must
// therefore compare sf_size itself. The statements run in a child process that exits, which is why
// nothing is freed.
TEST(SetFamily, SizeMismatchIsFatal) {
    EXPECT_EXIT(
        {
            set_family_t* A = sf_new(1, 8);
            set_family_t* B = sf_new(1, 9);
            sf_join(A, B);
        },
        testing::ExitedWithCode(1), "^espresso: sf_join: sf_size mismatch\n$");
    EXPECT_EXIT(
        {
            set_family_t* A = sf_new(1, 8);
            set_family_t* B = sf_new(1, 9);
            sf_append(A, B);
        },
        testing::ExitedWithCode(1), "^espresso: sf_append: sf_size mismatch\n$");
}

// A cover that grows past the size a request can hold stops the process
// as exhausted memory does, saying what was being built and how far it got.
TEST(SetFamily, GrowthPastTheLargestRequestSaysWhatWasBuilt) {
    // Count and capacity are forged so that the next addition has to grow, without real memory for
    // 60000000 sets. The new capacity is 60000000 + 30000000 + 1 = 90000001 sets, and at 10 words
    // of 4 bytes that makes 3600000040 bytes. The message takes its subject from the MMbuilding
    // object and its cube count from A->count.
    EXPECT_EXIT(
        {
            MMbuilding building("the complement of a cover");
            set_family_t* A = sf_new(1, 262); // 10 words a set
            A->count = A->capacity = 60000000;
            sf_addset(A, A->data); // 90000001 sets: 3600000040 bytes
        },
        testing::ExitedWithCode(1),
        "^\nout of memory allocating 3600000040 bytes for the complement of a cover "
        "\\(60000000 cubes so far\\)\n$");
}

TEST(SetFamily, UnionAndIntersectionOfAllSets) {
    // With no sets to combine, each operation yields its neutral value: the empty set for the
    // union and the full set for the intersection. Both still take their width from the family,
    // hence two data words for 40 elements.
    OwnedFamily empty(sf_new(0, 40));
    OwnedSet none(sf_or(empty.get()));
    OwnedSet all(sf_and(empty.get()));
    EXPECT_TRUE(setp_empty(none.get()));
    EXPECT_TRUE(setp_full(all.get(), 40));
    EXPECT_EQ(set_word_count(all.get()), 2);

    OwnedFamily A(make_family(40, {{0, 1, 35}, {1, 35, 36}}));
    OwnedSet either(sf_or(A.get()));
    OwnedSet both(sf_and(A.get()));
    EXPECT_EQ(elements_of(either.get()), (std::vector<int>{0, 1, 35, 36}));
    EXPECT_EQ(elements_of(both.get()), (std::vector<int>{1, 35}));
}

// sf_inactive drops the sets whose ACTIVE_FLAG is clear and closes the gaps. The survivors keep
// their order here, {1} before {3}, unlike after sf_delset.
TEST(SetFamily, ActiveAndInactive) {
    OwnedFamily A(make_family(8, {{0}, {1}, {2}, {3}}));
    sf_active(A.get());
    EXPECT_EQ(A->active_sets, 4);
    reset_flag(sf_set(A.get(), 0), ACTIVE_FLAG);
    reset_flag(sf_set(A.get(), 2), ACTIVE_FLAG);
    sf_inactive(A.get());
    EXPECT_EQ(family_elements(A.get()), (Sets{{1}, {3}}));
    EXPECT_EQ(A->active_sets, 4); // left to the caller
}

TEST(SetFamily, ColumnCounts) {
    OwnedFamily A(make_family(6, {{0, 1, 2}, {1, 2}, {2, 5}}));
    // The counts come as an allocated array with one entry per column, which the caller releases
    // with free.
    int* counts = sf_count(A.get());
    EXPECT_EQ(std::vector<int>(counts, counts + 6), (std::vector<int>{1, 2, 3, 0, 0, 1}));
    free(counts);

    /* a set of k elements weighs 1024 / (k - 1) on the restricted elements */
    OwnedSet restrict = make_set(6, {1, 2});
    // k counts all elements of a set, not just the restricted ones. {0,1,2} adds 1024 / 2 = 512,
    // while {1,2} and {2,5} add 1024 each. Column 1 gets 512 + 1024 = 1536 and column 2 gets 512 +
    // 1024 + 1024 = 2560. Columns 0 and 5 lie outside the restriction and stay 0.
    int* weights = sf_count_restricted(A.get(), restrict.get());
    EXPECT_EQ(std::vector<int>(weights, weights + 6), (std::vector<int>{0, 1536, 2560, 0, 0, 0}));
    free(weights);
}

TEST(SetFamily, RecyclingList) {
    // The list is global and may hold records freed by earlier tests, so it is emptied before its
    // head is compared.
    sf_cleanup();
    set_family_t* A = sf_new(2, 8);
    sf_free(A);
    EXPECT_EQ(set_family_garbage, A);
    EXPECT_EQ(sf_new(1, 70), A); // the record is reused
    EXPECT_EQ(set_family_garbage, nullptr);
    EXPECT_EQ(A->sf_size, 70);
    EXPECT_EQ(A->set_words, 4);
    set_family_t* B = sf_new(1, 8);
    // Freed records go on the front of the list, so the last one freed is the head and next_free
    // leads to the one before.
    sf_free(A);
    sf_free(B);
    EXPECT_EQ(set_family_garbage, B);
    EXPECT_EQ(B->next_free, A);
    sf_cleanup();
    EXPECT_EQ(set_family_garbage, nullptr);
    sf_cleanup(); // an empty list stays empty
    EXPECT_EQ(set_family_garbage, nullptr);
    OwnedFamily fresh(sf_new(1, 8));
    EXPECT_EQ(fresh->count, 0);
}

// New records hold their first sets in their own block; growing, appending,
// releasing and recycling such a family keep its sets and free each block
// once (the sanitizers see the rest).
TEST(SetFamily, FirstSetsInTheRecordsBlock) {
    const struct {
        int capacity, size;
        Sets added, appended;
    } cases[] = {
        {2, 8, {{1}, {2}}, {}},                     // filled, not grown
        {2, 40, {{1, 33}, {2}, {3, 39}}, {}},       // grown out of the block
        {1, 8, {{1}}, {{2}, {3}}},                  // appended to
        {3, 70, {{69}}, {{0, 64}}},                 // appended within the room
        {0, 8, {{4}, {5}}, {{6}}},                  // no room at all
        {200, 8, {{1}}, {}},                        // more than a block carries
    };
    for (const auto& c : cases) {
        sf_cleanup(); // a new record, not a recycled one
        set_family_t* A = sf_new(c.capacity, c.size);
        for (const auto& elements : c.added) {
            OwnedFamily one(make_family(c.size, {elements}));
            sf_addset(A, sf_set(one.get(), 0));
        }
        // The appended family needs no owner because sf_append releases it.
        if (!c.appended.empty())
            sf_append(A, make_family(c.size, c.appended));
        Sets all = c.added;
        all.insert(all.end(), c.appended.begin(), c.appended.end());
        EXPECT_EQ(family_elements(A), all) << c.capacity << " " << c.size;

        /* the record comes back with a block of its own for its sets */
        sf_free(A);
        // The helper families and the appended one were released earlier, so A, freed last, heads
        // the list and is the record handed out. Width 70 covers the largest element used, 69, and
        // four places hold the longest list of three sets.
        set_family_t* B = sf_new(4, 70);
        EXPECT_EQ(B, A);
        for (const auto& elements : all) {
            OwnedFamily one(make_family(70, {elements}));
            sf_addset(B, sf_set(one.get(), 0));
        }
        EXPECT_EQ(family_elements(B), all);
        sf_free(B);
    }
    sf_cleanup();
}

TEST(SetFamilyColumns, DeleteAndInsertColumns) {
    struct Case {
        const char* name;
        set_family_t* (*apply)(set_family_t*);
        int size;
        Sets expected;
    };
    // sf_delcol takes a first column and a number of columns, sf_delc a first and a last column,
    // so (1, 2) removes columns 1 and 2 in both. Element 3 becomes 1 and 39 becomes 37. A negative
    // number inserts empty columns instead: with -3, element 1 moves to 4 and 39 to 42, the same
    // as sf_addcol with 3.
    const Case cases[] = {
        {"delete 2 at 1", [](set_family_t* A) { return sf_delcol(A, 1, 2); }, 38, {{0, 1, 37}, {}}},
        {"delete 1..2", [](set_family_t* A) { return sf_delc(A, 1, 2); }, 38, {{0, 1, 37}, {}}},
        {"insert 3 at 1",
         [](set_family_t* A) { return sf_delcol(A, 1, -3); },
         43,
         {{0, 4, 5, 6, 42}, {4, 5}}},
        {"add 3 inside",
         [](set_family_t* A) { return sf_addcol(A, 1, 3); },
         43,
         {{0, 4, 5, 6, 42}, {4, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_family_t* A = make_family(40, {{0, 1, 2, 3, 39}, {1, 2}});
        set_flag(sf_set(A, 0), PRIME_FLAG);
        // The operation consumes A, so only its result is owned and A must not be used afterwards.
        OwnedFamily B(c.apply(A));
        EXPECT_EQ(B->sf_size, c.size);
        EXPECT_EQ(family_elements(B.get()), c.expected);
        EXPECT_FALSE(test_flag(sf_set(B.get(), 0), PRIME_FLAG)); // new sets start empty
    }
}

TEST(SetFamilyColumns, AddColumnsAtTheEnd) {
    /* 29 + 3 still fits the one data word: the family only widens */
    set_family_t* narrow = make_family(29, {{0, 28}});
    EXPECT_EQ(sf_addcol(narrow, 29, 3), narrow);
    EXPECT_EQ(narrow->sf_size, 32);
    EXPECT_EQ(narrow->set_words, 2);
    sf_free(narrow);

    /* 30 + 3 needs a second word: the family is rebuilt */
    set_family_t* wide = make_family(30, {{0, 29}});
    OwnedFamily rebuilt(sf_addcol(wide, 30, 3));
    EXPECT_EQ(rebuilt->sf_size, 33);
    EXPECT_EQ(rebuilt->set_words, 3);
    EXPECT_EQ(family_elements(rebuilt.get()), (Sets{{0, 29}}));
}

TEST(SetFamilyColumns, CopyCompressTransposePermute) {
    OwnedFamily D(make_family(4, {{}, {}, {}}));
    OwnedFamily S(make_family(40, {{35}, {}, {1, 35}}));
    // Only column 3 of D is written, from column 35 of S, set by set. Both families therefore have
    // three sets.
    sf_copy_col(D.get(), 3, S.get(), 35);
    EXPECT_EQ(family_elements(D.get()), (Sets{{3}, {}, {3}}));

    OwnedSet keep = make_set(40, {1, 3, 35});
    // Kept columns are renumbered in order: 1, 3 and 35 become 0, 1 and 2. So {0,1,35,36} turns
    // into {0,2}, and {3} into {1}.
    OwnedFamily compressed(sf_compress(make_family(40, {{0, 1, 35, 36}, {3}}), keep.get()));
    EXPECT_EQ(compressed->sf_size, 3);
    EXPECT_EQ(family_elements(compressed.get()), (Sets{{0, 2}, {1}}));

    // Set j of the result lists the old sets that held element j. Element 2 was in sets 0 and 3,
    // giving {0,3}. The empty set 2 appears nowhere but still counts towards the new size of 4.
    OwnedFamily transposed(sf_transpose(make_family(3, {{0, 2}, {1}, {}, {2}})));
    EXPECT_EQ(transposed->sf_size, 4);
    EXPECT_EQ(transposed->count, 3);
    EXPECT_EQ(family_elements(transposed.get()), (Sets{{0}, {1}, {0, 3}}));

    // Entry i names the old element that decides new element i. {0,2} holds 2, 0 and 0, so all
    // three new elements are present. {1} becomes empty because no entry names 1. Entries may
    // repeat or leave elements out.
    const int perm[] = {2, 0, 0};
    OwnedFamily permuted(sf_permute(make_family(3, {{0, 2}, {1}}), perm, 3));
    EXPECT_EQ(permuted->sf_size, 3);
    EXPECT_EQ(family_elements(permuted.get()), (Sets{{0, 1, 2}, {}}));
}

} // namespace
