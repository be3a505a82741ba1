// Test stand-in of the outside state minimisers `stamina`, `vindel` and
// `plomb`: a completely specified KISS2 table on standard input is written
// back with its equivalent states merged (partition refinement over every
// input combination); any other table is written back unchanged.
#include <map>

#include "standin_common.h"
#include "standin_kiss.h"

namespace {

using standin::Machine;
using standin::Row;

bool cube_covers(const std::string& cube, unsigned combination) {
    for (std::size_t i = 0; i < cube.size(); i++) {
        int bit = (int)((combination >> (cube.size() - 1 - i)) & 1u);
        if (cube[i] != '-' && cube[i] - '0' != bit)
            return false;
    }
    return true;
}

// Per state and input combination: the next state and the outputs; false
// when the table is not completely specified (a combination without a row,
// two rows that disagree, or an output left free).
bool tabulate(const Machine& machine, std::vector<std::vector<int>>& next,
              std::vector<std::vector<std::string>>& output) {
    if (machine.inputs > 16)
        return false;
    const unsigned combinations = 1u << machine.inputs;
    next.assign(machine.states.size(), std::vector<int>(combinations, -1));
    output.assign(machine.states.size(), std::vector<std::string>(combinations));
    for (const Row& row : machine.rows) {
        if (row.output.find('-') != std::string::npos)
            return false;
        int from = machine.state_index(row.from), to = machine.state_index(row.to);
        for (unsigned m = 0; m < combinations; m++) {
            if (!cube_covers(row.input, m))
                continue;
            if (next[from][m] >= 0 && (next[from][m] != to || output[from][m] != row.output))
                return false;
            next[from][m] = to;
            output[from][m] = row.output;
        }
    }
    for (const std::vector<int>& of_state : next)
        for (int to : of_state)
            if (to < 0)
                return false;
    return true;
}

// The class of every state: equal outputs first, then refined by the
// classes of the next states until nothing splits.
std::vector<int> equivalence_classes(const std::vector<std::vector<int>>& next,
                                     const std::vector<std::vector<std::string>>& output) {
    const std::size_t states = next.size();
    std::vector<int> block(states);
    std::map<std::vector<std::string>, int> by_output;
    for (std::size_t s = 0; s < states; s++)
        block[s] = by_output.emplace(output[s], (int)by_output.size()).first->second;
    for (std::size_t count = by_output.size();;) {
        std::map<std::vector<int>, int> by_signature;
        std::vector<int> refined(states);
        for (std::size_t s = 0; s < states; s++) {
            std::vector<int> signature{block[s]};
            for (int to : next[s])
                signature.push_back(block[to]);
            refined[s] = by_signature.emplace(signature, (int)by_signature.size()).first->second;
        }
        block = refined;
        if (by_signature.size() == count)
            return block;
        count = by_signature.size();
    }
}

// The machine with one state per class, named after the class's first state.
Machine merged(const Machine& machine, const std::vector<int>& block) {
    std::map<int, std::string> representative;
    for (std::size_t s = 0; s < machine.states.size(); s++)
        representative.emplace(block[s], machine.states[s]);
    Machine result;
    result.inputs = machine.inputs;
    result.outputs = machine.outputs;
    result.start = representative[block[machine.state_index(machine.start)]];
    for (const Row& row : machine.rows) {
        int from = machine.state_index(row.from);
        if (representative[block[from]] != row.from)
            continue;
        Row kept = row;
        kept.to = representative[block[machine.state_index(row.to)]];
        result.note_state(kept.from);
        result.note_state(kept.to);
        result.rows.push_back(kept);
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    standin::start(argc, argv);
    Machine machine;
    if (!standin::read_machine(standin::read_input(), machine)) {
        fprintf(stderr, "%s: malformed state table\n", argv[0]);
        return 1;
    }
    std::vector<std::vector<int>> next;
    std::vector<std::vector<std::string>> output;
    if (machine.states.empty() || !tabulate(machine, next, output)) {
        standin::write_table(stdout, machine);
        return 0;
    }
    standin::write_table(stdout, merged(machine, equivalence_classes(next, output)));
    return 0;
}
