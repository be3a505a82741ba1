// Test stand-in of the outside state minimisers `stamina`, `vindel` and
// `plomb`: a completely specified KISS2 table on standard input is written
// back with its equivalent states merged (partition refinement over every
// input combination); any other table is written back unchanged. With "-c"
// the answer starts with the classes of compatible states:
//
//   #begin_classes K / "# state class" per state / #end_classes
//
// and STANDIN_ANSWER=FILE answers with that file's text instead.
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

bool cubes_meet(const std::string& a, const std::string& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); i++)
        if (a[i] != '-' && b[i] != '-' && a[i] != b[i])
            return false;
    return true;
}

// Two states agree when every input cube both specify gives meeting
// outputs and next states of one block.
bool compatible(const Machine& machine, const std::vector<int>& block, int s, int t) {
    for (const Row& a : machine.rows) {
        if (machine.state_index(a.from) != s)
            continue;
        for (const Row& b : machine.rows)
            if (machine.state_index(b.from) == t && cubes_meet(a.input, b.input) &&
                (!cubes_meet(a.output, b.output) ||
                 block[machine.state_index(a.to)] != block[machine.state_index(b.to)]))
                return false;
    }
    return true;
}

// Blocks of pairwise compatible states: all states in one block at first,
// each block split (states in order, each into the first part it agrees with
// wholly) until nothing splits.
std::vector<int> compatible_classes(const Machine& machine) {
    const int states = (int)machine.states.size();
    std::vector<int> block(states, 0);
    for (int count = 1;;) {
        std::vector<std::vector<int>> parts;
        std::vector<int> part_block, refined(states);
        for (int s = 0; s < states; s++) {
            int chosen = -1;
            for (int p = 0; p < (int)parts.size() && chosen < 0; p++) {
                if (part_block[p] != block[s])
                    continue;
                bool all = true;
                for (int t : parts[p])
                    all = all && compatible(machine, block, s, t);
                if (all)
                    chosen = p;
            }
            if (chosen < 0) {
                chosen = (int)parts.size();
                parts.emplace_back();
                part_block.push_back(block[s]);
            }
            parts[chosen].push_back(s);
            refined[s] = chosen;
        }
        block = refined;
        if ((int)parts.size() == count)
            return block;
        count = (int)parts.size();
    }
}

// The class lines, then the table with each class merged.
void write_classes(const Machine& machine) {
    std::vector<int> block = compatible_classes(machine);
    int count = 0;
    for (int b : block)
        count = b + 1 > count ? b + 1 : count;
    printf("#begin_classes %d\n", count);
    for (std::size_t s = 0; s < machine.states.size(); s++)
        printf("# %s %d\n", machine.states[s].c_str(), block[s]);
    printf("#end_classes\n");
    standin::write_table(stdout, merged(machine, block));
}

} // namespace

int main(int argc, char** argv) {
    standin::start(argc, argv);
    std::string input = standin::read_input();
    if (const char* answer = getenv("STANDIN_ANSWER")) {
        FILE* file = fopen(answer, "r");
        if (!file)
            return 1;
        for (int c; (c = getc(file)) != EOF;)
            putchar(c);
        fclose(file);
        return 0;
    }
    Machine machine;
    if (!standin::read_machine(input, machine)) {
        fprintf(stderr, "%s: malformed state table\n", argv[0]);
        return 1;
    }
    if (standin::has_word(argc, argv, "-c") && !machine.states.empty()) {
        write_classes(machine);
        return 0;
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
