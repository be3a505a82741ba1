// printf-style formatting of messages, cut at 9999 characters.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

// Formats into a 10000-byte buffer; longer output is cut without notice.
std::string vf_message(const char* format, va_list args);
// Formats, writes the text to `stream` and flushes it.
void print_message(FILE* stream, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Writes `text` as a formatted message would be written: cut at 9999
// characters, then flushed. Every byte counts, a zero byte included.
void print_text(FILE* stream, std::string text);
// Formats onto standard error without touching the message level.
void verbose_aux(const char* format, ...) __attribute__((format(printf, 1, 2)));
