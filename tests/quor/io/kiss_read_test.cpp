// The transitions read_kiss makes: their labels, counts and widths, equal
// labels kept once by the graph and shared with its copies, and a table
// refused midway released with what it had made (the sanitizer checks).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "io/io_internal.h"
#include "io_test_support.h"
#include "stg/stg.h"

namespace {

int count_of(stg_t* stg, int slot) { return (int)(std::intptr_t)g_get_g_slot_static(stg, slot); }

const char* label(edge_t* transition, int slot) {
    return (const char*)g_get_e_slot_static(transition, slot);
}

std::vector<edge_t*> transitions_of(stg_t* stg) {
    std::vector<edge_t*> transitions;
    for (lsHandle_t* item = g_get_edges(stg)->first; item; item = item->next)
        transitions.push_back((edge_t*)item->data);
    return transitions;
}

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

TEST(KissRead, TransitionsKeepEqualLabelsOnceAndShareThemWithCopies) {
    const std::string wide(5000, '1');
    const struct {
        const char* title;
        std::string text;
        int inputs, outputs, transitions;
        // pairs of transition positions whose cubes and whose outputs are
        // one text
        std::vector<std::pair<int, int>> same_cube, same_output;
    } cases[] = {
        {"repeated cubes and outputs", ".i 2\n.o 1\n01 a b 1\n01 b a 0\n1- a a 1\n1- b b 0\n.e\n", 2,
         1, 4, {{0, 1}, {2, 3}}, {{0, 2}, {1, 3}}},
        {"one transition", ".i 3\n.o 2\n0-1 a a 10\n.e\n", 3, 2, 1, {}, {}},
        {"cubes past the stored length", ".i 5000\n.o 1\n" + wide + " a a 1\n" + wide + " b b 1\n.e\n",
         5000, 1, 2, {}, {{0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        stg_t* stg = read_text(c.text);
        ASSERT_NE(stg, nullptr);
        EXPECT_EQ(count_of(stg, STG_NUM_INPUTS), c.inputs);
        EXPECT_EQ(count_of(stg, STG_NUM_OUTPUTS), c.outputs);
        EXPECT_EQ(count_of(stg, STG_NUM_TRANSITIONS), c.transitions);
        std::vector<edge_t*> read = transitions_of(stg);
        ASSERT_EQ((int)read.size(), c.transitions);
        for (auto pair : c.same_cube)
            EXPECT_EQ(label(read[pair.first], STG_INPUT_CUBE), label(read[pair.second], STG_INPUT_CUBE));
        for (auto pair : c.same_output)
            EXPECT_EQ(label(read[pair.first], STG_OUTPUT_STRING),
                      label(read[pair.second], STG_OUTPUT_STRING));
        if (c.transitions == 2) // the long cubes are copies of their own
            EXPECT_NE(label(read[0], STG_INPUT_CUBE), label(read[1], STG_INPUT_CUBE));

        /* a copy holds the same labels, and keeps them once the original goes */
        stg_t* copy = stg_dup(stg);
        std::vector<edge_t*> copied = transitions_of(copy);
        std::vector<std::string> texts;
        for (size_t k = 0; k < read.size(); k++) {
            EXPECT_STREQ(label(copied[k], STG_INPUT_CUBE), label(read[k], STG_INPUT_CUBE));
            if (strlen(label(read[k], STG_INPUT_CUBE)) < 100)
                EXPECT_EQ(label(copied[k], STG_INPUT_CUBE), label(read[k], STG_INPUT_CUBE));
            texts.push_back(std::string(label(read[k], STG_INPUT_CUBE)) + " " +
                            label(read[k], STG_OUTPUT_STRING));
        }
        stg_free(stg);
        for (size_t k = 0; k < copied.size(); k++)
            EXPECT_EQ(std::string(label(copied[k], STG_INPUT_CUBE)) + " " +
                          label(copied[k], STG_OUTPUT_STRING),
                      texts[k]);
        stg_free(copy);
    }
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
