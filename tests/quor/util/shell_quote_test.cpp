// util_shell_quote: names pass through the shell as one unchanged word.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "util/util.h"

namespace fs = std::filesystem;

namespace {

// Quotes a table of awkward names and checks each both against its expected text and by letting a
// real shell read it back. The last test combines util_tempnam with util_shell_quote: the quoted
// name serves as the target of a redirection, and the file must then hold the output. The quoted
// block belongs to the caller, who releases it with FREE.
std::string quote(const char* name) {
    char* quoted = util_shell_quote(name);
    std::string result = quoted;
    FREE(quoted);
    return result;
}

// What the shell makes of a command line's output.
std::string shell_output(const std::string& command) {
    // popen hands the command to the shell, so the quoting is judged by the shell's own parsing.
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

struct QuoteCase {
    const char* name;
    const char* quoted;
};

// Inside single quotes only a single quote is special, so it closes the quoted part, adds an
// escaped quote and opens a new part: it's becomes 'it', \' and 's'.
const QuoteCase quote_cases[] = {
    {"/tmp/QUORBAA123_x7Yz01ab", "/tmp/QUORBAA123_x7Yz01ab"},
    {"a-b+c=d:e,f@g%h.blif", "a-b+c=d:e,f@g%h.blif"},
    {"", "''"},
    {"dir with space/f", "'dir with space/f'"},
    {"it's", "'it'\\''s'"},
    {"$(touch pwned)", "'$(touch pwned)'"},
    {"`id`;rm -rf x", "'`id`;rm -rf x'"},
    {"a\"b\\c", "'a\"b\\c'"},
    {"~user/f", "'~user/f'"},
    {"*.g", "'*.g'"},
    {"x > y | z & w", "'x > y | z & w'"},
    {"line\nbreak", "'line\nbreak'"},
    {"'", "''\\'''"},
};

TEST(ShellQuote, Table) {
    for (const QuoteCase& c : quote_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quote(c.name), c.quoted);
    }
}

TEST(ShellQuote, ShellReadsBackTheName) {
    for (const QuoteCase& c : quote_cases) {
        SCOPED_TRACE(c.name);
        // The format '%s' adds no newline and interprets nothing in the name, so the output must
        // equal it byte for byte.
        EXPECT_EQ(shell_output("printf '%s' " + quote(c.name)), c.name);
    }
}

TEST(ShellQuote, TemporaryNameInAHostileDirectoryReceivesRedirectedOutput) {
    fs::path dir =
        fs::temp_directory_path() / ("shell quote 'test' $x;" + std::to_string(getpid()));
    fs::create_directories(dir);
    // TMPDIR steers util_tempnam into this directory, whose name holds spaces, quotes, a dollar
    // sign and a semicolon.
    setenv("TMPDIR", dir.c_str(), 1);
    char* name = util_tempnam(nullptr, "QUOR");
    unsetenv("TMPDIR");

    char* quoted = util_shell_quote(name);
    EXPECT_EQ(system((std::string("echo hello > ") + quoted).c_str()), 0);
    std::stringstream text;
    text << std::ifstream(name).rdbuf();
    EXPECT_EQ(text.str(), "hello\n");
    /* only the temporary file itself was written */
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    FREE(quoted);
    FREE(name);
    fs::remove_all(dir);
}

} // namespace
