// Parser of the end-to-end case tables.
#include "e2e_cases.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Turns a case table into a list of E2ECase values in file order. parse_cases_file loads the table
// as lines and moves one index, i, forward over them; its lambdas share that index, so reading a
// block's text also advances the parse. A title line opens a case, settings follow up to the first
// line starting with ---, and then come the blocks, each ending at the next line that starts with
// --- or ===. The helpers before it read files and split or convert text. An exception ends the
// parse without returning a partial list.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Quotes count only at the start of an argument: "a b" is one argument and "" an empty one, while
// x"y z" splits into x"y and z". There is no escape for a quote inside quotes, and text right
// after a closing quote starts a new argument.
std::vector<std::string> split_args(const std::string& text) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        std::string arg;
        if (text[i] == '"') {
            std::size_t end = text.find('"', i + 1);
            if (end == std::string::npos)
                throw std::runtime_error("unterminated quote in args");
            arg = text.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t')
                arg += text[i++];
        }
        args.push_back(arg);
    }
    return args;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;)
        result.push_back(word);
    return result;
}

bool starts_with(const std::string& line, const char* prefix) {
    // compare clips to the line's length, so a line shorter than the prefix is simply unequal.
    return line.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The text with every "\\0" (backslash, digit zero) made a zero byte.
std::string with_zero_bytes(const std::string& text) {
    std::string result;
    for (std::size_t k = 0; k < text.size(); ++k) {
        // Both characters are consumed, so a\0b becomes three bytes. A backslash before anything
        // else, or at the end of the text, is kept.
        if (text[k] == '\\' && k + 1 < text.size() && text[k + 1] == '0') {
            result += '\0';
            ++k;
        } else {
            result += text[k];
        }
    }
    return result;
}

std::string directory_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    // A path without a slash gives ".", so that appending "/" and a file name still yields a
    // relative path.
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

} // namespace

std::vector<E2ECase> parse_cases_file(const std::string& path) {
    std::vector<E2ECase> cases;
    std::vector<std::string> lines;
    {
        std::istringstream in(read_file(path));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }

    std::size_t i = 0;
    auto fail = [&](const std::string& why) {
        // i counts from 0 and is captured by reference, so the message names the line the parse
        // has reached, counted from 1.
        throw std::runtime_error(path + ":" + std::to_string(i + 1) + ": " + why);
    };
    // Stops with i on the line that ended the block, which the caller then examines. Lines
    // starting with # are ordinary text here, unlike among the settings.
    auto block_text = [&](bool final_line_feed, bool crlf) {
        std::vector<std::string> raw;
        while (i < lines.size() && !starts_with(lines[i], "---") && !starts_with(lines[i], "==="))
            raw.push_back(lines[i++]);
        /* empty lines before the next case separate cases */
        if (i == lines.size() || starts_with(lines[i], "==="))
            while (!raw.empty() && raw.back().empty())
                raw.pop_back();
        std::string text;
        for (const std::string& line : raw) {
            // One leading backslash is dropped, so text can contain a line that would otherwise
            // end the block: \--- x yields --- x. A line meant to start with a backslash needs
            // two.
            text += (!line.empty() && line[0] == '\\') ? line.substr(1) : line;
            text += crlf ? "\r\n" : "\n";
        }
        // Every line received an ending above, so cutting 2 or 1 characters removes exactly the
        // last one.
        if (!final_line_feed && !text.empty())
            text.resize(text.size() - (crlf ? 2 : 1));
        return text;
    };

    while (i < lines.size()) {
        const std::string& line = lines[i];
        if (line.empty() || line[0] == '#') {
            ++i;
            continue;
        }
        if (!starts_with(line, "=== "))
            fail("expected a case title");
        E2ECase current;
        current.title = line.substr(4);
        // Taken before i moves on, so that source points at the title line.
        current.source = path + ":" + std::to_string(i + 1);
        ++i;

        /* the case's settings */
        for (; i < lines.size() && !starts_with(lines[i], "---") && !starts_with(lines[i], "===");
             ++i) {
            const std::string& setting = lines[i];
            if (setting.empty() || setting[0] == '#')
                continue;
            // Each substr offset below is the length of the prefix just tested, 8 for program:, so
            // renaming a setting means changing its offset too.
            if (starts_with(setting, "program:")) {
                std::vector<std::string> program = words(setting.substr(8));
                if (program.size() != 1 || (program[0] != "zorvel" && program[0] != "quor_driver"))
                    fail("unknown program: " + setting);
                current.program = program[0];
            } else if (starts_with(setting, "args:"))
                current.args = split_args(setting.substr(5));
            else if (starts_with(setting, "status:"))
                current.status = std::stoi(setting.substr(7));
            else if (starts_with(setting, "env:"))
                current.env.push_back(words(setting.substr(4)).at(0));
            else if (starts_with(setting, "memory_limit_mb:"))
                current.memory_limit_mb = std::stoi(setting.substr(16));
            else if (starts_with(setting, "file_size_limit:"))
                current.file_size_limit = std::stol(setting.substr(16));
            else
                fail("unknown setting: " + setting);
        }

        /* its blocks */
        while (i < lines.size() && starts_with(lines[i], "---")) {
            std::vector<std::string> header = words(lines[i].substr(3));
            ++i;
            bool final_line_feed = true, crlf = false, zero_bytes = false;
            // Flags are taken off the end in whatever order they come, so the size checks below
            // see only the block's name and arguments: file out.txt noeol nul is left with two
            // words.
            while (!header.empty() && (header.back() == "noeol" || header.back() == "crlf" ||
                                       header.back() == "nul")) {
                if (header.back() == "noeol")
                    final_line_feed = false;
                else if (header.back() == "crlf")
                    crlf = true;
                else
                    zero_bytes = true;
                header.pop_back();
            }
            // Calling this consumes the block's lines, so a branch must call it just once. Zero
            // bytes are made after block_text has dropped a leading backslash, so a line that
            // should begin with a zero byte is written \\0.
            const auto text = [&] {
                std::string result = block_text(final_line_feed, crlf);
                return zero_bytes ? with_zero_bytes(result) : result;
            };
            if (header.empty())
                fail("empty block header");
            if (header[0] == "stdout" && header.size() == 1) {
                current.expected_stdout = text();
            } else if (header[0] == "stderr" && header.size() == 1) {
                current.expected_stderr = text();
            } else if (header[0] == "stdin" && header.size() == 1) {
                // Set apart from the text, so that an empty stdin block still differs from having
                // none. Repeated stdin blocks are joined, whereas a repeated stdout or stderr
                // block replaces the earlier text.
                current.has_stdin = true;
                current.stdin_text += text();
            } else if (header[0] == "file" && header.size() == 2) {
                current.expected_files[header[1]] = text();
            } else if (header[0] == "input" && header.size() == 2) {
                // Each input block adds a pair of text and repeat count under its name, so several
                // blocks for one name are kept in order.
                current.inputs[header[1]].emplace_back(text(), 1);
            } else if (header[0] == "input" && header.size() == 4 && header[2] == "repeat") {
                current.inputs[header[1]].emplace_back(text(), std::stol(header[3]));
            } else if (header[0] == "tool" && header.size() == 2) {
                // The call also steps over the block's lines. Empty lines at the end of a case are
                // dropped, but without noeol an empty line before another block header becomes a
                // line feed and fails.
                if (!text().empty())
                    fail("a tool block holds no text");
                current.tools.push_back(header[1]);
            } else if (header[0] == "input" && header.size() == 4 && header[2] == "from") {
                // The file is looked up beside the case table and taken as it is, without applying
                // the flags. No block text is read, so i stays right after the header, and a
                // further block of this case must start on that very line.
                current.inputs[header[1]].emplace_back(
                    read_file(directory_of(path) + "/" + header[3]), 1);
            } else {
                fail("unknown block header");
            }
        }
        cases.push_back(std::move(current));
    }
    return cases;
}
