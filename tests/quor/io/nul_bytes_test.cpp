// NUL characters in BLIF and KISS2 input: the line holding one is refused
// with its number, where the C string of the line would end early.
#include <gtest/gtest.h>

#include <string>

#include "io/io_internal.h"
#include "io_test_support.h"
#include "stg/stg.h"

namespace {

using namespace std::string_literals;

// Each text goes through read_blif_text, and the status, the whole error buffer and the reported
// line number are checked together, so a second message would fail the case too.
TEST(NulBytes, BlifLinesHoldingOneAreRefused) {
    const struct {
        const char* title;
        // Built with the s suffix, which keeps the literal's full length; a plain C string would
        // end at the first NUL and the rest would not reach the reader.
        std::string text;
        int line;
    } cases[] = {
        {"the whole file", "\0"s, 1},
        {"a directive line", ".model a\n\0.inputs b\n.end\n"s, 2},
        {"a row of a table without inputs", ".model c\n.outputs c\n.names c\n\0\n.end\n"s, 4},
        {"a row of a table", ".model c\n.inputs a\n.outputs c\n.names a c\n\0 1\n.end\n"s, 5},
        {"inside a name list", ".model c\n.inputs a\0b\n.outputs c\n.names a c\n1 1\n.end\n"s, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        io_test::ReadOutcome read = io_test::read_blif_text(c.text);
        EXPECT_EQ(read.status, 0);
        EXPECT_EQ(read.errors, "\"t.blif\", line " + std::to_string(c.line) +
                                   ": NUL character in line\n");
        // The outcome starts zeroed and the caller owns the network, so it is freed only if the
        // read set one.
        if (read.network)
            network_free(read.network);
    }
}

TEST(NulBytes, KissStateFieldsHoldingOneAreRefused) {
    const std::string text = ".i 1\n.o 1\n0 a\0 b 0\n1 b a 1\n.e\n"s;
    FILE* file = fmemopen((void*)text.data(), text.size(), "r");
    error_init();
    read_register_filename("t.kiss2");
    read_lineno = 0;
    stg_t* stg = nullptr;
    EXPECT_EQ(read_kiss(file, &stg), 0);
    EXPECT_EQ(stg, nullptr);
    EXPECT_EQ(std::string(error_string()), "\"t.kiss2\", line 3: NUL character in line\n");
    read_register_filename(nullptr);
    fclose(file);
}

} // namespace
