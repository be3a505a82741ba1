// Logical lines of netlist files (comments dropped, continued lines joined,
// escaped characters taken literally, white space made single blanks) and the
// tokens of a line.
#include <cstdio>
#include <cstring>

#include "io/io_internal.h"
#include "util/util.h"

namespace {

// The rest of the line that gettoken works through; null at its end.
char* token_cursor = nullptr;

// The growing line buffer of read_line.
struct line_buffer_t {
    char** text;
    int* size;
    int length;

    void store(char c) {
        if (length + 1 >= *size) {
            *size += 1024;
            *text = REALLOC(char, *text, *size);
        }
        (*text)[length++] = c;
    }
    // One blank for a run of white space, none at the start.
    void blank() {
        if (length > 0 && (*text)[length - 1] != ' ')
            store(' ');
    }
    // Ends the line without its trailing blank.
    void finish() {
        if (length > 0 && (*text)[length - 1] == ' ')
            length--;
        if (*size == 0) {
            *size = 1024;
            *text = REALLOC(char, *text, *size);
        }
        (*text)[length] = '\0';
    }
};

// White space other than the newline.
bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// A newline consumed: the next line number, and the prompt on standard input.
void count_newline(FILE* file) {
    read_lineno++;
    if (file == stdin)
        io_do_prompt2(file);
}

} // namespace

int read_line(FILE* file, char** buffer, int* size) {
    line_buffer_t line{buffer, size, 0};
    if (file == stdin && read_lineno == 0)
        io_do_prompt2(file);

    for (;;) {
        int c = getc_unlocked(file);
        switch (c) {
        case EOF:
            /* the text so far is the last line */
            if (line.length == 0)
                return -1;
            line.finish();
            return 0;
        case '#':
            /* a comment runs to the end of the physical line */
            while ((c = getc_unlocked(file)) != EOF && c != '\n')
                ;
            if (c == EOF) {
                if (line.length == 0)
                    return -1;
                line.finish();
                return 0;
            }
            [[fallthrough]];
        case '\n':
            count_newline(file);
            if (line.length > 0) {
                line.finish();
                return 0;
            }
            break;
        case '\0':
            /* a NUL would cut the line short as a C string: the line is
               refused, read to its end */
            while ((c = getc_unlocked(file)) != EOF && c != '\n')
                ;
            /* its number, also for a last line without a newline */
            if (c == '\n')
                count_newline(file);
            else
                read_lineno++;
            line.finish();
            return READ_LINE_NUL;
        case '\\':
            /* a continued line, or the next character taken literally (escaped
               white space still separates tokens) */
            c = getc_unlocked(file);
            if (c == '\n') {
                count_newline(file);
                line.blank();
            } else if (is_blank(c)) {
                line.blank();
            } else if (c != EOF) {
                line.store((char)c);
            }
            break;
        default:
            if (is_blank(c))
                line.blank();
            else
                line.store((char)c);
        }
    }
}

char* gettoken(char* line, char** rest) {
    if (line)
        token_cursor = line;
    char* token = token_cursor;
    if (!token || *token == '\0') {
        token_cursor = nullptr;
        if (rest)
            *rest = nullptr;
        return nullptr;
    }

    /* up to the next blank, which ends the token */
    char* blank = strchr(token, ' ');
    if (blank) {
        *blank = '\0';
        token_cursor = blank + 1;
    } else {
        token_cursor = nullptr;
    }
    if (rest)
        *rest = token_cursor;
    return token;
}

int read_wordlist(char*** words) {
    int capacity = 10, count = 0;
    *words = ALLOC(char*, capacity);
    for (char* word; (word = gettoken(nullptr, nullptr)) != nullptr;) {
        if (count == capacity) {
            capacity *= 2;
            *words = REALLOC(char*, *words, capacity);
        }
        (*words)[count++] = word;
    }
    return count;
}
