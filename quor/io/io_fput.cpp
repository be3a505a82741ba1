// The line-breaking layer of the netlist writers: pieces of text that would
// run past the break column start a new line with the break string first.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "io/io_internal.h"
#include "util/util.h"

namespace {

// No breaking until a writer sets its parameters.
const char* io_break_string = nullptr;
int io_break_column = 32000;
// Characters written on the current line through this layer.
int colnum = 0;

// The last newline of the text, or null. Short pieces (names, mostly) are
// searched byte by byte: the library's search reads a whole block ending at
// the text's end, which for a short text reaches into the memory in front
// of it, in a large network seldom in the cache.
const char* last_newline_of(const char* text, size_t length) {
    if (length > 32)
        return (const char*)memrchr(text, '\n', length);
    for (const char* at = text + length; at != text;)
        if (*--at == '\n')
            return at;
    return nullptr;
}

// Writes text without a break test, keeping the column: a newline starts it
// again from 0, every other character counts one.
void write_counted(FILE* file, const char* text, size_t length) {
    fwrite(text, 1, length, file);
    const char* last_newline = last_newline_of(text, length);
    if (last_newline)
        colnum = (int)(text + length - last_newline - 1);
    else
        colnum += (int)length;
}

// A piece of the given length under the break rule.
void write_piece(FILE* file, const char* piece, size_t length) {
    if (io_break_string && (long)colnum + (long)length > io_break_column)
        write_counted(file, io_break_string, strlen(io_break_string));
    write_counted(file, piece, length);
}

} // namespace

void io_fput_params(const char* break_string, int break_column) {
    io_break_string = break_string;
    io_break_column = break_column;
    colnum = 0;
}

void io_fput_plain_breaks() {
    if (io_break_string)
        io_break_string = "\n";
}

int io_fputs_break(FILE* file, const char* piece) {
    write_piece(file, piece, strlen(piece));
    return 0;
}

int io_fputc_break(FILE* file, int ch) {
    char text = (char)ch;
    write_counted(file, &text, 1);
    return colnum;
}

void io_fputs_unbroken(FILE* file, const char* text, size_t length) {
    write_counted(file, text, length);
}

bool io_vformat(std::string& text, const char* format, va_list args) {
    va_list measure;
    va_copy(measure, args);
    int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    text.clear();
    if (length < 0)
        return false;
    text.resize((size_t)length + 1);
    vsnprintf(&text[0], (size_t)length + 1, format, args);
    text.resize((size_t)length);
    return true;
}

void io_fprintf_break(FILE* file, const char* format, ...) {
    std::string piece;
    va_list args;
    va_start(args, format);
    bool formatted = io_vformat(piece, format, args);
    va_end(args);
    if (formatted)
        write_piece(file, piece.data(), piece.size());
}

int io_write_name(FILE* file, node_t* node, int short_names) {
    io_write_name_text(file, io_name(node, short_names));
    return 0;
}

void io_write_name_text(FILE* file, const char* name) {
    if (!strpbrk(name, "#\\")) {
        io_fputs_break(file, name);
        return;
    }

    /* a "#" would start a comment and a backslash an escape when the file is
       read again: each is written after a backslash */
    size_t length = strlen(name);
    char* escaped = ALLOC(char, 2 * length + 1);
    size_t written = 0;
    for (const char* c = name; *c; c++) {
        if (*c == '#' || *c == '\\')
            escaped[written++] = '\\';
        escaped[written++] = *c;
    }
    write_piece(file, escaped, written);
    FREE(escaped);
}
