// SLIF statements (white space, words, comments, line numbers and the
// statement limit), the included files a failed read leaves closed, and
// the shared BLIF circuits written as SLIF and read back unchanged.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../command/child_process.h"
#include "../shared_data.h"
#include "io/io_internal.h"
#include "io_test_support.h"
#include "map/map.h"

namespace {

namespace fs = std::filesystem;

struct Statement {
    int status;
    std::string text;
    int line;
    bool operator==(const Statement& other) const {
        return status == other.status && text == other.text && line == other.line;
    }
};

std::ostream& operator<<(std::ostream& out, const Statement& statement) {
    return out << "{" << statement.status << ", \"" << statement.text << "\", " << statement.line
               << "}";
}

// Every statement of a text up to the first result other than 0, with the
// line it ended on. The buffer has exactly the statement size, so that
// writing past it is caught.
std::vector<Statement> statements(const std::string& text, std::string* errors = nullptr) {
    FILE* file = fmemopen((void*)text.data(), text.size(), "r");
    std::unique_ptr<char[]> buffer(new char[SLIF_STATEMENT_SIZE]);
    error_init();
    read_lineno = 1;
    std::vector<Statement> read;
    for (;;) {
        int status = read_statement(file, buffer.get());
        read.push_back({status, status == 0 ? buffer.get() : "", read_lineno});
        if (status != 0)
            break;
    }
    fclose(file);
    if (errors)
        *errors = error_string();
    return read;
}

TEST(ReadStatement, WordsBlanksCommentsAndLines) {
    struct Case {
        const char* title;
        std::string text;
        std::vector<Statement> read;
    } cases[] = {
        {"a directive loses its \";\" and trailing blank",
         "  .model\t m  ;\n",
         {{0, ".model m", 1}, {SLIF_END_OF_FILE, "", 2}}},
        {"other statements keep their \";\"",
         "f = a b;g=c ;",
         {{0, "f = a b;", 1}, {0, "g=c ;", 1}, {SLIF_END_OF_FILE, "", 1}}},
        {"parentheses and commas are words",
         "q = @D(d,clk);",
         {{0, "q = @D ( d , clk ) ;", 1}, {SLIF_END_OF_FILE, "", 1}}},
        {"comments are white space; a statement ends on its last line",
         "# head\n.inputs a # tail\n  b;\n",
         {{0, ".inputs a b", 3}, {SLIF_END_OF_FILE, "", 4}}},
        {"null statements", ";;", {{0, ";", 1}, {0, ";", 1}, {SLIF_END_OF_FILE, "", 1}}},
        {"text without its \";\" at the end", "x = a\n", {{SLIF_INCOMPLETE, "", 2}}},
        {"text ending in a comment", "x = a # no end", {{SLIF_INCOMPLETE, "", 1}}},
        {"the longest statement",
         std::string(1019, 'a') + ";",
         {{0, std::string(1019, 'a') + ";", 1}, {SLIF_END_OF_FILE, "", 1}}},
        {"a statement one character longer",
         std::string(1020, 'a') + ";",
         {{SLIF_INCOMPLETE, "", 1}}},
        {"a long statement of words", std::string(1500, '(') + ";", {{SLIF_INCOMPLETE, "", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::string errors;
        EXPECT_EQ(statements(c.text, &errors), c.read);
        bool incomplete = c.read.back().status == SLIF_INCOMPLETE;
        EXPECT_EQ(errors, incomplete ? "incomplete last line\n" : "");
    }
}

// The descriptors of the process.
int open_descriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        count++;
    return count;
}

class SlifRead : public io_test::CaughtStreams {
  protected:
    static void SetUpTestSuite() { quor_test::start_environment(); }
    static void TearDownTestSuite() { quor_test::stop_environment(); }
    void SetUp() override {
        io_test::CaughtStreams::SetUp();
        folder = fs::temp_directory_path() / ("slif_test_" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        fs::remove_all(folder);
        io_test::CaughtStreams::TearDown();
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(folder / name) << text;
    }
    std::string path(const std::string& name) { return (folder / name).string(); }
    fs::path folder;
};

TEST_F(SlifRead, IncludedFilesAreClosedAfterAnError) {
    /* a chain of includes from the main file, each naming the next by its
       full path; the last holds the error */
    struct Case {
        const char* title;
        int depth;
        std::string last;
        std::string message;
    } cases[] = {
        {"an error in the innermost file", 3, "f = = a;\n", "f = = a;"},
        {"seven nested includes", 7, "", "maximum include depth exceeded"},
        {"a missing include", 2, ".include nosuch.slif;\n", "include file nosuch.slif not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        write("main.slif", ".model m;\n.inputs a;\n.outputs f;\n.include " + path("i1.slif") +
                               ";\n.endmodel m;\n");
        for (int i = 1; i <= c.depth; i++) {
            std::string next = ".include " + path("i" + std::to_string(i + 1) + ".slif") + ";\n";
            write("i" + std::to_string(i) + ".slif", i < c.depth ? next : c.last);
        }
        rewind(quorerr);
        ASSERT_EQ(ftruncate(fileno(quorerr), 0), 0);

        int before = open_descriptors();
        network_t* network = network_alloc();
        EXPECT_EQ(com_execute(&network, ("read_slif " + path("main.slif")).c_str()), 1);
        EXPECT_EQ(open_descriptors(), before);
        EXPECT_NE(err().find(c.message), std::string::npos) << err();
        network_free(network);
    }
}

// The length of the longest statement of a SLIF text, as written.
std::size_t longest_statement(const std::string& text) {
    std::size_t longest = 0, start = 0;
    for (std::size_t end; (end = text.find(';', start)) != std::string::npos; start = end + 1)
        longest = std::max(longest, end - start);
    return longest;
}

TEST_F(SlifRead, SharedCircuitsWrittenAsSlifReadBackEqual) {
    /* combinational circuits whose names SLIF can write (no parenthesis,
       which is a word of its own, and no name "0" or "1", which are the
       constants) and whose nodes collapse quickly for the comparison */
    const char* circuits[] = {"alu2", "apex6", "b9", "c8", "cc", "count", "term1", "x2"};
    const fs::path data = BLIF_DATA_DIR;
    for (const char* circuit : circuits) {
        SCOPED_TRACE(circuit);
        const fs::path file = data / (std::string(circuit) + ".blif");
        if (!fs::exists(file))
            SHARED_DATA_MISSING() << "no " << file;
        network_t* network = network_alloc();
        ASSERT_EQ(com_execute(&network, ("read_blif \"" + file.string() + "\"").c_str()), 0);
        ASSERT_EQ(com_execute(&network, ("write_slif " + path("c.slif")).c_str()), 0);
        ASSERT_LE(longest_statement(io_test::file_text(path("c.slif"))), SLIF_STATEMENT_LIMIT);
        network_t* copy = network_dup(network);
        EXPECT_EQ(com_execute(&network, ("read_slif " + path("c.slif")).c_str()), 0);
        EXPECT_EQ(network_verify(copy, network, 0), 1) << error_string();
        network_free(copy);
        network_free(network);
    }
}

TEST_F(SlifRead, GlobalDelayAttributeSetsEveryInput) {
    write("d.slif", ".model d;\n.inputs a b c;\n.outputs f;\n"
                    ".global_attribute delay INV 1 2 3 4 5 6;\nf = a b c;\n.endmodel d;\n");
    network_t* network = network_alloc();
    ASSERT_EQ(com_execute(&network, ("read_slif " + path("d.slif")).c_str()), 0);
    EXPECT_EQ(network_num_pi(network), 3);
    for (int i = 0; i < network_num_pi(network); i++) {
        node_t* input = network_get_pi(network, i);
        SCOPED_TRACE(input->name);
        EXPECT_EQ(delay_get_parameter(input, DELAY_PHASE), DELAY_PHASE_VALUE_INVERTING);
        EXPECT_EQ(delay_get_parameter(input, DELAY_INPUT_LOAD), 1.0);
        EXPECT_EQ(delay_get_parameter(input, DELAY_MAX_INPUT_LOAD), 2.0);
        EXPECT_EQ(delay_get_parameter(input, DELAY_BLOCK_RISE), 3.0);
        EXPECT_EQ(delay_get_parameter(input, DELAY_DRIVE_RISE), 4.0);
        EXPECT_EQ(delay_get_parameter(input, DELAY_BLOCK_FALL), 5.0);
        EXPECT_EQ(delay_get_parameter(input, DELAY_DRIVE_FALL), 6.0);
    }
    network_free(network);
}

} // namespace

// Library modules are added through a file of their own in TMPDIR, whose
// name may hold characters a command line would split at; no file stays,
// whether the gate is taken or the gate text fails.
TEST_F(SlifRead, LibraryModulesLeaveNoTemporaryFile) {
    const fs::path tmpdir = folder / "tmp; read_blif x";
    fs::create_directories(tmpdir);
    const char* saved = getenv("TMPDIR");
    std::string saved_value = saved ? saved : "";
    setenv("TMPDIR", tmpdir.c_str(), 1);

    struct Case {
        const char* title;
        const char* gate;     // the library module's name
        const char* function; // its statement
        int status;
    } cases[] = {
        {"a module becomes a gate", "andx", "z = x y;", 0},
        {"a constant module's pins are refused by the gate reader", "zero", "z = 0;", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        write("lib.slif", std::string(".model top;\n.inputs a b;\n.outputs f;\nf = a b;\n") +
                              ".endmodel top;\n.model " + c.gate + ";\n.library;\n.inputs x y;\n" +
                              ".outputs z;\n" + c.function + "\n.endmodel " + c.gate + ";\n");
        network_t* network = network_alloc();
        EXPECT_EQ(com_execute(&network, ("read_slif \"" + path("lib.slif") + "\"").c_str()),
                  c.status)
            << err();
        library_t* library = lib_get_library();
        EXPECT_EQ(library && lib_get_gate(library, c.gate), c.status == 0);
        EXPECT_TRUE(fs::is_empty(tmpdir));
        network_free(network);
    }

    if (saved)
        setenv("TMPDIR", saved_value.c_str(), 1);
    else
        unsetenv("TMPDIR");
}
