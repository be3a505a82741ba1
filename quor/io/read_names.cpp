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
    int nin;                       // inputs of the node
    int set_words;                 // words of a row over 2 * nin parts, header included
    std::vector<unsigned int>& rows;
    int count = 0;   // rows read
    int phase = -1;  // 1 on-set rows, 0 off-set rows, -1 no row yet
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

// The names of a table line, by their full hashes, whose lookups are asked
// for ahead of the line's turn.
struct line_ahead_t {
    static constexpr int most = 32;
    int count = 0; // 0: no line known
    std::uint32_t hashes[most];

    bool operator==(const line_ahead_t& other) const {
        if (count != other.count)
            return false;
        for (int i = 0; i < count; i++)
            if (hashes[i] != other.hashes[i])
                return false;
        return true;
    }
    // Asks for one step of the names' lookups (st_slot_prefetch's steps).
    void prefetch(const st_table_t* table, int step) const {
        for (int i = 0; i < count; i++)
            st_slot_prefetch(table, hashes[i],
                             (int)(hashes[i] % (std::uint32_t)table->num_bins), step);
    }
};

// The table lines after the one being built, whose lookups go on while it
// is built: a line's home bins are asked for two tables ahead, its entries
// once the table before it is built, their keys and nodes when the line
// before it has been read. By the time a line's turn comes its names' memory
// is in the cache, instead of each lookup waiting for it in turn.
struct tables_ahead_t {
    line_ahead_t next;       // the line that ended the current table
    bool next_bins_only = false; // the next line's bins only have been asked for
    line_ahead_t after;      // the table line after it, found in the file's buffer
};
tables_ahead_t ahead;

bool is_blank_char(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// The names of a `.names` line as read_line gives it (single blanks between
// the words), or none for any other line.
void hash_table_line(const char* text, line_ahead_t& line) {
    line.count = 0;
    if (strncmp(text, ".names ", 7) != 0)
        return;
    int count = 0;
    for (const char* at = text + 7; *at;) {
        const char* blank = strchr(at, ' ');
        std::size_t length = blank ? (std::size_t)(blank - at) : strlen(at);
        if (count == line_ahead_t::most)
            return;
        line.hashes[count++] = st_slot_key_hash_of(at, length);
        at += length + (blank ? 1 : 0);
    }
    line.count = count;
}

// The names of the first `.names` line in the text of the file read into
// its buffer but not yet taken, past the rows in front of it; none when the
// first directive there is another one, or the line is not wholly in the
// buffer, or it holds a comment or an escape.
void peek_table_line(FILE* file, line_ahead_t& line) {
    line.count = 0;
#if defined(__GLIBC__)
    const char* at = file->_IO_read_ptr;
    const char* end = file->_IO_read_end;
    if (!at || at >= end)
        return;
    if (end - at > 1024)
        end = at + 1024;
    while (*at != '.') {
        const char* newline = (const char*)memchr(at, '\n', (std::size_t)(end - at));
        if (!newline || newline + 1 == end)
            return;
        at = newline + 1;
    }
    if (end - at < 7 || memcmp(at, ".names", 6) != 0 || !is_blank_char(at[6]))
        return;
    int count = 0;
    for (at += 7;;) {
        while (at < end && is_blank_char(*at))
            at++;
        if (at == end || *at == '#' || *at == '\\')
            return;
        if (*at == '\n')
            break;
        const char* word = at;
        while (at < end && !is_blank_char(*at) && *at != '\n' && *at != '#' && *at != '\\')
            at++;
        if (at == end || count == line_ahead_t::most)
            return;
        line.hashes[count++] = st_slot_key_hash_of(word, (std::size_t)(at - word));
    }
    line.count = count;
#else
    (void)file;
#endif
}

// The rows of a table are read and `text`, the line after them, is in
// hand: the next line's lookups move on a step (to the keys and nodes when
// its bins and entries were asked for already, else to its bins), and the
// bins of the table line after it are asked for.
void look_ahead(const st_table_t* table, FILE* file, const char* text) {
    if (table->hash != st_slothash)
        return;
    if (ahead.after.count > 0) {
        ahead.next = ahead.after;
        ahead.next_bins_only = false;
        ahead.next.prefetch(table, 2);
    } else {
        hash_table_line(text, ahead.next);
        ahead.next_bins_only = true;
        ahead.next.prefetch(table, 0);
    }
    peek_table_line(file, ahead.after);
    ahead.after.prefetch(table, 0);
}

// The table is built: the entries of the lines ahead whose bins were asked
// for are asked for.
void look_ahead_built(const st_table_t* table) {
    if (table->hash != st_slothash)
        return;
    if (ahead.next_bins_only)
        ahead.next.prefetch(table, 1);
    ahead.after.prefetch(table, 1);
}

// Asks early for the table memory that finding the line's names will read,
// so that the lookups right afterwards wait for their cache misses together:
// the names' bins, then the entries the lookups most likely end at (of a
// chained table, the head entries of their chains), then those entries'
// keys and nodes; not when the names are those of the line ahead whose
// lookups have gone through those steps. The table does not change. The
// full hashes of the names, where the table is a slot table, go to
// `line`, as many as it holds.
void prefetch_names(const st_table_t* table, char* const* names, int count, line_ahead_t& line) {
    line.count = 0;
    if (count > line_ahead_t::most)
        count = line_ahead_t::most;
    if (table->hash == st_slothash) {
        for (int i = 0; i < count; i++)
            line.hashes[i] = st_slot_key_hash(names[i]);
        line.count = count;
        if (!ahead.next_bins_only && line == ahead.next)
            return;
        for (int step = 0; step <= 2; step++)
            line.prefetch(table, step);
        return;
    }
    int bins[line_ahead_t::most];
    for (int i = 0; i < count; i++) {
        bins[i] = table->hash(names[i], table->num_bins);
        st_prefetch(table, bins[i], 0);
    }
    for (int step = 1; step <= 2; step++)
        for (int i = 0; i < count; i++)
            st_prefetch(table, bins[i], step);
}

// The node of the line's name `at`, made when the network has none: found
// from the name's full hash when `line` holds it.
node_t* find_or_create_node(network_t* network, char* const* names, int at,
                            const line_ahead_t& line) {
    if (at >= line.count)
        return read_find_or_create_node(network, names[at]);
    const st_table_t* table = network->name_table;
    std::uint32_t hash = line.hashes[at];
    const st_slot_t* entry =
        st_slot_find(table, names[at], hash, (int)(hash % (std::uint32_t)table->num_bins));
    if (!entry)
        return read_create_node(network, names[at]);
    node_t* node = (node_t*)entry->record;
    return node->type == NODE_PO ? node->fanin[0] : node;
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
    line_ahead_t line;
    prefetch_names(network->name_table, names.data(), count, line);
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
        look_ahead_built(network->name_table);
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
    look_ahead_built(network->name_table);
    return 1;
}
