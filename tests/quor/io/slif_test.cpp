// SLIF statements (white space, words, comments, line numbers and the
// statement limit), the included files a failed read leaves closed, and
// the shared BLIF circuits written as SLIF and read back unchanged, and what
// the writer refuses to write.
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
#include "latch/latch.h"
#include "io_test_support.h"
#include "map/map.h"
#include "util/util.h"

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

// The network with every latch cut: its input becomes an output named after
// the latch's output, so that the next-state functions compare by name.
network_t* latches_cut(network_t* network) {
    network_t* copy = network_dup(network);
    while (lsLength(copy->latch) > 0) {
        latch_t* latch = (latch_t*)copy->latch->first->data;
        std::string name = std::string("next:") + latch->latch_output->name;
        network_change_node_name(copy, latch->latch_input, util_strsav(name.c_str()));
        network_delete_latch(copy, latch);
    }
    return copy;
}

TEST_F(SlifRead, SharedCircuitsReadBackEqualOrAreRefused) {
    /* every circuit: the file computes what was written (the latches' next
       states included), or the writer refuses it naming what SLIF cannot
       hold, and writes nothing */
    const fs::path data = BLIF_DATA_DIR;
    if (!fs::exists(data))
        SHARED_DATA_MISSING() << "no " << data;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().extension() == ".blif")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    int refused = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        network_t* network = network_alloc();
        ASSERT_EQ(com_execute(&network, ("read_blif \"" + file.string() + "\"").c_str()), 0);
        rewind(quorerr);
        ASSERT_EQ(ftruncate(fileno(quorerr), 0), 0);
        fs::remove(path("c.slif"));
        if (com_execute(&network, ("write_slif " + path("c.slif")).c_str()) != 0) {
            EXPECT_NE(err().find("write_slif: the "), std::string::npos) << err();
            EXPECT_NE(err().find("; nothing written"), std::string::npos) << err();
            EXPECT_FALSE(fs::exists(path("c.slif")));
            refused++;
            network_free(network);
            continue;
        }
        network_t* written = latches_cut(network);
        ASSERT_EQ(com_execute(&network, ("read_slif " + path("c.slif")).c_str()), 0) << err();
        network_t* read = latches_cut(network);
        EXPECT_EQ(network_verify(written, read, 1), 1) << error_string();
        network_free(written);
        network_free(read);
        network_free(network);
    }
    /* names such as "1" and "1GAT(0)", and statements past the reader's
       limit, are refused; the rest is read back */
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, (int)files.size());
}

TEST_F(SlifRead, NamesTheReaderTakesOtherwiseAreRefused) {
    struct Case {
        const char* title;
        const char* blif;
        const char* name; // the name the message gives, or null when written
    } cases[] = {
        {"an input named like a constant",
         ".model m\n.inputs 1 b\n.outputs f\n.names 1 b f\n11 1\n.end\n", "1"},
        {"a name holding parentheses",
         ".model m\n.inputs a(1) b\n.outputs f\n.names a(1) b f\n11 1\n.end\n", "a(1)"},
        {"a name holding a comma",
         ".model m\n.inputs a,b c\n.outputs f\n.names a,b c f\n11 1\n.end\n", "a,b"},
        {"a name opening a directive",
         ".model m\n.inputs a b\n.outputs f\n.names a b .g\n11 1\n.names .g f\n0 1\n.end\n",
         ".g"},
        {"a keyword of the equations",
         ".model m\n.inputs END b\n.outputs f\n.names END b f\n11 1\n.end\n", "END"},
        {"plain names",
         ".model m\n.inputs a[0] b.1\n.outputs f\n.names a[0] b.1 f\n11 1\n.end\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        write("c.blif", c.blif);
        network_t* network = network_alloc();
        ASSERT_EQ(com_execute(&network, ("read_blif " + path("c.blif")).c_str()), 0);
        rewind(quorerr);
        ASSERT_EQ(ftruncate(fileno(quorerr), 0), 0);
        fs::remove(path("c.slif"));
        int status = com_execute(&network, ("write_slif " + path("c.slif")).c_str());
        if (c.name) {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(err(), std::string("write_slif: the name \"") + c.name +
                                 "\" does not read back from SLIF as itself; nothing written\n");
            EXPECT_FALSE(fs::exists(path("c.slif")));
        } else {
            EXPECT_EQ(status, 0) << err();
            network_t* written = network_dup(network);
            ASSERT_EQ(com_execute(&network, ("read_slif " + path("c.slif")).c_str()), 0);
            EXPECT_EQ(network_verify(written, network, 1), 1) << error_string();
            network_free(written);
        }
        network_free(network);
    }
}

// The number of times a word occurs in a text.
int occurrences(const std::string& text, const std::string& word) {
    int count = 0;
    for (std::size_t at = 0; (at = text.find(word, at)) != std::string::npos; at += word.size())
        count++;
    return count;
}

TEST_F(SlifRead, LongListsTakeSeveralStatementsAndLongEquationsAreRefused) {
    /* 300 inputs of 8 characters, each buffered to an output of its own,
       and one output of their product */
    std::string inputs, outputs, buffers, product;
    for (int i = 0; i < 300; i++) {
        std::string index = std::to_string(100 + i);
        inputs += " input" + index;
        outputs += " out" + index;
        buffers += ".names input" + index + " out" + index + "\n1 1\n";
        product += "1";
    }
    std::string head = ".model w\n.inputs" + inputs + "\n.outputs" + outputs;
    write("lists.blif", head + "\n" + buffers + ".end\n");
    write("product.blif",
          head + " f\n" + buffers + ".names" + inputs + " f\n" + product + " 1\n.end\n");

    /* the lists go on in further statements and read back */
    network_t* network = network_alloc();
    ASSERT_EQ(com_execute(&network, ("read_blif " + path("lists.blif")).c_str()), 0);
    ASSERT_EQ(com_execute(&network, ("write_slif " + path("lists.slif")).c_str()), 0) << err();
    std::string text = io_test::file_text(path("lists.slif"));
    EXPECT_GE(occurrences(text, ".inputs"), 3);
    EXPECT_GE(occurrences(text, ".outputs"), 3);
    EXPECT_LE(longest_statement(text), SLIF_STATEMENT_LIMIT);
    network_t* written = network_dup(network);
    ASSERT_EQ(com_execute(&network, ("read_slif " + path("lists.slif")).c_str()), 0) << err();
    EXPECT_EQ(network_num_pi(network), 300);
    EXPECT_EQ(network_num_po(network), 300);
    EXPECT_EQ(network_verify(written, network, 1), 1) << error_string();
    network_free(written);

    /* an equation past the limit cannot be split: nothing is written */
    ASSERT_EQ(com_execute(&network, ("read_blif " + path("product.blif")).c_str()), 0);
    rewind(quorerr);
    ASSERT_EQ(ftruncate(fileno(quorerr), 0), 0);
    EXPECT_EQ(com_execute(&network, ("write_slif " + path("product.slif")).c_str()), 1);
    EXPECT_NE(err().find("write_slif: the statement of \"f\" is longer than a SLIF statement "
                         "can be; nothing written\n"),
              std::string::npos)
        << err();
    EXPECT_FALSE(fs::exists(path("product.slif")));
    network_free(network);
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
