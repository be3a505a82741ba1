// The `.names` and `.cover` tables of BLIF: a node's fanins and the rows of
// its cover, given as on-set or as off-set rows.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "io/io_internal.h"
#include "network/network.h"
#include "network/network_ahead.h"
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

// Asks early for the table memory that finding the line's names will read,
// so that the lookups right afterwards wait for their cache misses together:
// the names' bins, then the entries the lookups most likely end at (of a
// chained table, the head entries of their chains), then those entries'
// keys and nodes. The table does not change.
void prefetch_names(st_table_t* table, char* const* names, int count) {
    constexpr int most = 32;
    int bins[most];
    if (count > most)
        count = most;
    if (table->hash == st_slothash) {
        std::uint32_t hashes[most];
        for (int i = 0; i < count; i++) {
            hashes[i] = st_slot_key_hash(names[i]);
            bins[i] = (int)(hashes[i] % (std::uint32_t)table->num_bins);
            st_slot_prefetch(table, hashes[i], bins[i], 0);
        }
        for (int step = 1; step <= 2; step++)
            for (int i = 0; i < count; i++)
                st_slot_prefetch(table, hashes[i], bins[i], step);
        return;
    }
    for (int i = 0; i < count; i++) {
        bins[i] = table->hash(names[i], table->num_bins);
        st_prefetch(table, bins[i], 0);
    }
    for (int step = 1; step <= 2; step++)
        for (int i = 0; i < count; i++)
            st_prefetch(table, bins[i], step);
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
    prefetch_names(network->name_table, names.data(), count);
    count--;
    node_t** fanin = count > 0 ? ALLOC(node_t*, count) : nullptr;
    for (int i = 0; i < count; i++)
        fanin[i] = read_find_or_create_node(network, names[i]);
    node_t* output = read_find_or_create_node(network, names[count]);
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
