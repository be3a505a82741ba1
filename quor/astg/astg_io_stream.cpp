// The reader stream of the .g text: characters from file lines or from one
// string, comments read as blanks, tokens, and error reports that show the
// current line with carets under what was read.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "astg/astg_internal.h"
#include "util/util.h"

namespace {

constexpr int buffer_size = 180;
constexpr char end_of_input = (char)-1;

// White space other than the newline.
bool is_blank(int c) { return c != '\n' && c != -1 && isspace(c); }

// The next piece of the file into the line buffer; at the end the line
// shows the end of input and the stream stays ended.
bool load_line(io_t* stream) {
    if (stream->from_file && fgets(stream->line_buf, stream->line_size, stream->file)) {
        stream->line_no++;
        stream->line_start = stream->pos = stream->line_buf;
        return true;
    }
    if (stream->from_file) {
        stream->line_buf[0] = end_of_input;
        stream->line_buf[1] = '\0';
        stream->line_start = stream->line_buf;
        stream->pos = stream->line_buf + 1;
    }
    stream->pending = -1;
    return false;
}

// The next raw character without reading it, or -1.
int peek_raw(io_t* stream) {
    if (stream->pending)
        return stream->pending;
    if (*stream->pos == '\0' && !load_line(stream))
        return -1;
    return (unsigned char)*stream->pos;
}

void give_back(io_t* stream, int c) {
    if (stream->pending != -1)
        stream->pending = c;
}

// The token being collected: at most size-1 characters, with one warning
// at the first character cut.
struct token_builder {
    io_t* stream;
    int length = 0;
    bool warned = false;
    void add(int c) {
        if (length < stream->token_size - 1)
            stream->token[length++] = (char)c;
        else if (!warned) {
            printf("Warning: token truncated.\n");
            warned = true;
        }
    }
    int finish() {
        stream->token[length] = '\0';
        return stream->token[0] == end_of_input ? -1 : (unsigned char)stream->token[0];
    }
};

// How a character of the current line is shown in a report.
std::string shown(char c) {
    if (c == '\t')
        return "\\t";
    if (c == '\n')
        return "";
    if (c == end_of_input)
        return "<EOF>";
    if (isprint((unsigned char)c))
        return std::string(1, c);
    char octal[8];
    snprintf(octal, sizeof octal, "\\%3.3o", (unsigned char)c);
    return octal;
}

} // namespace

void io_open(io_t* stream, FILE* file, const char* text) {
    memset(stream, 0, sizeof(*stream));
    if (text) {
        stream->from_file = 0;
        stream->line_start = stream->pos = text;
    } else {
        stream->from_file = 1;
        stream->file = file ? file : stdin;
        stream->line_size = buffer_size;
        stream->line_buf = ALLOC(char, buffer_size);
        stream->line_buf[0] = '\0';
        stream->line_start = stream->pos = stream->line_buf;
    }
    stream->token_size = buffer_size;
    stream->token = ALLOC(char, buffer_size);
    stream->token[0] = '\0';
}

int io_close(io_t* stream) {
    FREE(stream->line_buf);
    FREE(stream->token);
    return stream->error;
}

int io_get2(io_t* stream) {
    if (stream->pending) {
        int c = stream->pending;
        if (c != -1)
            stream->pending = 0;
        return c;
    }
    if (peek_raw(stream) == -1)
        return -1;
    int c = (unsigned char)*stream->pos++;
    if (astg_debug_flag > 2)
        printf("io_get %c (%d)\n", c, c);
    return c;
}

int io_get(io_t* stream) {
    int c = io_get2(stream);
    if (c != '#')
        return c;
    /* the comment runs to the end of the line, whose newline stays */
    for (int next; (next = peek_raw(stream)) != '\n' && next != -1;)
        io_get2(stream);
    return ' ';
}

int io_getc(io_t* stream) {
    int c;
    do
        c = io_get(stream);
    while (is_blank(c));
    if (c == -1)
        io_error(stream, "unexpected end-of-file");
    return c;
}

int io_token(io_t* stream) {
    token_builder token{stream};
    int c;
    do
        c = io_get(stream);
    while (is_blank(c));

    if (c == '\n' || c == -1 || strchr("{}<,>", c) || !isprint(c)) {
        /* a token of one character */
        token.add(c);
    } else if (c == '(') {
        /* to the matching parenthesis */
        token.add(c);
        for (int depth = 1; depth > 0 && (c = io_get(stream)) != -1;) {
            token.add(c);
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        }
    } else if (c == '"') {
        /* to the next double quote */
        token.add(c);
        while ((c = io_get(stream)) != -1) {
            token.add(c);
            if (c == '"')
                break;
        }
    } else {
        /* a word, up to a blank or a stop character given back */
        token.add(c);
        while ((c = io_get(stream)) != -1 && c != '\n' && !is_blank(c) && !strchr(",>)}?", c))
            token.add(c);
        give_back(stream, c);
    }
    return token.finish();
}

int io_line_text(io_t* stream) {
    token_builder token{stream};
    for (int c; (c = io_get(stream)) != '\n' && c != -1;)
        token.add(c);
    return token.finish();
}

int io_error(io_t* stream, const char* message) {
    if (stream->error == 0) {
        io_msg(stream, 0, message);
        stream->error = -1;
        stream->pending = -1;
    }
    return -1;
}

void io_warn(io_t* stream, const char* message) {
    if (stream->error == 0)
        io_msg(stream, 1, message);
}

void io_msg(io_t* stream, int warning, const char* message) {
    printf("\n%s%s\n", warning ? "Warning: " : "Error: ", message);

    /* the current line, and the width of what has been read of it */
    printf("\n%4d: ", stream->line_no);
    long consumed = (long)(stream->pos - stream->line_start) - (stream->pending > 0 ? 1 : 0);
    long width = 6;
    for (long i = 0; stream->line_start[i]; i++) {
        std::string text = shown(stream->line_start[i]);
        fputs(text.c_str(), stdout);
        if (i < consumed)
            width += (long)text.size();
    }
    printf("\n");

    /* carets ending under the last character read */
    long carets = (long)strlen(stream->token);
    for (long i = 0; i < width - carets; i++)
        putchar(' ');
    for (long i = 0; i < carets; i++)
        putchar('^');
    printf("\n");
}
