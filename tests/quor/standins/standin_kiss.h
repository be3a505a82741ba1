// KISS2 state tables as the state-machine stand-ins read and write them.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace standin {

// Holds a state table as rows that name their states, beside a list of the distinct names whose
// positions serve as state numbers. read_machine fills a fresh Machine from text, registering
// names through note_state as rows arrive, and write_table prints one back with its counts taken
// from the lists.
struct Row {
    std::string input, from, to, output;
};

struct Machine {
    int inputs = 0, outputs = 0;
    std::string start;
    std::vector<std::string> states; // in order of first appearance
    std::vector<Row> rows;

    // Searches linearly and gives -1 for an unknown name, so a caller must rule that out before
    // using the result as an index.
    int state_index(const std::string& name) const {
        for (std::size_t i = 0; i < states.size(); i++)
            if (states[i] == name)
                return (int)i;
        return -1;
    }
    void note_state(const std::string& name) {
        if (state_index(name) < 0)
            states.push_back(name);
    }
};

// The table of the text; false when a row is malformed.
inline bool read_machine(const std::string& text, Machine& machine) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#')
            continue;
        if (first == ".e" || first == ".end")
            break;
        if (first == ".i")
            words >> machine.inputs;
        else if (first == ".o")
            words >> machine.outputs;
        else if (first == ".r")
            words >> machine.start;
        else if (first[0] == '.')
            continue;
        else {
            Row row;
            row.input = first;
            // Without inputs a row has no cube and its first word is already the from state, so .i
            // must come before the rows.
            if (machine.inputs == 0) {
                row.from = first;
                row.input = "";
            } else if (!(words >> row.from)) {
                return false;
            }
            if (!(words >> row.to))
                return false;
            // A missing output is accepted and stays empty, as in the row "0 a b" of a machine
            // without outputs.
            words >> row.output;
            machine.note_state(row.from);
            machine.note_state(row.to);
            machine.rows.push_back(row);
        }
    }
    // Without a .r line the first row's from state becomes the start.
    if (machine.start.empty() && !machine.states.empty())
        machine.start = machine.states[0];
    return true;
}

inline void write_table(FILE* file, const Machine& machine) {
    fprintf(file, ".i %d\n.o %d\n.p %d\n.s %d\n.r %s\n", machine.inputs, machine.outputs,
            (int)machine.rows.size(), (int)machine.states.size(), machine.start.c_str());
    for (const Row& row : machine.rows) {
        if (machine.inputs > 0)
            fprintf(file, "%s ", row.input.c_str());
        fprintf(file, "%s %s", row.from.c_str(), row.to.c_str());
        if (machine.outputs > 0)
            fprintf(file, " %s", row.output.c_str());
        fprintf(file, "\n");
    }
}

} // namespace standin
