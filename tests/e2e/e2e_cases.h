// The end-to-end case table: *.cases files, each holding cases of the form
//
//   === title
//   program: <zorvel (the default) or quor_driver>
//   args: <arguments, split at blanks; "..." keeps blanks, "" is empty>
//   status: <expected exit status>
//   env: NAME=VALUE            (any number)
//   memory_limit_mb: N         (run under a memory cap of N MB)
//   file_size_limit: N         (files written may not exceed N bytes)
//   --- input NAME             (file placed in the run directory; text follows)
//   --- input NAME repeat N    (the block's text N times over, for large inputs)
//   --- input NAME from PATH   (a fixture file, PATH relative to the .cases file)
//   --- stdin                  (standard input of the run; /dev/null without it)
//   --- stdout                 (expected standard output; text follows)
//   --- stderr                 (expected standard error; text follows)
//   --- file NAME              (expected file after the run; text follows)
//   --- tool NAME              (no text: the test program registered as NAME in
//                              tests/e2e/CMakeLists.txt, placed in the run
//                              directory as the executable file NAME)
//
// `program: zorvel` runs the converter. `program: quor_driver` runs the test
// driver of the synthesis environment, which starts the environment as the
// converter does, runs every line of the script file named by its argument
// through the command interpreter (stopping after a line whose status is -1
// or -2) and exits with the status of the last line run, taken modulo 256;
// its cases give the script as an input and name it in `args` (preceded by
// `-g` for an environment started with the graphics protocol on):
//
//   === an unknown command ends its line
//   program: quor_driver
//   args: script
//   status: 1
//   --- input script
//   nosuch; echo never
//   --- stderr
//   unknown command 'nosuch'
//
// Input blocks of one name are joined in their order into one file.
// A block's text runs to the next line starting with "---" or "==="; each of
// its lines ends in a line feed, or in CR LF when the header ends with the
// word "crlf"; the last line has none when the header ends with "noeol";
// and "\0" (backslash, digit zero) stands for a zero byte when it ends with
// the word "nul" (the words may be given together, in any order).
// A text line starting with "\" has that character removed, so "\" alone is
// an empty line that counts even at the end of a case, where empty lines
// otherwise only separate cases. Lines starting with "#" outside blocks are
// comments. Blanks at the end of a text line count. Standard output and
// standard error must be exactly as given (empty when there is no block).
// NAME may hold "/" for a file in a subdirectory; after the run the directory
// holds exactly the inputs (tools included) and the expected files. Tools
// stand in for outside programs that the environment runs: a case that
// places them sets `env: PATH=.` so that only they are found.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

struct E2ECase {
    std::string source; // file and line, for messages
    std::string title;
    std::string program = "zorvel"; // zorvel or quor_driver
    std::vector<std::string> args;
    int status = 0;
    std::vector<std::string> env;
    int memory_limit_mb = 0;
    long file_size_limit = -1; // -1: none
    // name -> the file's parts in order, each (text, times written)
    std::map<std::string, std::vector<std::pair<std::string, long>>> inputs;
    bool has_stdin = false;
    std::string stdin_text;
    std::string expected_stdout;
    std::string expected_stderr;
    std::map<std::string, std::string> expected_files;
    std::vector<std::string> tools; // registered test programs placed as files
};

// Parses one .cases file; throws std::runtime_error on a malformed table.
std::vector<E2ECase> parse_cases_file(const std::string& path);
