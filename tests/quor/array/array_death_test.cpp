// Misuse of an array stops the process with the array package's message.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "../exact_text.h"
#include "array/array.h"

namespace {

// An int array holding 10, 11, 12.
array_t* three_ints() {
    // The initial capacity is 0, so the array grows as values are stored. Its valid indexes are 0
    // to 2, which is the "[0,2]" in the messages below.
    array_t* a = array_make(int, 0);
    for (int v = 10; v < 13; v++)
        array_store_last(int, a, v);
    return a;
}

// Each misuse runs in a child process of its own, so the abort ends the child and the loop goes on
// with the next case.
TEST(ArrayDeath, MisuseIsFatal) {
    struct Case {
        const char* name;
        // The lambdas capture nothing, which lets them convert to a plain function pointer.
        void (*misuse)();
        const char* message; // after "array: "
    };
    const Case cases[] = {
        {"read at the count", [] { array_item(int, three_ints(), 3); },
         "fetch index 3 not in [0,2]\n"},
        {"read at -1", [] { array_item(int, three_ints(), -1); }, "fetch index -1 not in [0,2]\n"},
        {"read far beyond", [] { array_item(int, three_ints(), 1000000); },
         "fetch index 1000000 not in [0,2]\n"},
        {"read beyond the count within the capacity",
         [] {
             // There is room for 10 elements but only one is stored. The bound is the count, so
             // index 1 is refused although it lies within the capacity.
             array_t* a = array_make(int, 10);
             array_store(int, a, 0, 1);
             array_item(int, a, 1);
         },
         "fetch index 1 not in [0,0]\n"},
        {"last of an empty array", [] { array_item_last(int, array_make(int, 0)); },
         "fetch index -1 not in [0,-1]\n"},
        {"negative store", [] { array_store(int, three_ints(), -2, 0); }, "insert of -2\n"},
        {"store of another size", [] { array_store(int, array_make(double, 0), 0, 1); },
         "object size mismatch\n"},
        {"store into a store in progress",
         [] {
             array_t* a = three_ints();
             // Puts the array by hand into the state of a store in progress. The next two cases
             // use 0 and 2, so the guard counts as set at 0 as well, and testing it for nonzero
             // would miss that case.
             a->insert_guard = 1;
             array_store(int, a, 0, 1);
         },
         "nested insert, append, or free operations\n"},
        {"free during a store",
         [] {
             array_t* a = three_ints();
             a->insert_guard = 0;
             array_free(a);
         },
         "nested insert, append, or free operations\n"},
        {"append during a store",
         [] {
             array_t* a = three_ints();
             a->insert_guard = 2;
             array_append(a, three_ints());
         },
         "nested insert, append, or free operations\n"},
        {"append of another size", [] { array_append(three_ints(), array_make(char, 0)); },
         "append undefined for arrays of different sizes\n"},
        {"join of another size", [] { array_join(three_ints(), array_make(double, 0)); },
         "join not defined for arrays of different sizes\n"},
        {"unknown code", [] { array_abort(three_ints(), 9); }, "unknown error\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = quor_test::new_output_file();
        // The child must die of SIGABRT, and its standard error must match the package's message
        // followed by the fatal error lines.
        EXPECT_EXIT(
            {
                quor_test::write_unflushed(out, "before");
                c.misuse();
            },
            testing::KilledBySignal(SIGABRT),
            quor_test::exact(std::string("array: ") + c.message +
                             "Fatal error: file array/array, line 262\narray package error\n"));
        // abort need not flush stdio buffers, so finding "before" in the file shows that the
        // pending output was written out before the process stopped. The parent reads the file
        // after the child has ended and then deletes it.
        EXPECT_EQ(quor_test::file_text(out), "before");
        remove(out.c_str());
    }
}

} // namespace
