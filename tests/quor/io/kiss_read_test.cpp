// A table read_kiss refuses midway is released with what it had made (the
// sanitizer checks).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "io/io_internal.h"
#include "io_test_support.h"
#include "stg/stg.h"

namespace {

// Reads the text as a KISS2 file; null after a refusal.
stg_t* read_text(const std::string& text) {
    FILE* file = fmemopen((void*)text.data(), text.size(), "r");
    error_init();
    read_register_filename("t.kiss2");
    read_lineno = 0;
    stg_t* stg = nullptr;
    read_kiss(file, &stg);
    read_register_filename(nullptr);
    fclose(file);
    return stg;
}

TEST(KissRead, ATableRefusedMidwayIsReleased) {
    const char* const tables[] = {
        ".i 2\n.o 1\n01 a b 1\n011 b a 0\n.e\n",
        ".i 2\n.o 1\n01 a b 1\n01 b a 00\n.e\n",
        ".i 2\n.o 1\n01 a b 1\n01 b\n.e\n",
    };
    for (const char* table : tables) {
        SCOPED_TRACE(table);
        EXPECT_EQ(read_text(table), nullptr);
    }
}

} // namespace
