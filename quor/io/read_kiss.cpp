// The KISS2 state-table reader: a header of counts and a reset state, then
// one line per transition up to the end of the file or a line beginning
// ".e", read into a new state transition graph.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "io/io_internal.h"
#include "quor.h"
#include "stg/stg.h"
#include "util/util.h"

namespace {

// White space within a line.
constexpr const char white_space[] = " \t\v\f\r";

// The whitespace-separated fields of a line, at most `limit` of them.
std::vector<std::string> fields_of(const std::string& line, std::size_t limit) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (fields.size() < limit) {
        at = line.find_first_not_of(white_space, at);
        if (at == std::string::npos)
            break;
        std::size_t end = line.find_first_of(white_space, at);
        fields.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end;
    }
    return fields;
}

// The character at a position of the line, NUL past its end.
char char_at(const std::string& line, std::size_t at) { return at < line.size() ? line[at] : '\0'; }

bool is_dont_care_state(const char* name) {
    return strcmp(name, "ANY") == 0 || strcmp(name, "*") == 0;
}

void set_count(stg_t* stg, int slot, int value) {
    g_set_g_slot_static(stg, slot, (gGeneric)(std::intptr_t)value);
}

// The states read so far by name: open addressing over a power of two of
// bins, kept at most half full, each bin holding a state with its name's
// hash and the name the state keeps. A table with an entry allocated per
// state would leave, once released, a heap strewn with as many small free
// blocks, which the next large allocation of whatever runs after the read
// has to gather up one by one.
class state_table {
  public:
    state_table() : bins_(1024) {}
    std::size_t size() const { return count_; }

    // The state of the name, or the one `make` makes, entered under it.
    template <typename Make> vertex_t* find_or_add(const std::string& name, Make make) {
        const std::uint64_t hash = hash_of(name);
        std::size_t at = hash & (bins_.size() - 1);
        for (; bins_[at].state; at = (at + 1) & (bins_.size() - 1))
            if (bins_[at].hash == hash && name.compare(bins_[at].name) == 0)
                return bins_[at].state;
        vertex_t* state = make();
        bins_[at] = {hash, (const char*)g_get_v_slot_static(state, STG_STATE_NAME), state};
        if (2 * ++count_ > bins_.size())
            grow();
        return state;
    }

  private:
    struct bin {
        std::uint64_t hash;
        const char* name;
        vertex_t* state; // null for an empty bin
    };
    static std::uint64_t hash_of(const std::string& name) {
        std::uint64_t hash = 14695981039346656037ull;
        for (char c : name)
            hash = (hash ^ (unsigned char)c) * 1099511628211ull;
        return hash ^ (hash >> 29);
    }
    void grow() {
        std::vector<bin> old(2 * bins_.size());
        old.swap(bins_);
        for (const bin& known : old) {
            if (!known.state)
                continue;
            std::size_t at = known.hash & (bins_.size() - 1);
            while (bins_[at].state)
                at = (at + 1) & (bins_.size() - 1);
            bins_[at] = known;
        }
    }
    std::vector<bin> bins_;
    std::size_t count_ = 0;
};

// The state of one read: the graph, its states by name, the header's values
// and the widths of the transition lines.
struct kiss_reader_t {
    explicit kiss_reader_t(FILE* input) : file(input) {}

    FILE* file;
    stg_t* stg = stg_alloc();
    state_table states;
    std::string line;
    int at_end = 0; // the file is read to its end
    std::string reset_name;
    int has_reset = 0;
    int header_inputs = 0, header_outputs = 0, header_terms = 0, header_states = 0;
    int inputs = 0, outputs = 0; // widths of the patterns
    int transitions = 0;

    // The next line; 1 at the end of the file.
    int next_line() {
        at_end = rk_read_line(line, file) == -1;
        return at_end;
    }

    // The state of that name, created when new.
    vertex_t* state_named(const std::string& name) {
        return states.find_or_add(name,
                                  [&] { return stg_create_state(stg, name.c_str(), nullptr); });
    }
};

// One header line (after its "."): 1, or 0 after an error.
int read_header_line(kiss_reader_t& reader) {
    const std::string& line = reader.line;

    /* the reset state */
    if (char_at(line, 1) == 'r') {
        std::vector<std::string> fields = fields_of(line, 2);
        if (fields.size() < 2) {
            read_error("Missing argument to header option .r");
            return 0;
        }
        reader.reset_name = fields[1];
        reader.has_reset = 1;
        return 1;
    }

    /* a longer keyword (".ilb", ".type", ...) is shown and ignored */
    if (!isspace((unsigned char)char_at(line, 2))) {
        fprintf(quorerr, "%s\n", line.c_str());
        return 1;
    }

    /* the counts, each given once and positive */
    char option = char_at(line, 1);
    int* count = option == 'i'   ? &reader.header_inputs
                 : option == 'o' ? &reader.header_outputs
                 : option == 'p' ? &reader.header_terms
                 : option == 's' ? &reader.header_states
                                 : nullptr;
    if (!count) {
        read_error("Invalid header option .%c", option);
        return 0;
    }
    if (*count != 0) {
        read_error("Header option .%c specified twice", option);
        return 0;
    }
    std::vector<std::string> fields = fields_of(line, 2);
    int value = 0;
    if (fields.size() < 2 || sscanf(fields[1].c_str(), "%d", &value) != 1 || value <= 0) {
        read_error("Missing/bad argument to header option .%c", option);
        return 0;
    }
    *count = value;
    return 1;
}

// 1 when the line holds a NUL character, after its error: a state or a
// pattern would silently end there.
int holds_nul(const std::string& line) {
    if (line.find('\0') == std::string::npos)
        return 0;
    read_error(read_line_nul_message);
    return 1;
}

// The header, up to the first line not beginning with "."; a line beginning
// ".e" there ends the whole table, which then has no transition. 1, or 0
// after an error.
int read_header(kiss_reader_t& reader) {
    while (!reader.next_line() && reader.line[0] == '.') {
        if (holds_nul(reader.line))
            return 0;
        if (char_at(reader.line, 1) == 'e')
            return 1;
        if (!read_header_line(reader))
            return 0;
    }
    return 1;
}

// One transition line: 1, or 0 after an error.
int read_transition(kiss_reader_t& reader) {
    const std::string& line = reader.line;
    std::vector<std::string> fields = fields_of(line, 5);
    if (fields.size() != 4) {
        read_error("Invalid line: %s", line.c_str());
        return 0;
    }
    const std::string &input = fields[0], &output = fields[3];
    vertex_t* present = reader.state_named(fields[1]);
    vertex_t* next = reader.state_named(fields[2]);

    /* the first line sets the widths and, without a reset state, the start */
    if (reader.transitions == 0) {
        if (!reader.has_reset) {
            reader.reset_name = fields[1];
            reader.has_reset = 1;
        }
        reader.inputs = (int)input.size();
        reader.outputs = (int)output.size();
    } else if ((int)input.size() != reader.inputs) {
        read_error("\nInvalid number of inputs, line: %s", line.c_str());
        return 0;
    } else if ((int)output.size() != reader.outputs) {
        read_error("\nInvalid number of outputs, line: %s", line.c_str());
        return 0;
    }

    /* the transition, checked for determinism with the whole graph */
    edge_t* transition = g_add_edge_static(present, next);
    g_set_e_slot_static(transition, STG_INPUT_CUBE, util_strsav(input.c_str()));
    g_set_e_slot_static(transition, STG_OUTPUT_STRING, util_strsav(output.c_str()));
    reader.transitions++;
    return 1;
}

// The transition lines, from the line that ended the header to the end of
// the file or a line beginning ".e": 1, or 0 after an error.
int read_transitions(kiss_reader_t& reader) {
    for (; !reader.at_end; reader.next_line()) {
        if (holds_nul(reader.line))
            return 0;
        if (reader.line[0] == '.') {
            if (char_at(reader.line, 1) == 'e')
                return 1;
            read_error("kiss input must end with .end_kiss\n  reading aborted");
            return 0;
        }
        if (!read_transition(reader))
            return 0;
    }
    return 1;
}

// The widths of the lines hold; a header count that differs is noted.
void note_header_counts(const kiss_reader_t& reader) {
    if (reader.header_inputs != reader.inputs) {
        fprintf(quorout, "Number of inputs given is not correct.\n");
        fprintf(quorout, ".i line ignored\n");
    }
    if (reader.header_outputs != reader.outputs) {
        fprintf(quorout, "Number of outputs given is not correct.\n");
        fprintf(quorout, ".o line ignored\n");
    }
}

// The start and current state: the reset state, or for a reset state "ANY"
// or "*" the first state of another name (none when there is none). 0 when
// no state has the reset name.
int set_start_state(kiss_reader_t& reader) {
    vertex_t* start = nullptr;
    if (is_dont_care_state(reader.reset_name.c_str())) {
        for (lsHandle_t* item = g_get_vertices(reader.stg)->first; item && !start;
             item = item->next)
            if (!is_dont_care_state(
                    (const char*)g_get_v_slot_static((vertex_t*)item->data, STG_STATE_NAME)))
                start = (vertex_t*)item->data;
    } else {
        start = stg_get_state_by_name(reader.stg, reader.reset_name.c_str());
        if (!start) {
            read_error("Start state given is not a valid state");
            return 0;
        }
    }
    stg_set_start(reader.stg, start);
    stg_set_current(reader.stg, start);
    return 1;
}

// The steps of a read into the reader's graph: 1, or 0 after an error.
int read_table(kiss_reader_t& reader) {
    /* header; inputs and outputs must be given */
    if (!read_header(reader))
        return 0;
    if (reader.header_inputs == 0) {
        read_error("%s not specified in header", "inputs");
        return 0;
    }
    if (reader.header_outputs == 0) {
        read_error("%s not specified in header", "outputs");
        return 0;
    }

    /* transitions; a table without any keeps the header's widths */
    if (!read_transitions(reader))
        return 0;
    if (reader.transitions == 0) {
        reader.inputs = reader.header_inputs;
        reader.outputs = reader.header_outputs;
    }
    note_header_counts(reader);

    /* counts, start state, check */
    set_count(reader.stg, STG_NUM_INPUTS, reader.inputs);
    set_count(reader.stg, STG_NUM_OUTPUTS, reader.outputs);
    set_count(reader.stg, STG_NUM_STATES, (int)reader.states.size());
    set_count(reader.stg, STG_NUM_TRANSITIONS, reader.transitions);
    if (!set_start_state(reader))
        return 0;
    if (!stg_check(reader.stg)) {
        read_error("STG failed stg_check\n");
        return 0;
    }
    return 1;
}

} // namespace

int rk_read_line(std::string& line, FILE* file) {
    for (;;) {
        /* one physical line */
        line.clear();
        int c = getc(file);
        if (c == EOF)
            return -1;
        for (; c != EOF && c != '\n'; c = getc(file))
            line += (char)c;
        if (c == '\n')
            read_lineno++;

        /* without trailing white space; blank and comment lines skipped */
        std::size_t last = line.find_last_not_of(white_space);
        line.erase(last == std::string::npos ? 0 : last + 1);
        std::size_t first = line.find_first_not_of(white_space);
        if (first != std::string::npos && line[first] != '#')
            return 0;
    }
}

int read_kiss(FILE* file, stg_t** stg) {
    kiss_reader_t reader(file);
    if (!read_table(reader)) {
        stg_free(reader.stg);
        *stg = nullptr;
        return 0;
    }
    *stg = reader.stg;
    return 1;
}
