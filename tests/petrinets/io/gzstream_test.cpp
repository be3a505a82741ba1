// Gzip streams: opening and refused modes, writing and reading back, data
// that is not compressed, putting back across a refill, and read and write
// failures that must not pass for success.
#include <gtest/gtest.h>

#include "petrinets/io/gzstream.h"
#include "xml_test_support.h"

namespace {

using xml_test::gzip;
using xml_test::read_file;
using xml_test::write_file;

class GzStream : public xml_test::ScratchDir {};

// Everything the stream delivers, read in blocks as the XML layer does.
std::string read_all(igzstream& in) {
    std::string content;
    char block[1000];
    // A short last block sets the fail bit, yet gcount() still holds its length, so the tail is
    // kept. With 2500 bytes the reads give 1000, 1000 and 500; the next one starts on a failed
    // stream, counts 0 and ends the loop. A stream gone bad ends it the same way.
    while (in.read(block, sizeof block) || in.gcount() > 0)
        content.append(block, static_cast<std::size_t>(in.gcount()));
    return content;
}

TEST_F(GzStream, MissingFileIsBadRightAfterConstruction) {
    // A constructor returns nothing, so the state bits must tell of the failure before any read is
    // tried.
    igzstream in(path("missing.gz").c_str());
    EXPECT_TRUE(in.bad());
    EXPECT_FALSE(in.rdbuf()->is_open());
}

TEST_F(GzStream, RefusedModesSetTheBadBit) {
    // The file exists, so a refusal below can only come from the mode.
    write_file(path("a.gz"), gzip("x"));
    const std::ios_base::openmode refused[] = {
        std::ios_base::in | std::ios_base::out, std::ios_base::in | std::ios_base::app,
        std::ios_base::out | std::ios_base::app, std::ios_base::in | std::ios_base::ate,
        std::ios_base::out | std::ios_base::ate};
    for (std::ios_base::openmode mode : refused) {
        SCOPED_TRACE(static_cast<int>(mode));
        igzstream in(path("a.gz").c_str(), mode);
        EXPECT_TRUE(in.bad());
        EXPECT_FALSE(in.rdbuf()->is_open());
    }
    // Some of the modes include out, so an open that went ahead could have truncated or extended
    // the file.
    EXPECT_EQ(xml_test::gunzip_file(path("a.gz")), "x") << "a refused open leaves the file alone";
}

TEST_F(GzStream, WrittenDataReadsBackThroughZlibAndTheStream) {
    /* around the 302-byte put area and the 299-byte refill */
    const std::size_t sizes[] = {0, 1, 298, 299, 300, 301, 302, 303, 304, 605, 100000};
    // 605 is one more than two full put areas (2 * 302 + 1). Size 0 checks that a stream closed
    // without data still leaves a valid gzip file.
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        std::string content = xml_test::noise(size);
        {
            ogzstream out(path("w.gz").c_str());
            out << content;
            // Closing by hand lets a failure of the last flush show in the state checked next;
            // after the destructor there would be no stream left to ask.
            out.close();
            EXPECT_TRUE(out.good());
        }
        EXPECT_TRUE(xml_test::is_gzip_file(path("w.gz")));
        EXPECT_EQ(xml_test::gunzip_file(path("w.gz")), content);
        igzstream in(path("w.gz").c_str());
        EXPECT_EQ(read_all(in), content);
        EXPECT_TRUE(in.eof());
        EXPECT_FALSE(in.bad());
    }
}

TEST_F(GzStream, DestructorFlushesAndCloses) {
    {
        // The 20 characters fit in the 302-byte put area, so they reach the file only if the
        // destructor flushes them.
        ogzstream out(path("d.gz").c_str());
        out << "left in the put area";
    }
    EXPECT_EQ(xml_test::gunzip_file(path("d.gz")), "left in the put area");
}

TEST_F(GzStream, UncompressedFileIsReadUnchanged) {
    std::string content = "<pnml>\r\n\tplain text, not gzip\n</pnml>\n" + xml_test::noise(1000);
    content[0] = '<'; // not the gzip magic
    write_file(path("plain.gz"), content);
    igzstream in(path("plain.gz").c_str());
    EXPECT_EQ(read_all(in), content);
    EXPECT_FALSE(in.bad());
}

// The first refill holds characters 0 to 298. After 300 reads the position is 300, and five steps
// back lead to 295. Neighbouring letters differ, so a position off by one would show.
TEST_F(GzStream, FourCharactersGoBackAcrossARefill) {
    std::string content;
    for (int i = 0; i < 600; ++i)
        content += static_cast<char>('a' + i % 26);
    write_file(path("p.gz"), gzip(content));
    igzstream in(path("p.gz").c_str());
    /* the 300th character is the first of the second refill */
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(in.get(), content[i]);
    /* that one and the four before the refill go back */
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(in.unget().good()) << "put back " << i + 1;
    EXPECT_EQ(in.get(), content[295]);
    EXPECT_TRUE(in.unget().good());
    // The position is 295 again, with all four kept characters used up; 294 was dropped at the
    // refill.
    EXPECT_FALSE(in.unget().good()) << "a fifth character before the refill is gone";
}

TEST_F(GzStream, SecondOpenFailsAndTheFirstFileStaysOpen) {
    ogzstream out(path("first.gz").c_str());
    out.open(path("second.gz").c_str());
    EXPECT_TRUE(out.bad());
    EXPECT_TRUE(out.rdbuf()->is_open());
    // The refused open left the bad bit set, and with it the insertion below would write nothing.
    out.clear();
    out << "first";
    out.close();
    EXPECT_EQ(xml_test::gunzip_file(path("first.gz")), "first");
    EXPECT_FALSE(xml_test::fs::exists(path("second.gz")));
}

TEST_F(GzStream, ReopenedStreamReadsOnlyTheNewFile) {
    write_file(path("a.gz"), gzip("first file"));
    write_file(path("b.gz"), gzip("second"));
    igzstream in(path("a.gz").c_str());
    EXPECT_EQ(read_all(in), "first file");
    in.close();
    // Reading to the end left the eof and fail bits set.
    in.clear();
    in.open(path("b.gz").c_str());
    EXPECT_EQ(in.get(), 's');
    EXPECT_TRUE(in.unget().good());
    EXPECT_FALSE(in.unget().good()) << "nothing of the first file can be put back";
    // The refused unget set the bad bit, which would stop read_all at once. The 's' was already
    // put back, so the whole word is still to come.
    in.clear();
    EXPECT_EQ(read_all(in), "second");
}

TEST_F(GzStream, InputStreamTakesNoOutput) {
    write_file(path("a.gz"), gzip("data"));
    igzstream in(path("a.gz").c_str());
    // The call goes to the buffer directly, as an input stream has no output operators. The read
    // after it shows that the refused character disturbed nothing.
    EXPECT_EQ(in.rdbuf()->sputc('x'), std::char_traits<char>::eof());
    EXPECT_EQ(read_all(in), "data");
}

TEST_F(GzStream, CloseWhenNotOpenFails) {
    gzstreambuf buffer;
    // The buffer reports the failure by a null pointer, whereas the stream below keeps its state.
    EXPECT_EQ(buffer.close(), nullptr);
    ogzstream out;
    out.close();
    EXPECT_FALSE(out.bad()) << "closing a stream that is not open changes nothing";
}

TEST_F(GzStream, DamagedDataIsAFailureNotTheEnd) {
    std::string content = xml_test::noise(5000);
    std::string packed = gzip(content);
    std::string bad_checksum = packed;
    // A gzip file ends with a 4-byte CRC and a 4-byte length, so size - 8 is the first CRC byte.
    // An exclusive or with a nonzero value is sure to change it.
    bad_checksum[bad_checksum.size() - 8] ^= 0x55; // the CRC of the trailer
    struct Damage {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Damage damages[] = {
        {"truncated", packed.substr(0, packed.size() / 2), "unexpected end of file"},
        {"no trailer", packed.substr(0, packed.size() - 8), "unexpected end of file"},
        {"bad checksum", bad_checksum, "incorrect data check"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        write_file(path("damaged.gz"), damage.bytes);
        igzstream in(path("damaged.gz").c_str());
        std::string got = read_all(in);
        EXPECT_TRUE(in.bad());
        // Searching for the reason leaves room for other text around it in the message.
        EXPECT_NE(in.rdbuf()->read_error().find(damage.reason), std::string::npos)
            << in.rdbuf()->read_error();
    }
}

TEST_F(GzStream, RefusedWriteMakesTheStreamBad) {
    if (!xml_test::fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Linux lets this device be opened but fails every write to it for lack of space, so the error
    // can only appear once data is flushed.
    ogzstream out("/dev/full");
    ASSERT_TRUE(out.good());
    /* data that does not compress reaches the device before the close */
    out << xml_test::noise(1 << 20);
    out.close();
    EXPECT_TRUE(out.bad());
}

} // namespace
