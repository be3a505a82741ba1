// The statements of SLIF files: text up to a ";", with comments dropped,
// white space made single blanks and "(", ")" and "," set apart as words.
#include <cstdio>

#include "io/io_internal.h"

namespace {

// The statement being stored: at most SLIF_STATEMENT_LIMIT characters.
struct statement_t {
    char* text;
    int length = 0;

    bool last_is_blank() const { return length == 0 || text[length - 1] == ' '; }
    // Stores a character; false when the statement would grow too long.
    bool store(char c) {
        if (length >= SLIF_STATEMENT_LIMIT)
            return false;
        text[length++] = c;
        return true;
    }
    bool blank() { return last_is_blank() || store(' '); }
};

bool is_white(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The end of the file: silent before any text, otherwise the statement is
// incomplete.
int end_of_file(const statement_t& statement) {
    if (statement.length == 0)
        return SLIF_END_OF_FILE;
    read_error("incomplete last line");
    return SLIF_INCOMPLETE;
}

int too_long() {
    read_error("incomplete last line");
    return SLIF_INCOMPLETE;
}

} // namespace

int read_statement(FILE* file, char* buffer) {
    statement_t statement{buffer};
    buffer[0] = '\0';
    for (;;) {
        int c = getc(file);
        if (c == EOF)
            return end_of_file(statement);

        /* a comment runs to the end of the line and counts as white space */
        if (c == '#') {
            while ((c = getc(file)) != EOF && c != '\n')
                ;
            if (c == EOF)
                return end_of_file(statement);
        }

        /* white space, a word of its own, the end, or a character */
        bool stored;
        if (is_white(c)) {
            if (c == '\n')
                read_lineno++;
            stored = statement.blank();
        } else if (c == '(' || c == ')' || c == ',') {
            stored = statement.blank() && statement.store((char)c) && statement.store(' ');
        } else if (c == ';') {
            if (buffer[0] == '.') {
                /* a directive ends without its ";" and its trailing blank */
                if (statement.length > 0 && statement.last_is_blank())
                    statement.length--;
            } else if (!statement.store(';')) {
                return too_long();
            }
            buffer[statement.length] = '\0';
            return 0;
        } else {
            stored = statement.store((char)c);
        }
        if (!stored)
            return too_long();
    }
}
