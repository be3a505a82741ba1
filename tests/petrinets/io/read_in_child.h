// Reading a text in a child process, whose standard error is captured and
// whose Errors leave the process-wide message level of the tests alone.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

struct ReadResult {
    std::string messages; // what the reader wrote to standard error
    bool net = false;     // whether it returned a net
};

// Runs reader(stream over `text`, `file_name`) in a child process.
template <class Reader>
ReadResult read_in_child(Reader reader, const std::string& text, const std::string& file_name) {
    std::FILE* captured = std::tmpfile();
    pid_t child = fork();
    if (child == 0) {
        dup2(fileno(captured), 2);
        std::istringstream input(text);
        _exit(reader(input, file_name) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ReadResult result;
    result.net = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::rewind(captured);
    for (int c; (c = std::fgetc(captured)) != EOF;)
        result.messages += static_cast<char>(c);
    std::fclose(captured);
    return result;
}
