// Input of the generated scanners: block reads, read failures, zero bytes.
#include "petrinets/io/pn_scanner_input.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "petrinets/io/pn_read_error.h"
#include "zorvel/error.h"
#include "zorvel/tmp_file.h"

// Feeds a scanner blocks of input in which zero bytes are replaced, and puts them back when a
// token's text is asked for. read records the input offset of each zero byte, and token_matched
// moves the token's start along the same offsets. A token that is not passed to token_matched
// would shift all later restorations.
int ScannerInput::read(std::istream& in, char* buffer, int max_size) {
    if (read_failed || in.eof() || in.fail() || max_size <= 0)
        return 0;
    // Cleared so that an older failure is not given as the reason.
    errno = 0;
    in.read(buffer, max_size);
    // Only bad() counts as a failure, since a short last block also sets eof and fail.
    if (in.bad()) {
        read_failed = true;
        Error(cannot_read_file(file_name, read_error_reason()));
        return 0;
    }
    const int count = static_cast<int>(in.gcount());

    /* zero bytes become stand-ins; their places are kept */
    for (int i = 0; i < count; ++i) {
        if (buffer[i] == '\0') {
            buffer[i] = zero_stand_in;
            zero_offsets.push_back(read_offset + static_cast<std::uint64_t>(i));
        }
    }
    read_offset += static_cast<std::uint64_t>(count);
    return count;
}

void ScannerInput::token_matched(std::size_t length) {
    token_start = next_token;
    next_token += length;

    /* places before the token are no longer needed */
    while (first_live < zero_offsets.size() && zero_offsets[first_live] < token_start)
        ++first_live;
    // Erasing only when over half the entries are dead moves fewer entries than it drops, which
    // keeps the cost per token low.
    if (first_live > 4096 && first_live * 2 > zero_offsets.size()) {
        zero_offsets.erase(zero_offsets.begin(),
                           zero_offsets.begin() + static_cast<std::ptrdiff_t>(first_live));
        first_live = 0;
    }
}

std::string ScannerInput::token_text(const char* text, std::size_t length) const {
    std::string result(text, length);
    for (std::size_t k = first_live; k < zero_offsets.size(); ++k) {
        // This may wrap, but the next line tests for that before the value is used. A zero at
        // offset 12 in a token starting at 10 gives index 2.
        std::uint64_t at = zero_offsets[k] - token_start;
        if (zero_offsets[k] < token_start || at >= length)
            break;
        result[static_cast<std::size_t>(at)] = '\0';
    }
    return result;
}

char ScannerInput::token_first(const char* text) const {
    bool zero = first_live < zero_offsets.size() && zero_offsets[first_live] == token_start;
    return zero ? '\0' : text[0];
}

void scanner_fatal_error(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    remove_tmp_files_quietly();
    std::exit(2);
}
