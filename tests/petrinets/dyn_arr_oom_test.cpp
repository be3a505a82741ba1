// dyn_arr when malloc or realloc refuses memory: the new-handler decides, as
// for a refused operator new. Both are wrapped at link time (--wrap).
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "petrinets/dyn_arr.h"
#include "zorvel/pn_morvax.h"

extern "C" void* __real_malloc(std::size_t size);
extern "C" void* __real_realloc(void* block, std::size_t size);

namespace {
bool refuse_allocation = false;
}

extern "C" void* __wrap_malloc(std::size_t size) {
    return refuse_allocation ? nullptr : __real_malloc(size);
}

extern "C" void* __wrap_realloc(void* block, std::size_t size) {
    return refuse_allocation ? nullptr : __real_realloc(block, size);
}

namespace {

enum class Growth { append, copy };

struct OomCase {
    const char* title;
    unsigned elements_before;
    Growth growth;
};

const OomCase oom_cases[] = {
    {"first append", 0, Growth::append},
    {"append to a full block", 4, Growth::append},
    {"copy", 3, Growth::copy},
};

// Where grown blocks escape to, so that the compiler keeps their allocation.
void* volatile grown_block;

void grow(dyn_arr<int*>& array, Growth growth) {
    if (growth == Growth::append) {
        array.push_back(nullptr);
        grown_block = array.data();
    } else {
        dyn_arr<int*> copy(array);
        grown_block = copy.data();
    }
}

// In the converter the handler reports "memory overflow" and ends the
// process with status 5.
TEST(DynArrOomDeathTest, RefusedGrowthTakesTheOutOfMemoryExit) {
    for (const OomCase& c : oom_cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EXIT(
            {
                MORVAX_RAII_initialiser initialiser;
                dyn_arr<int*> array;
                for (unsigned i = 0; i < c.elements_before; ++i)
                    array.push_back(nullptr);
                refuse_allocation = true;
                grow(array, c.growth);
                std::exit(0);
            },
            testing::ExitedWithCode(5), "^\nError: memory overflow\n$");
    }
}

// A handler that makes memory available lets the growth go on.
TEST(DynArrOom, RetriesAfterTheHandlerReturns) {
    static unsigned handler_calls;
    handler_calls = 0;
    std::new_handler previous = std::set_new_handler([] {
        ++handler_calls;
        refuse_allocation = false;
    });
    dyn_arr<int*> array;
    int x = 0;
    refuse_allocation = true;
    array.push_back(&x);
    std::set_new_handler(previous);
    EXPECT_EQ(handler_calls, 1u);
    ASSERT_EQ(array.size(), 1u);
    EXPECT_EQ(array[0], &x);
}

// Without a handler the refusal is std::bad_alloc and the array is unchanged.
TEST(DynArrOom, ThrowsWithoutAHandler) {
    for (const OomCase& c : oom_cases) {
        SCOPED_TRACE(c.title);
        std::new_handler previous = std::set_new_handler(nullptr);
        dyn_arr<int*> array;
        int x = 0;
        for (unsigned i = 0; i < c.elements_before; ++i)
            array.push_back(&x);
        int* const* block = array.data();
        refuse_allocation = true;
        EXPECT_THROW(grow(array, c.growth), std::bad_alloc);
        refuse_allocation = false;
        std::set_new_handler(previous);
        EXPECT_EQ(array.size(), c.elements_before);
        EXPECT_EQ(array.data(), block);
    }
}

} // namespace
