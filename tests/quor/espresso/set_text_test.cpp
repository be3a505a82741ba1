// Text forms of sets and families: element lists, bit strings, the
// hexadecimal form and its reader, the bit-matrix form and its reader.
#include <gtest/gtest.h>

#include <string>

#include "set_helpers.h"

namespace {

using Sets = std::vector<std::vector<int>>;

std::string captured_stdout(void (*print)(const set_family_t*), const set_family_t* A) {
    testing::internal::CaptureStdout();
    print(A);
    // The printers may leave text in the stdio buffer, and it has to be flushed before the capture
    // is read or it would be missing from the result.
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(SetText, ElementList) {
    EXPECT_STREQ(ps1(make_set(41, {0, 3, 40}).get()), "[0,3,40]");
    EXPECT_STREQ(ps1(make_set(8, {}).get()), "[]");

    /* a long list stops once its text passes 105 characters */
    OwnedSet many(set_fill(set_new(300), 300));
    std::string text = ps1(many.get());
    // More than 105 characters of list plus the four of "...]" make at least 110.
    ASSERT_GE(text.size(), 110u);
    EXPECT_EQ(text.substr(0, 8), "[0,1,2,3");
    EXPECT_EQ(text.substr(text.size() - 4), "...]");
    std::string list = text.substr(0, text.size() - 4);
    EXPECT_GT(list.size(), 105u);
    // Without its last element the list must still be within the limit, which shows that printing
    // stopped at the first element to pass it.
    EXPECT_LE(list.substr(0, list.rfind(',')).size(), 105u);
}

TEST(SetText, BitString) {
    // The second argument limits the output to the first 5 elements, so 39 does not show.
    EXPECT_STREQ(pbv1(make_set(40, {0, 3, 39}).get(), 5), "10010");
    OwnedSet wide(set_fill(set_new(500), 500));
    EXPECT_EQ(std::string(pbv1(wide.get(), 500)), std::string(500, '1'));
}

TEST(SetText, HexadecimalWords) {
    /* nine data words: the header and seven words, then a tab and the rest */
    OwnedFamily A(make_family(288, {{0, 256}}));
    EXPECT_EQ(stream_text([&](FILE* fp) { sf_write(fp, A.get()); }),
              "1 288\n9 1 0 0 0 0 0 0 \n\t0 1 \n");

    OwnedFamily B(make_family(40, {{0, 35}, {}}));
    set_flag(sf_set(B.get(), 0), PRIME_FLAG);
    put_set_stamp(sf_set(B.get(), 1), 3);
    // The first number of each set is its header in hexadecimal. 8002 is PRIME_FLAG with 2 data
    // words, and 30002 is stamp 3 with 2 data words. Element 35 is bit 3 of the second word,
    // printed as 8.
    EXPECT_EQ(stream_text([&](FILE* fp) { sf_write(fp, B.get()); }),
              "2 40\n8002 1 8 \n30002 0 0 \n");
}

TEST(SetText, ReadBackWrittenFamily) {
    OwnedFamily A(make_family(70, {{0, 35, 69}, {1}, {}}));
    set_flag(sf_set(A.get(), 1), ACTIVE_FLAG);
    std::string text = stream_text([&](FILE* fp) { sf_write(fp, A.get()); });
    FILE* fp = text_stream(text);
    OwnedFamily B(sf_read(fp));
    fclose(fp);
    EXPECT_EQ(B->count, 3);
    EXPECT_EQ(B->sf_size, 70);
    // Reading restores the ACTIVE_FLAG in the header but does not count active sets, so a caller
    // that needs the count must set it.
    EXPECT_EQ(B->active_sets, 0);
    // The comparison covers set_words words of 4 bytes, header included, so flags and word counts
    // must survive as well as elements.
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(memcmp(sf_set(A.get(), i), sf_set(B.get(), i), 4 * A->set_words), 0) << i;
}

// A set of 40 elements has 2 data words, so a header announcing 3 or 1 is refused even when that
// many words follow.
TEST(SetText, ReadRejectsMalformedWords) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"word count above the width", "1 40\n3 1 0 0\n"},
        {"word count below the width", "1 40\n1 1\n"},
        {"missing data word", "1 40\n2 1\n"},
        {"more sets announced than given", "2 40\n2 1 0\n"},
        {"no count line", "x 40\n"},
        {"negative count", "-1 40\n"},
        {"negative size", "1 -4\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                FILE* fp = text_stream(c.text);
                sf_read(fp);
            },
            testing::ExitedWithCode(1), "^espresso: Error reading set family\n$");
    }
}

// The first line gives the number of sets and their size. Each row then has one digit per element,
// with element 0 on the left.
TEST(SetText, BitMatrix) {
    FILE* fp = text_stream("2 5\n10010\n00001\n");
    OwnedFamily A(sf_bm_read(fp));
    fclose(fp);
    EXPECT_EQ(family_elements(A.get()), (Sets{{0, 3}, {4}}));
    EXPECT_EQ(captured_stdout(sf_bm_print, A.get()), "[   0] 10010\n[   1] 00001\n");
    EXPECT_EQ(captured_stdout(sf_print, A.get()), "A[0] = [0,3]\nA[1] = [4]\n");
}

// A wrong character or an early end inside a row gives the plain message. In the last case the row
// of 3 is complete and a fourth digit stands where the line should end, which has its own message.
TEST(SetText, BitMatrixErrors) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"1 3\n1x0\n", "^espresso: Error reading set family\n$"},
        {"1 3\n10", "^espresso: Error reading set family\n$"},
        {"1 3\n1001\n", "^espresso: Error reading set family \\(at end of line\\)\n$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EXIT(
            {
                FILE* fp = text_stream(c.text);
                sf_bm_read(fp);
            },
            testing::ExitedWithCode(1), c.message);
    }
}

} // namespace
