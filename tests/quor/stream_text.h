// The text a writer puts on a stream, captured through a memory stream.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// Text written to a memory stream by `write`.
template <typename Write> std::string stream_text(Write write) {
    char* buffer = nullptr;
    size_t length = 0;
    FILE* fp = open_memstream(&buffer, &length);
    write(fp);
    fclose(fp);
    std::string text(buffer, length);
    free(buffer);
    return text;
}
