// STGs for the tests of the STG operations: read from the .g fixtures of
// data/, described as text, and operations that report an Error run in a
// child process, whose standard error is captured and whose Errors leave
// the process-wide message level of the tests alone.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "petrinets/io/pn_stg_io.h"
#include "petrinets/pn_net.h"

namespace stg_fixtures {

inline std::string data_path(const std::string& name) {
    const char* dir = std::getenv("TESTS_DIR");
    return std::string(dir ? dir : ".") + "/data/" + name;
}

// The STG of data/<name>, or null (with a test failure) when it cannot be read.
inline std::unique_ptr<PetriNets::STGNet> read_fixture(const std::string& name) {
    std::ifstream input(data_path(name), std::ios::binary);
    EXPECT_TRUE(input) << "cannot open " << name;
    if (!input)
        return nullptr;
    std::unique_ptr<PetriNets::STGNet> net = readSTG(input, name);
    EXPECT_TRUE(net) << "cannot read " << name;
    return net;
}

// The names of nodes, separated by blanks.
template <class Nodes> std::string names(const Nodes& nodes) {
    std::string text;
    for (const auto* node : nodes)
        text += (text.empty() ? "" : " ") + node->name;
    return text;
}

inline const char* type_name(const PetriNets::STGsignal* signal) {
    static const char* const names[] = {"in", "out", "int", "dum"};
    return names[signal->type];
}

// The whole STG as text: its signals, then one line per place (tokens,
// preset -> postset) and per transition (signal and sign, preset ->
// postset), in vector order. A node or signal whose number is not its
// position is marked "!".
inline std::string describe(const PetriNets::STGNet& net) {
    std::string text = "signals:";
    for (std::size_t i = 0; i < net.signals.size(); ++i) {
        const PetriNets::STGsignal* signal = net.signals[i];
        text += std::string(" ") + signal->name + ":" + type_name(signal) +
                (signal->number == i ? "" : "!");
    }
    text += "\n";
    for (std::size_t i = 0; i < net.places.size(); ++i) {
        const PetriNets::STGplace* place = net.places[i];
        text += "place " + place->name + (place->number == i ? "" : "!") + " " +
                std::to_string(place->tokens) + ": " + names(place->preset) + " -> " +
                names(place->postset) + "\n";
    }
    for (std::size_t i = 0; i < net.transitions.size(); ++i) {
        const PetriNets::STGtransition* transition = net.transitions[i];
        const PetriNets::STGsignal* signal = transition->label.signal;
        text += "trans " + transition->name + (transition->number == i ? "" : "!") + " (" +
                (signal ? signal->name : "none") + " " + "+-~"[transition->label.sign] +
                "): " + names(transition->preset) + " -> " + names(transition->postset) + "\n";
    }
    return text;
}

struct ChildResult {
    std::string messages; // what the child wrote to standard error
    std::string output;   // what `body` returned
};

// Runs `body` in a child process; its standard error and its result come back.
inline ChildResult run_in_child(const std::function<std::string()>& body) {
    std::FILE* errors = std::tmpfile();
    std::FILE* output = std::tmpfile();
    pid_t child = fork();
    if (child == 0) {
        dup2(fileno(errors), 2);
        std::string text = body();
        std::fwrite(text.data(), 1, text.size(), output);
        std::fflush(output);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto read_all = [](std::FILE* file) {
        std::string text;
        std::rewind(file);
        for (int c; (c = std::fgetc(file)) != EOF;)
            text += static_cast<char>(c);
        std::fclose(file);
        return text;
    };
    return {read_all(errors), read_all(output)};
}

} // namespace stg_fixtures
