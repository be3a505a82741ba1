// Scratch directories, files and gzip data for the tests of the XML layer
// and the gzip streams.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <zlib.h>

namespace xml_test {

namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards.
class ScratchDir : public testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "xml_test_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
};

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// `bytes` as one gzip member (no file name, time 0), made with zlib's
// deflate rather than the streams under test.
inline std::string gzip(const std::string& bytes) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, bytes.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The content of a gzip file read with zlib's gzread; "<error>" when zlib
// reports one.
inline std::string gunzip_file(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file)
        return "<error>";
    std::string content;
    char block[4096];
    int count;
    while ((count = gzread(file, block, sizeof block)) > 0)
        content.append(block, count);
    int error_number = Z_OK;
    gzerror(file, &error_number);
    gzclose(file);
    return count < 0 || error_number != Z_OK ? "<error>" : content;
}

// True when the file starts with the gzip magic bytes.
inline bool is_gzip_file(const std::string& path) {
    std::string bytes = read_file(path);
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
           static_cast<unsigned char>(bytes[1]) == 0x8b;
}

// Bytes that do not compress: a fixed pseudo-random sequence.
inline std::string noise(std::size_t size) {
    std::string bytes(size, '\0');
    unsigned state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

} // namespace xml_test
