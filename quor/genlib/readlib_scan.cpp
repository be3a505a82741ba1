// The scanner of gate-library text: the longest token at each position, the
// earlier rule on ties; a number is a REAL only with its one trailing blank,
// tab or newline; keywords in exact upper case; quoted names across lines;
// comments from "#" to the end of the line.
#include <cctype>
#include <cstring>

#include "genlib/genlib_internal.h"
#include "io/io.h"

const char* genlib_inp_ptr = nullptr;
const char* genlib_inp_lim = nullptr;

namespace {

// The most a string input delivers in one request.
const std::size_t request_size = 8192;

bool is_name_char(int c) { return c == '-' || c == '_' || (c >= 0 && isalnum(c)); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\n'; }

struct keyword {
    const char* text;
    genlib_token_kind kind;
};
const keyword keywords[] = {
    {"GATE", GENLIB_GATE},
    {"PIN", GENLIB_PIN},
    {"LATCH", GENLIB_LATCH},
    {"CONTROL", GENLIB_CONTROL},
    {"CONSTRAINT", GENLIB_CONSTRAINT},
    {"SEQ", GENLIB_SEQ},
    {"CONST0", GENLIB_CONST0},
    {"CONST1", GENLIB_CONST1},
};

genlib_token_kind single_char_kind(int c) {
    switch (c) {
    case '(':
        return GENLIB_LPAREN;
    case ')':
        return GENLIB_RPAREN;
    case ';':
        return GENLIB_SEMI;
    case '=':
        return GENLIB_EQ;
    case '!':
        return GENLIB_NOT;
    case '\'':
        return GENLIB_POST_NOT;
    case '+':
        return GENLIB_OR;
    case '*':
        return GENLIB_AND;
    default:
        return GENLIB_END;
    }
}

} // namespace

void genlib_scanner::deliver() {
    if (stream) {
        /* a stream: one character per request */
        int c = getc(stream);
        if (c == EOF) {
            at_end = true;
            return;
        }
        buffer += (char)c;
        if (c == '\n')
            read_lineno++;
        return;
    }

    /* a string: up to and including its next newline */
    if (!genlib_inp_ptr || genlib_inp_ptr >= genlib_inp_lim) {
        at_end = true;
        return;
    }
    std::size_t length = 0;
    std::size_t available = (std::size_t)(genlib_inp_lim - genlib_inp_ptr);
    while (length < available && length < request_size) {
        if (genlib_inp_ptr[length++] == '\n') {
            read_lineno++;
            break;
        }
    }
    buffer.append(genlib_inp_ptr, length);
    genlib_inp_ptr += length;
}

int genlib_scanner::peek(std::size_t i) {
    while (buffer.size() - pos <= i && !at_end)
        deliver();
    if (buffer.size() - pos <= i)
        return -1;
    return (unsigned char)buffer[pos + i];
}

void genlib_scanner::consume(std::size_t length) {
    pos += length;
    if (pos > request_size && pos * 2 > buffer.size()) {
        buffer.erase(0, pos);
        pos = 0;
    }
}

// A double quote, one or more other characters, a double quote: the whole
// length, or 0.
std::size_t genlib_scanner::match_quoted() {
    if (peek(0) != '"')
        return 0;
    std::size_t i = 1;
    for (int c; (c = peek(i)) != '"'; i++)
        if (c == -1)
            return 0;
    return i >= 2 ? i + 1 : 0;
}

// Sign, mantissa, exponent and one blank, tab or newline: the whole length,
// or 0.
std::size_t genlib_scanner::match_real() {
    std::size_t i = 0;
    if (peek(i) == '+' || peek(i) == '-')
        i++;

    /* digits with an optional point and digits, or a point and digits */
    std::size_t digits = 0;
    while (is_digit(peek(i))) {
        i++;
        digits++;
    }
    if (peek(i) == '.') {
        i++;
        while (is_digit(peek(i))) {
            i++;
            digits++;
        }
    }
    if (digits == 0)
        return 0;

    /* an exponent only when it has digits */
    if (peek(i) == 'e' || peek(i) == 'E') {
        std::size_t j = i + 1;
        if (peek(j) == '+' || peek(j) == '-')
            j++;
        if (is_digit(peek(j))) {
            while (is_digit(peek(j)))
                j++;
            i = j;
        }
    }

    /* exactly one whitespace character, part of the token */
    return is_blank(peek(i)) ? i + 1 : 0;
}

std::size_t genlib_scanner::match_name() {
    std::size_t i = 0;
    while (is_name_char(peek(i)))
        i++;
    return i;
}

genlib_token genlib_scanner::next() {
    for (;;) {
        int c = peek(0);
        genlib_token token;
        if (c == -1)
            return token;

        /* skipped: whitespace and comments */
        if (is_blank(c)) {
            consume(1);
            continue;
        }
        if (c == '#') {
            std::size_t i = 1;
            for (int d; (d = peek(i)) != '\n' && d != -1;)
                i++;
            consume(i);
            continue;
        }

        /* a quoted name */
        if (std::size_t length = match_quoted()) {
            token.kind = GENLIB_NAME;
            token.text = buffer.substr(pos + 1, length - 2);
            consume(length);
            return token;
        }

        /* the longest of the punctuation, REAL and NAME; earlier rules on ties */
        genlib_token_kind single = single_char_kind(c);
        std::size_t real_length =
            (c == '+' || c == '-' || c == '.' || is_digit(c)) ? match_real() : 0;
        std::size_t name_length = match_name();
        if (single != GENLIB_END && real_length <= 1) {
            token.kind = single;
            consume(1);
            return token;
        }
        if (real_length > 0 && real_length >= name_length) {
            token.kind = GENLIB_REAL;
            token.text = buffer.substr(pos, real_length);
            consume(real_length);
            return token;
        }
        if (name_length > 0) {
            token.kind = GENLIB_NAME;
            token.text = buffer.substr(pos, name_length);
            for (const keyword& word : keywords)
                if (token.text == word.text)
                    token.kind = word.kind;
            consume(name_length);
            return token;
        }

        /* nothing starts here */
        genlib_error("bad character");
    }
}
