// Helpers of the io tests: the command streams caught in temporary files,
// and BLIF text read from memory as a command reads a file.
#pragma once

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "error/error.h"
#include "io/io.h"
#include "network/network.h"
#include "quor.h"

namespace io_test {

// What a stream caught so far.
inline std::string stream_text(FILE* stream) {
    fflush(stream);
    std::string text;
    rewind(stream);
    for (int c; (c = getc(stream)) != EOF;)
        text += (char)c;
    return text;
}

// quorout and quorerr sent to temporary files for one test.
class CaughtStreams : public testing::Test {
  protected:
    void SetUp() override {
        quorout = tmpfile();
        quorerr = tmpfile();
        ASSERT_TRUE(quorout && quorerr);
    }
    void TearDown() override {
        fclose(quorout);
        fclose(quorerr);
        quorout = stdout;
        quorerr = stderr;
        read_register_filename(nullptr);
    }
    std::string out() { return stream_text(quorout); }
    std::string err() { return stream_text(quorerr); }
};

// The outcome of reading a BLIF text registered under a file name.
struct ReadOutcome {
    int status;
    network_t* network; // owned by the caller
    std::string errors; // the error buffer after the read
};

inline ReadOutcome read_blif_text(const std::string& text, const char* name = "t.blif") {
    FILE* file = fmemopen((void*)text.data(), text.size(), "r");
    error_init();
    read_register_filename(name);
    read_lineno = 0;
    ReadOutcome outcome{};
    outcome.status = read_blif(file, &outcome.network);
    outcome.errors = error_string();
    fclose(file);
    read_register_filename(nullptr);
    return outcome;
}

} // namespace io_test
