// Allocation through MMalloc, MMrealloc and the typed helpers, and the
// out-of-memory hook.
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../exact_text.h"
#include "util/util.h"

namespace {

// The hook is a plain function pointer and cannot carry state, so the sizes it receives are
// collected at namespace scope. HookScope empties the list for each test.
std::vector<int> hook_sizes;
void record_size(int size) { hook_sizes.push_back(size); }

// Installs a hook for one test and restores the previous one afterwards.
struct HookScope {
    // The member initializer runs before the constructor body, so it still sees the hook that is
    // about to be replaced.
    void (*saved)(int) = MMoutOfMemory;
    explicit HookScope(void (*hook)(int)) {
        MMoutOfMemory = hook;
        hook_sizes.clear();
    }
    ~HookScope() { MMoutOfMemory = saved; }
};

// Fills a block of `size` bytes and reads it back; the sanitizer build
// catches a block smaller than that.
bool usable(void* block, std::size_t size) {
    if (!block) return false;
    memset(block, 0x5A, size);
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    for (std::size_t i = 0; i < size; i++)
        if (bytes[i] != 0x5A) return false;
    return true;
}

TEST(Memory, SmallAndEmptyRequestsGetFourBytes) {
    void* zero = MMalloc(0);
    EXPECT_TRUE(usable(zero, 4));
    MMfree(zero);

    void* fresh = MMrealloc(nullptr, 0);
    EXPECT_TRUE(usable(fresh, 4));
    // Four bytes hold "abc" with its terminator, which fills the smallest block exactly, so the
    // resizes below must keep all of it.
    memcpy(fresh, "abc", 4);
    fresh = MMrealloc(fresh, 0);
    EXPECT_STREQ(static_cast<char*>(fresh), "abc");
    // On an existing block a negative size acts like zero; with a null block it is a failed
    // request, as the hook cases further down show.
    fresh = MMrealloc(fresh, -5);
    EXPECT_STREQ(static_cast<char*>(fresh), "abc");
    EXPECT_TRUE(usable(fresh, 4));
    MMfree(fresh);

    char* typed = ALLOC(char, 0);
    EXPECT_TRUE(usable(typed, 4));
    typed = REALLOC(char, typed, 0);
    EXPECT_TRUE(usable(typed, 4));
    FREE(typed);
    EXPECT_EQ(typed, nullptr);
    MMfree(nullptr);
}

TEST(Memory, ResizingKeepsContents) {
    int* numbers = ALLOC(int, 3);
    for (int i = 0; i < 3; i++)
        numbers[i] = 10 + i;
    // REALLOC counts elements, while the MMrealloc call below takes bytes. Writing element 999
    // touches the end of the grown block.
    numbers = REALLOC(int, numbers, 1000);
    numbers[999] = 7;
    EXPECT_EQ(numbers[0], 10);
    EXPECT_EQ(numbers[2], 12);
    // Shrinking to two ints leaves only elements 0 and 1 readable, hence the check on element 1.
    numbers = static_cast<int*>(MMrealloc(numbers, 2 * sizeof(int)));
    EXPECT_EQ(numbers[1], 11);
    FREE(numbers);
}

// Requests that cannot be served reach the hook with the (adjusted) byte
// count; sizes that do not fit the allocator's int are reported as -1.
TEST(Memory, FailedRequestsReachTheHook) {
    struct Case {
        const char* name;
        void* (*request)();
        int hook_size;
    };
    // MMalloc hands its int to the hook unchanged, so INT_MIN arrives as it is. The typed helpers
    // multiply first: 2^29 doubles of 8 bytes are 2^32 bytes, too many for an int, and SIZE_MAX /
    // 4 doubles overflow even size_t.
    const Case cases[] = {
        {"negative MMalloc", [] { return MMalloc(-1); }, -1},
        {"MMrealloc of null keeps a negative size", [] { return MMrealloc(nullptr, -1); }, -1},
        {"MMalloc of INT_MIN", [] { return MMalloc(INT_MIN); }, INT_MIN},
        {"bytes beyond an int",
         [] { return static_cast<void*>(ALLOC(char, (std::size_t)INT_MAX + 1)); }, -1},
        {"count times size beyond an int",
         [] { return static_cast<void*>(ALLOC(double, 1u << 29)); }, -1},
        {"count times size beyond size_t",
         [] { return static_cast<void*>(ALLOC(double, SIZE_MAX / 4)); }, -1},
        {"negative count", [] { return static_cast<void*>(ALLOC(int, -1)); }, -1},
    };
    HookScope scope(record_size);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the comparison below also proves that the hook ran exactly
        // once per request.
        hook_sizes.clear();
        EXPECT_EQ(c.request(), nullptr);
        EXPECT_EQ(hook_sizes, std::vector<int>{c.hook_size});
    }
}

TEST(Memory, FailedResizeKeepsTheBlock) {
    HookScope scope(record_size);
    int* numbers = ALLOC(int, 2);
    numbers[0] = 4;
    numbers[1] = 5;
    // The result is not assigned to numbers: a failed resize returns null while the old block
    // stays allocated, and overwriting the pointer would lose it.
    EXPECT_EQ(REALLOC(int, numbers, (std::size_t)INT_MAX), nullptr);
    EXPECT_EQ(hook_sizes, std::vector<int>{-1});
    EXPECT_EQ(numbers[0], 4);
    EXPECT_EQ(numbers[1], 5);
    FREE(numbers);
}

TEST(Memory, WithoutHookFailureIsSilent) {
    // With a null hook a failed request just returns null, and the caller has to check for it.
    HookScope scope(nullptr);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(MMalloc(-1), nullptr);
    EXPECT_EQ(ALLOC(char, (std::size_t)INT_MAX + 1), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(MemoryDeath, DefaultHookFlushesReportsAndExits) {
    struct Case {
        const char* name;
        void (*exhaust)();
        const char* message;
    };
    // A size of -1 is printed as an unsigned 32-bit number, 4294967295. The typed helpers report
    // the true product instead, here 2^29 * 8 = 4294967296, or "more than" the largest size_t when
    // the product itself overflows.
    const Case cases[] = {
        {"hook itself", [] { MMout_of_memory(100); }, "\nout of memory allocating 100 bytes\n"},
        {"MMrealloc(null, -1)", [] { MMrealloc(nullptr, -1); },
         "\nout of memory allocating 4294967295 bytes\n"},
        {"a typed size beyond what MMalloc takes", [] { ALLOC(double, 1u << 29); },
         "\nout of memory allocating 4294967296 bytes\n"},
        {"a typed size beyond the address space", [] { ALLOC(double, SIZE_MAX / 4); },
         "\nout of memory allocating more than 18446744073709551615 bytes\n"},
        {"a block of something being built",
         [] {
             // With two of these alive, the message names the inner one, not "a table".
             MMbuilding outer("a table");
             MMbuilding building("the complement of a cover");
             // 2^30 elements of 4 bytes make the 4294967296 bytes in the message; the count and
             // its unit supply the "so far" part.
             MMgrow(nullptr, 1u << 30, 4, 123456, "cubes");
         },
         "\nout of memory allocating 4294967296 bytes for the complement of a cover (123456 "
         "cubes so far)\n"},
        {"something being built, no count",
         [] {
             MMbuilding building("a table");
             MMalloc(-1);
         },
         "\nout of memory allocating 4294967295 bytes for a table\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = quor_test::new_output_file();
        // Should the request return, the child leaves with status 98, which cannot pass for the
        // expected 1. The file is read afterwards in the parent, so "pending" is there only if the
        // child wrote out its buffer while exiting.
        EXPECT_EXIT(
            {
                quor_test::write_unflushed(out, "pending");
                c.exhaust();
                std::_Exit(98);
            },
            testing::ExitedWithCode(1), quor_test::exact(c.message));
        EXPECT_EQ(quor_test::file_text(out), "pending");
        remove(out.c_str());
    }
}

} // namespace
