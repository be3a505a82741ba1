// The external delay table of the hazard removal (minimum delays between
// environment signals) and the delay file it is read from and written to.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "astg/astg_internal.h"
#include "command/command.h"
#include "delay/delay.h"
#include "quor.h"
#include "st/st.h"
#include "util/util.h"

namespace {

// A delay read from the file: a negative one means no delay at all.
double file_delay(double value) { return value < 0.0 ? DELAY_INFINITY : value; }

// The whitespace-separated fields of a line.
std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    size_t at = 0;
    while (true) {
        // The search resumes where the last field ended. After a field that reaches the end of the
        // line, `at` is npos, the search finds nothing and the loop ends, as it does for an empty
        // or blank line.
        at = line.find_first_not_of(" \t\r\n\v\f", at);
        if (at == std::string::npos)
            return fields;
        size_t end = line.find_first_of(" \t\r\n\v\f", at);
        fields.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end;
    }
}

// The two names and four delays of a line; false when it has fewer fields
// or a delay is no number.
bool parse_line(const std::string& line, std::string* source, std::string* destination,
                double delays[4]) {
    std::vector<std::string> fields = fields_of(line);
    // Fields after the sixth are ignored.
    if (fields.size() < 6)
        return false;
    *source = fields[0];
    *destination = fields[1];
    for (int k = 0; k < 4; k++) {
        const char* text = fields[2 + k].c_str();
        char* end;
        delays[k] = strtod(text, &end);
        // The whole field has to be a number: "2.5" passes, while "2.5ns" stops at the n and fails
        // the line. The outputs may be partly filled by then, so they count only when the result
        // is true.
        if (end == text || *end != '\0')
            return false;
    }
    return true;
}

// One whole line without its line end; false at the end of the file.
bool read_line(FILE* file, std::string* line) {
    line->clear();
    int c;
    while ((c = getc(file)) != EOF) {
        if (c == '\n')
            return true;
        line->push_back((char)c);
    }
    // A last line without a line end still counts. An empty line inside the file returned true
    // above, so false means there is nothing left.
    return !line->empty();
}

} // namespace

// Serves both levels: the outer table maps a source name to an inner table, which maps a
// destination name to its record. Keys compare by their text, not their address.
st_table_t* bwd_delay_table_new() { return st_init_table(strcmp, st_strhash); }

// The tables own their name copies and records, so these are freed during the walk, while the
// tables can still reach them. A null table is accepted.
void bwd_delay_table_free(st_table_t* table) {
    if (!table)
        return;
    st_generator_t* gen = st_init_gen(table);
    char *source, *value;
    while (st_gen(gen, &source, &value)) {
        st_table_t* inner = (st_table_t*)value;
        st_generator_t* inner_gen = st_init_gen(inner);
        char *destination, *record;
        while (st_gen(inner_gen, &destination, &record)) {
            FREE(destination);
            FREE(record);
        }
        st_free_gen(inner_gen);
        st_free_table(inner);
        FREE(source);
    }
    st_free_gen(gen);
    st_free_table(table);
}

// Direction counts: a delay stored for a -> b is not found for b -> a. The record stays the
// table's own.
bwd_min_delay_t* bwd_delay_table_find(st_table_t* table, const char* source,
                                      const char* destination) {
    char* inner;
    char* record;
    if (!table || !st_lookup(table, source, &inner) ||
        !st_lookup((st_table_t*)inner, destination, &record))
        return nullptr;
    return (bwd_min_delay_t*)record;
}

// The pair must not be in the table yet, since a second insert would replace the old record
// without freeing it. The new record's delays are not set, so the caller fills all four.
bwd_min_delay_t* bwd_delay_table_add(st_table_t* table, const char* source,
                                     const char* destination) {
    char* inner;
    if (!st_lookup(table, source, &inner)) {
        inner = (char*)bwd_delay_table_new();
        // The name is copied because the caller's text may change; the file reader reuses its
        // strings for every line.
        st_insert(table, util_strsav(source), inner);
    }
    bwd_min_delay_t* record = ALLOC(bwd_min_delay_t, 1);
    st_insert((st_table_t*)inner, util_strsav(destination), (char*)record);
    return record;
}

// Returns 0 only when the file cannot be opened. Malformed and duplicate lines are reported and
// skipped, so the first entry of a pair wins.
int bwd_read_delay_file(st_table_t* table, const char* file_name) {
    FILE* file = com_open_file(file_name, "r", nullptr, 1);
    if (!file)
        return 0;
    std::string line, source, destination;
    while (read_line(file, &line)) {
        // This also skips the heading that bwd_write_delay_file puts on top.
        if (line[0] == '#')
            continue;
        double delays[4];
        if (!parse_line(line, &source, &destination, delays)) {
            fprintf(quorerr, "Error: incorrect delay file line:\n%s\n", line.c_str());
            continue;
        }
        if (bwd_delay_table_find(table, source.c_str(), destination.c_str())) {
            fprintf(quorerr, "Warning: duplicate delay table entry: %s -> %s\n", source.c_str(),
                    destination.c_str());
            continue;
        }
        bwd_min_delay_t* record = bwd_delay_table_add(table, source.c_str(), destination.c_str());
        // For "a b 1 2 -1 4", delay[2], the -+ entry, becomes DELAY_INFINITY and the others stay
        // as read.
        for (int k = 0; k < 4; k++)
            record->delay[k] = file_delay(delays[k]);
        if (astg_debug_flag > 1)
            fprintf(quorout, "Reading delay %s -> %s ++ %f +- %f -+ %f -- %f\n", source.c_str(),
                    destination.c_str(), record->delay[0], record->delay[1], record->delay[2],
                    record->delay[3]);
    }
    if (file != stdin)
        fclose(file);
    return 1;
}

int bwd_write_delay_file(st_table_t* table, const char* file_name) {
    FILE* file = com_open_file(file_name, "w", nullptr, 1);
    if (!file)
        return 0;
    fprintf(file, "# signal1 signal2 ++del +-del -+del --del\n");
    st_generator_t* gen = st_init_gen(table);
    char *source, *inner;
    while (st_gen(gen, &source, &inner)) {
        st_generator_t* inner_gen = st_init_gen((st_table_t*)inner);
        char *destination, *value;
        while (st_gen(inner_gen, &destination, &value)) {
            const double* d = ((bwd_min_delay_t*)value)->delay;
            // The fields stand in the order parse_line expects. Six decimals are kept, so
            // 0.12345678 is read back as 0.123457.
            fprintf(file, "%s %s %lf %lf %lf %lf\n", source, destination, d[0], d[1], d[2], d[3]);
            if (astg_debug_flag > 1)
                fprintf(quorout, "Writing delay %s -> %s ++ %f +- %f -+ %f -- %f\n", source,
                        destination, d[0], d[1], d[2], d[3]);
        }
        st_free_gen(inner_gen);
    }
    st_free_gen(gen);
    if (file != stdout)
        fclose(file);
    return 1;
}
