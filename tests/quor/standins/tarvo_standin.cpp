// Test stand-in of the outside state assigners `tarvo` and `kesti`: the
// states of the KISS2 table on standard input get binary codes in order of
// appearance, and the machine is written as BLIF on standard output.
//
//   by default                   a logic model: a latch per code bit, a table
//                                per next-state bit and output, the state
//                                table with .latch_order and .code lines
//   STANDIN_TARVO_OUTPUT=table   the encoded state table alone
//   -h, -help                    a help text on standard error
#include "standin_common.h"
#include "standin_kiss.h"

namespace {

using standin::Machine;
using standin::Row;

std::string code_of(int index, int width) {
    std::string code(width, '0');
    for (int bit = 0; bit < width; bit++)
        code[width - 1 - bit] = (char)('0' + ((index >> bit) & 1));
    return code;
}

std::string names(const char* prefix, int count) {
    std::string text;
    for (int i = 0; i < count; i++)
        text += std::string(" ") + prefix + std::to_string(i);
    return text;
}

// One table whose rows are the transitions giving the column a 1.
void write_function(const Machine& machine, const std::vector<std::string>& codes, int width,
                    const std::string& name, int column, bool next_state) {
    printf(".names%s%s %s\n", names("i", machine.inputs).c_str(), names("s", width).c_str(),
           name.c_str());
    for (const Row& row : machine.rows) {
        const std::string& value = next_state ? codes[machine.state_index(row.to)] : row.output;
        if (value[column] == '1')
            printf("%s%s 1\n", row.input.c_str(), codes[machine.state_index(row.from)].c_str());
    }
}

void write_logic(const Machine& machine, const std::vector<std::string>& codes, int width) {
    if (machine.inputs > 0)
        printf(".inputs%s\n", names("i", machine.inputs).c_str());
    if (machine.outputs > 0)
        printf(".outputs%s\n", names("o", machine.outputs).c_str());
    const std::string& start = codes[machine.state_index(machine.start)];
    for (int bit = 0; bit < width; bit++)
        printf(".latch n%d s%d %c\n", bit, bit, start[bit]);
}

} // namespace

int main(int argc, char** argv) {
    standin::start(argc, argv);
    if (standin::has_word(argc, argv, "-h") || standin::has_word(argc, argv, "-help")) {
        fprintf(stderr, "usage: %s [-h] < table.kiss2 > machine.blif\n", argv[0]);
        fprintf(stderr, "  encodes the states in binary and writes the machine as BLIF\n");
        return 0;
    }
    Machine machine;
    if (!standin::read_machine(standin::read_input(), machine) || machine.states.empty()) {
        fprintf(stderr, "%s: malformed state table\n", argv[0]);
        return 1;
    }

    /* binary codes in order of appearance */
    int width = 1;
    while ((1u << width) < machine.states.size())
        width++;
    std::vector<std::string> codes;
    for (std::size_t s = 0; s < machine.states.size(); s++)
        codes.push_back(code_of((int)s, width));
    const char* output = getenv("STANDIN_TARVO_OUTPUT");
    const bool logic = !(output && std::string(output) == "table");

    /* the model, the table and the codes */
    printf(".model %s\n", argv[0]);
    if (logic)
        write_logic(machine, codes, width);
    printf(".start_kiss\n");
    standin::write_table(stdout, machine);
    printf(".end_kiss\n");
    if (logic)
        printf(".latch_order%s\n", names("s", width).c_str());
    for (std::size_t s = 0; s < machine.states.size(); s++)
        printf(".code %s %s\n", machine.states[s].c_str(), codes[s].c_str());

    /* the next-state bits and the outputs */
    if (logic) {
        for (int bit = 0; bit < width; bit++)
            write_function(machine, codes, width, "n" + std::to_string(bit), bit, true);
        for (int k = 0; k < machine.outputs; k++)
            write_function(machine, codes, width, "o" + std::to_string(k), k, false);
    }
    printf(".end\n");
    return 0;
}
