// What every test stand-in for an outside program shares: the log of its
// argument vectors and the failures it shows on request.
//
//   STANDIN_LOG=FILE      each run appends its arguments, blank separated,
//                         as one line to FILE
//   STANDIN_COPY=FILE     the text read on standard input is copied to FILE
//   STANDIN_FAIL=exit     the run writes nothing and exits with status 1
//   STANDIN_FAIL=garbage  the run writes text no reader accepts, status 0
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace standin {

inline void log_arguments(int argc, char** argv) {
    const char* log = getenv("STANDIN_LOG");
    if (!log)
        return;
    FILE* file = fopen(log, "a");
    if (!file)
        return;
    for (int i = 0; i < argc; i++)
        fprintf(file, "%s%s", i ? " " : "", argv[i]);
    fprintf(file, "\n");
    fclose(file);
}

// Logs the run and performs a requested failure; returns only when the
// stand-in should do its work.
inline void start(int argc, char** argv) {
    log_arguments(argc, argv);
    const char* fail = getenv("STANDIN_FAIL");
    if (fail && strcmp(fail, "exit") == 0)
        exit(1);
    if (fail && strcmp(fail, "garbage") == 0) {
        printf(".model garbage\n.latch x\n.end\n");
        exit(0);
    }
}

// The whole of standard input, copied to the file STANDIN_COPY names.
inline std::string read_input() {
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, stdin)) > 0;)
        text.append(buffer, n);
    if (const char* copy = getenv("STANDIN_COPY")) {
        if (FILE* file = fopen(copy, "w")) {
            fwrite(text.data(), 1, text.size(), file);
            fclose(file);
        }
    }
    return text;
}

inline bool has_word(int argc, char** argv, const char* word) {
    for (int i = 1; i < argc; i++)
        if (strcmp(argv[i], word) == 0)
            return true;
    return false;
}

} // namespace standin
