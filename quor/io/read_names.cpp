// The `.names` and `.cover` tables of BLIF: a node's fanins and the rows of
// its cover, given as on-set or as off-set rows.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "io/io_internal.h"
#include "network/network.h"
#include "network/network_ahead.h"
#include "network/network_build.h"
#include "node/node_internal.h"
#include "util/util.h"

namespace {

// The rows of one table as they are read, laid one after another.
struct table_t {
    int nin;       // inputs of the node
    int set_words; // words of a row over 2 * nin parts, header included
    std::vector<unsigned int>& rows;
    int count = 0;  // rows read
    int phase = -1; // 1 on-set rows, 0 off-set rows, -1 no row yet
    int constant_one = 0;
};

// The rows of the table being read: one buffer for every table of every read.
std::vector<unsigned int>& row_buffer() {
    static std::vector<unsigned int> rows;
    return rows;
}

// The names of the table's line: one buffer for every line of every read.
std::vector<char*>& name_buffer() {
    static std::vector<char*> names;
    return names;
}

// Adds one row to the table; 0 after an error.
int read_row(table_t& table, char* line) {
    char *rest, *output;
    char* input = gettoken(line, &rest);

    /* a table without inputs: its first token alone */
    if (table.nin == 0) {
        if (strcmp(input, "1") == 0)
            table.constant_one = 1;
        else if (strcmp(input, "0") != 0) {
            read_error("bad character in PLA table");
            return 0;
        }
        return 1;
    }

    /* the input part, then the output part "1" or "0", nothing after it */
    output = gettoken(nullptr, &rest);
    if ((int)strlen(input) != table.nin || !output || rest ||
        (strcmp(output, "1") != 0 && strcmp(output, "0") != 0)) {
        read_error("bad character in PLA table");
        return 0;
    }
    std::size_t at = (std::size_t)table.count * table.set_words;
    if (table.rows.size() < at + table.set_words)
        table.rows.resize(2 * (at + table.set_words));
    set_t cube = set_clear(table.rows.data() + at, 2 * table.nin);
    for (int i = 0; i < table.nin; i++) {
        switch (input[i]) {
        case '0':
            set_insert(cube, 2 * i);
            break;
        case '1':
            set_insert(cube, 2 * i + 1);
            break;
        case '-':
        case '2':
            set_insert(cube, 2 * i);
            set_insert(cube, 2 * i + 1);
            break;
        default:
            read_error("bad character in PLA table");
            return 0;
        }
    }

    /* every row of a table gives the same output value */
    int phase = output[0] - '0';
    if (table.phase != -1 && table.phase != phase) {
        read_error("must give F or R, but not both");
        return 0;
    }
    table.phase = phase;
    table.count++;
    return 1;
}

// The counts of a `.cover` line, checked and skipped; 0 after an error.
int skip_cover_counts(char* rest) {
    int nin, nout, nterm;
    if (!rest || sscanf(rest, "%d %d %d", &nin, &nout, &nterm) != 3) {
        read_error(".cover requires nin, nout, nterm");
        return 0;
    }
    if (nout != 1) {
        read_error("only single-output .cover allowed");
        return 0;
    }
    for (int i = 0; i < 3; i++)
        gettoken(nullptr, nullptr);
    return 1;
}

// A name of a table line whose lookup is asked for ahead: its full hash,
// its home bin, and the place in the entry block of the entry the lookup
// most likely ends at (-1: none).
struct name_ahead_t {
    std::uint32_t hash;
    std::uint32_t home;
    int entry;
};

// The names of a table line whose lookups are asked for ahead of the line's
// turn, and the last step of them asked for (st_slot_prefetch's steps).
struct line_ahead_t {
    static constexpr int most = 32;
    int count = 0;    // 0: no line known
    int step = -1;    // -1: none yet
    int num_bins = 0; // the table's bins when the homes were taken
    name_ahead_t names[most];

    void clear() {
        count = 0;
        step = -1;
    }
    void add(std::uint32_t hash) { names[count++].hash = hash; }
    bool has_names_of(const line_ahead_t& other) const {
        if (count != other.count)
            return false;
        for (int i = 0; i < count; i++)
            if (names[i].hash != other.names[i].hash)
                return false;
        return true;
    }
    // The homes of the names in the table as it is now.
    void take_homes(const st_table_t* table) {
        if (num_bins == table->num_bins)
            return;
        num_bins = table->num_bins;
        for (int i = 0; i < count; i++)
            names[i].home = names[i].hash % (std::uint32_t)num_bins;
    }
    // Asks for the next step of the names' lookups, the last one again once
    // all were asked for: the home bins (and the line where the run from
    // each may end), the entries, their keys and records.
    void prefetch_step(const st_table_t* table) {
        if (step < 2)
            step++;
        if (step == 0) {
            num_bins = 0;
            take_homes(table);
            for (int i = 0; i < count; i++)
                st_slot_prefetch(table, names[i].hash, (int)names[i].home, 0);
        } else if (step == 1) {
            take_homes(table);
            for (int i = 0; i < count; i++) {
                const st_slot_t* entry = st_slot_likely_entry(table, names[i].hash, names[i].home);
                names[i].entry = entry ? (int)(entry - table->entries) : -1;
                if (entry)
                    st_slot_prefetch_entry(entry, 1);
            }
        } else {
            /* the places only: the table may have changed since */
            for (int i = 0; i < count; i++)
                if (names[i].entry >= 0 && names[i].entry < table->num_made)
                    st_slot_prefetch_entry(&table->entries[names[i].entry], 2);
        }
    }
};

// The table lines after the one being built, whose lookups go on while
// tables are read: each time a table's rows are read, every line of the
// window moves on a step, and the window moves on a line, its last one new.
// So a line's home bins are asked for three tables ahead of its turn, its
// entries two tables ahead, their keys and nodes one table ahead, and the
// memory is there when its turn comes, instead of each lookup waiting for
// it in turn.
struct tables_ahead_t {
    static constexpr int lines = 3;
    line_ahead_t ring[lines];
    int first = 0; // the ring's place of the line that ended the current table

    line_ahead_t& line(int i) { return ring[(first + i) % lines]; }
    void move_on() {
        ring[first].clear();
        first = (first + 1) % lines;
    }
};
tables_ahead_t ahead;

bool is_blank_char(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// The text of the file read into its buffer but not yet taken (at most a
// few lines of it), or false.
bool buffered_text(FILE* file, const char** at, const char** end) {
#if defined(__GLIBC__)
    *at = file->_IO_read_ptr;
    *end = file->_IO_read_end;
    if (!*at || *at >= *end)
        return false;
    if (*end - *at > 1024)
        *end = *at + 1024;
    return true;
#else
    (void)file, (void)at, (void)end;
    return false;
#endif
}

// The start of the next line of the text that begins with a directive, past
// the rows in front of it, or null when there is none in the text.
const char* next_directive(const char* at, const char* end) {
    while (*at != '.') {
        const char* newline = (const char*)memchr(at, '\n', (std::size_t)(end - at));
        if (!newline || newline + 1 == end)
            return nullptr;
        at = newline + 1;
    }
    return at;
}

// The names of the `.names` line that starts at `at`, into `line`, and the
// end of that line; null, no line, when it is another line, is not wholly
// in the text, or holds a comment or an escape. With `whole`, the text is
// the one line, as read_line gives it.
const char* peek_table_line(const char* at, const char* end, line_ahead_t& line, bool whole) {
    line.clear();
    if (end - at < 7 || memcmp(at, ".names", 6) != 0 || !is_blank_char(at[6]))
        return nullptr;
    int count = 0;
    for (at += 7;;) {
        while (at < end && is_blank_char(*at))
            at++;
        if (at == end && whole)
            return at;
        if (at == end || *at == '#' || *at == '\\') {
            line.clear();
            return nullptr;
        }
        if (*at == '\n')
            break;
        const char* word = at;
        while (at < end && !is_blank_char(*at) && *at != '\n' && *at != '#' && *at != '\\')
            at++;
        if ((at == end && !whole) || count == line_ahead_t::most) {
            line.clear();
            return nullptr;
        }
        line.add(st_slot_key_hash_of(word, (std::size_t)(at - word)));
        count++;
    }
    return at + 1;
}

// The rows of a table are read and `text`, the line after them, is in
// hand: the window moves on a line (the table lines after `text` found in
// the file's buffer, those known already kept), and each of its lines on a
// step.
void look_ahead(const st_table_t* table, FILE* file, const char* text) {
    if (table->hash != st_slothash)
        return;
    constexpr int lines = tables_ahead_t::lines;
    ahead.move_on();
    if (ahead.line(0).count == 0)
        peek_table_line(text, text + strlen(text), ahead.line(0), true);

    /* the lines past the known ones, from the buffered text */
    const char *at, *end;
    if (buffered_text(file, &at, &end)) {
        int i = 1;
        for (; i < lines && at; i++) {
            const char* line = next_directive(at, end);
            if (!line)
                break;
            if (ahead.line(i).count > 0) {
                at = (const char*)memchr(line, '\n', (std::size_t)(end - line));
                at = at && at + 1 < end ? at + 1 : nullptr;
            } else {
                at = peek_table_line(line, end, ahead.line(i), false);
            }
        }
        for (; i < lines; i++)
            ahead.line(i).clear();
    }
    for (int i = 0; i < lines; i++)
        ahead.line(i).prefetch_step(table);
}

// Asks early for the table memory that finding the line's names will read,
// so that the lookups right afterwards wait for their cache misses together:
// the names' bins, then the entries the lookups most likely end at (of a
// chained table, the head entries of their chains), then those entries'
// keys and nodes; not when the names are those of the line ahead whose
// lookups have gone through those steps. The table does not change. Where
// the table is a slot table, the line of the names (as many as a line ahead
// holds) with their full hashes and homes: `own`, or the line ahead.
const line_ahead_t& prefetch_names(const st_table_t* table, char* const* names, int count,
                                   line_ahead_t& own) {
    own.clear();
    if (count > line_ahead_t::most)
        count = line_ahead_t::most;
    if (table->hash == st_slothash) {
        for (int i = 0; i < count; i++)
            own.add(st_slot_key_hash(names[i]));
        const line_ahead_t& next = ahead.line(0);
        if (next.step == 2 && own.has_names_of(next))
            return next;
        while (own.step < 2)
            own.prefetch_step(table);
        return own;
    }
    int bins[line_ahead_t::most];
    for (int i = 0; i < count; i++) {
        bins[i] = table->hash(names[i], table->num_bins);
        st_prefetch(table, bins[i], 0);
    }
    for (int step = 1; step <= 2; step++)
        for (int i = 0; i < count; i++)
            st_prefetch(table, bins[i], step);
    return own;
}

// The node of the line's name `at`, made when the network has none: found
// from the name's full hash and home when `line` holds them.
node_t* find_or_create_node(network_t* network, char* const* names, int at,
                            const line_ahead_t& line) {
    if (at >= line.count)
        return read_find_or_create_node(network, names[at]);
    const st_table_t* table = network->name_table;
    const name_ahead_t& name = line.names[at];
    std::uint32_t home =
        line.num_bins == table->num_bins ? name.home : name.hash % (std::uint32_t)table->num_bins;
    const st_slot_t* entry = st_slot_find(table, names[at], name.hash, (int)home);
    return read_node_for_name(network, names[at], entry ? (node_t*)entry->record : nullptr);
}

} // namespace

int read_blif_names(FILE* file, network_t* network, int cover, char* rest, char** buffer, int* size,
                    int* pending) {
    if (cover && !skip_cover_counts(rest))
        return 0;

    /* the named nodes; the last one is the output */
    std::vector<char*>& names = name_buffer();
    names.clear();
    for (char* word; (word = gettoken(nullptr, nullptr)) != nullptr;)
        names.push_back(word);
    int count = (int)names.size();
    if (count == 0) {
        read_error("Too few names following .names");
        return 0;
    }
    /* the fanin array is the node's own: exactly its fanins, the output apart */
    network_enter_deferred_names(network);
    line_ahead_t own;
    const line_ahead_t& line = prefetch_names(network->name_table, names.data(), count, own);
    count--;
    node_t** fanin = count > 0 ? ALLOC(node_t*, count) : nullptr;
    for (int i = 0; i < count; i++)
        fanin[i] = find_or_create_node(network, names.data(), i, line);
    node_t* output = find_or_create_node(network, names.data(), count, line);
    /* each fanin's fanout list gets the node's record at its end: the
       lists' heads are asked for now, their last items once the rows are
       read */
    for (int i = 0; i < count; i++)
        prefetch_node_fanouts(fanin[i]);
    if (node_function(output) != FUNC_UNDEFINED) {
        FREE(fanin);
        read_error("fatal: output '%s' is multiply defined", node_name(output));
        return 0;
    }

    /* the rows, up to the next directive line, which is left for the caller */
    table_t table{count, words_for_size(2 * count) + 1, row_buffer()};
    int status = 1;
    int got = 0;
    while (status && (got = read_line(file, buffer, size)) == 0) {
        if ((*buffer)[0] == '.') {
            *pending = 1;
            break;
        }
        status = read_row(table, *buffer);
    }
    if (status && got == READ_LINE_NUL) {
        read_error(read_line_nul_message);
        status = 0;
    }
    if (!status) {
        FREE(fanin);
        return 0;
    }
    if (*pending)
        look_ahead(network->name_table, file, *buffer);
    for (int i = 0; i < count; i++)
        if (const lsHandle_t* last = fanin[i]->fanout.list.last)
            __builtin_prefetch(last);

    /* the node: a constant, or the cover over its fanins (complemented for
       off-set rows), reduced */
    if (count == 0) {
        FREE(fanin);
        node_replace(output, node_constant(table.constant_one));
        return 1;
    }
    set_family_t* F = sf_new(table.count, 2 * count);
    if (table.count > 0)
        memcpy(F->data, table.rows.data(),
               sizeof(unsigned int) * (std::size_t)table.count * table.set_words);
    F->count = table.count;
    if (table.phase == 0) {
        node_replace_internal(output, fanin, count, F);
        node_replace(output, node_not(output));
        node_scc(output);
    } else {
        node_replace_in_minimum_base(output, fanin, count, F);
    }
    return 1;
}
