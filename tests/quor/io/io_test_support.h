// Helpers of the io tests: the command streams caught in temporary files,
// and BLIF text read from memory as a command reads a file.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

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

// The BLIF files of a folder, sorted; none when the folder is missing.
inline std::vector<std::filesystem::path> blif_files(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(folder, missing))
        if (entry.path().extension() == ".blif")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names of every line of a BLIF text that starts with the directive, in
// order, with continued lines joined.
inline std::vector<std::string> declared(const std::string& text, const std::string& directive) {
    std::string joined, line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\\') {
            line.back() = ' ';
            joined += line;
        } else {
            joined += line + "\n";
        }
    }
    std::vector<std::string> names;
    std::istringstream lines(joined);
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word != directive)
            continue;
        while (words >> word)
            names.push_back(word);
    }
    return names;
}

// A flat netlist of `nodes` tables n0, n1, ... over inputs i0, i1, ... (one
// for every ten tables, at least ten and at most 1000): each table reads two
// to four distinct earlier signals and has one to four rows; the last tables
// (at most 1000) are the outputs.
inline std::string generated_blif(int nodes, unsigned seed = 1) {
    std::mt19937 random(seed);
    int inputs = nodes / 10 < 10 ? 10 : nodes / 10 > 1000 ? 1000 : nodes / 10;
    int outputs = nodes < 1000 ? nodes : 1000;
    std::string text = ".model generated\n.inputs";
    for (int i = 0; i < inputs; i++)
        text += " i" + std::to_string(i);
    text += "\n.outputs";
    for (int k = nodes - outputs; k < nodes; k++)
        text += " n" + std::to_string(k);
    text += "\n";
    for (int k = 0; k < nodes; k++) {
        int fanins = 2 + (int)(random() % 3), rows = 1 + (int)(random() % 4);
        int picked[4];
        text += ".names";
        for (int j = 0; j < fanins; j++) {
            /* distinct signals: inputs and the tables before this one */
            int pick;
            do
                pick = (int)(random() % (unsigned)(inputs + k));
            while (std::find(picked, picked + j, pick) != picked + j);
            picked[j] = pick;
            text += pick < inputs ? " i" + std::to_string(pick) : " n" + std::to_string(pick - inputs);
        }
        text += " n" + std::to_string(k) + "\n";
        for (int r = 0; r < rows; r++) {
            for (int j = 0; j < fanins; j++)
                text += "01-"[random() % 3];
            text += " 1\n";
        }
    }
    return text + ".end\n";
}

} // namespace io_test
