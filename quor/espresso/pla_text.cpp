// Reading PLA text: characters with the continuation prompt and the line
// count, words of any length, and skipping the rest of a line.
#include <cctype>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "command/command.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

// Character-level reading of PLA text, with the counters and switches the parser shares. pla_getc
// is the central step: it prompts on standard input, counts lines and remembers whether a line
// just ended, and get_word and skip_line read through it to keep that state right. Words grow in a
// caller-held buffer that is cleared before use and released with word_free.
int lineno = 1;
// Starts at 1 so that the very first read prompts as well.
int last_was_newline = 1;
int line_length_error = 0;
int kiss = 0;
int echo_comments = 0;
int echo_unknown_commands = 0;

void word_clear(pla_word_t* word) {
    if (word->text == nullptr) {
        word->size = 64;
        word->text = ALLOC(char, word->size);
    }
    word->length = 0;
    word->text[0] = '\0';
}

void word_add(pla_word_t* word, int c) {
    // Room is needed for the character and the terminator: with size 64, length 62 still fits, and
    // length 63 doubles the buffer to 128.
    if (word->length + 2 > word->size) {
        word->size = word->size < 64 ? 64 : 2 * word->size;
        word->text = REALLOC(char, word->text, word->size);
    }
    word->text[word->length++] = (char)c;
    word->text[word->length] = '\0';
}

void word_free(pla_word_t* word) {
    FREE(word->text);
    word->length = word->size = 0;
}

int pla_getc(FILE* fp) {
    const char* prompt = fp == stdin ? com_get_flag("prompt2") : nullptr;
    if (prompt && last_was_newline) {
        fputs(prompt, stdout);
        fflush(stdout);
    }
    // Taken before the read so that the closing newline is printed only when the end is first met.
    int ended_before = feof(fp);
    int c = getc(fp);
    if (c == EOF && prompt && !ended_before)
        putchar('\n');
    last_was_newline = c == '\n';
    if (c == '\n')
        lineno++;
    return c;
}

// Consumes the white space that ends the word; if that was a newline, a following skip_line drops
// the next line. At the end of input the word is empty. The text belongs to the buffer and is
// overwritten by its next use.
char* get_word(FILE* fp, pla_word_t* word) {
    word_clear(word);
    int c;
    while ((c = pla_getc(fp)) != EOF && isspace(c))
        ;
    while (c != EOF && !isspace(c)) {
        word_add(word, c);
        c = pla_getc(fp);
    }
    return word->text;
}

void skip_line(FILE* fp, FILE* out, int echo) {
    int c;
    while ((c = pla_getc(fp)) != EOF && c != '\n')
        if (echo)
            putc(c, out);
    if (echo)
        putc('\n', out);
}

std::string pla_stream_name(FILE* fp) {
    if (fp == stdin)
        return "standard input";
    /* the path the descriptor was opened on, as the system keeps it */
    std::string link = "/proc/self/fd/" + std::to_string(fileno(fp));
    char path[4096];
    // readlink adds no terminator, hence the explicit length in the result below.
    ssize_t length = fileno(fp) < 0 ? -1 : readlink(link.c_str(), path, sizeof path - 1);
    if (length <= 0)
        return "an unnamed stream";
    return std::string(path, (std::size_t)length);
}
