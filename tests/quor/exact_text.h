// Death tests of the synthesis environment compare whole stderr texts: these
// helpers turn a text into a regular expression matching exactly it, and run
// a fatal path with standard output sent to a file.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

namespace quor_test {

// An anchored extended regular expression matching exactly `text`.
inline std::string exact(const std::string& text) {
    std::string pattern = "^";
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

// A new empty file for a child's standard output; removed by the caller.
inline std::string new_output_file() {
    std::string path = testing::TempDir() + "quor_stdout_XXXXXX";
    int fd = mkstemp(&path[0]);
    if (fd >= 0) close(fd);
    return path;
}

inline std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sends standard output to `path` (fully buffered, as for a file) and
// leaves `pending` unflushed in it.
inline void write_unflushed(const std::string& path, const char* pending) {
    if (!freopen(path.c_str(), "w", stdout)) std::_Exit(99);
    fputs(pending, stdout);
}

} // namespace quor_test
