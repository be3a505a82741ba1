// Input of the generated scanners: the stream read in blocks, a read
// failure reported as an Error instead of the scanner's fatal exit, and
// zero bytes kept out of the scanner's buffer.
//
// The generated scanners end their buffer with a zero byte; a zero byte in
// the text makes them rescan the current token from its start, which costs
// time quadratic in the length of a token full of zero bytes (a comment
// line, a run of comment lines). The input therefore hands the scanner a
// stand-in byte for each zero byte. The stand-in is a byte that no rule of
// either scanner tells apart from the zero byte (both fall only under
// "any character but a line break"), so every token matches as it would
// on the real text; the real bytes are put back where a token's text is
// used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

class ScannerInput {
  public:
    // The byte the scanner sees in place of a zero byte.
    static constexpr char zero_stand_in = '\x80';

    explicit ScannerInput(const std::string& file_name) : file_name(file_name) {}

    // Fills `buffer` with up to `max_size` bytes of `in`; 0 at the end of
    // the input, also after a read failure, which is reported once as an
    // Error naming the file.
    int read(std::istream& in, char* buffer, int max_size);
    // True once a read has failed; the scan then ends without further
    // messages about the end of the input.
    bool failed() const { return read_failed; }

    // Called for every token matched, in order, with its length: keeps
    // track of where in the input the current token starts.
    void token_matched(std::size_t length);
    // The current token's text (`text`, `length` bytes) with its zero
    // bytes back in place of their stand-ins.
    std::string token_text(const char* text, std::size_t length) const;
    // The current token's first byte, as in the input.
    char token_first(const char* text) const;

  private:
    const std::string& file_name;
    bool read_failed = false;
    std::uint64_t read_offset = 0;           // bytes handed to the scanner so far
    std::uint64_t token_start = 0;           // input offset of the current token
    std::uint64_t next_token = 0;            // input offset after it
    std::vector<std::uint64_t> zero_offsets; // ascending, input offsets
    std::size_t first_live = 0;              // first entry at or after the current token
};

// The scanners' internal fatal error: the message on standard error, the
// temporary files removed, exit status 2.
[[noreturn]] void scanner_fatal_error(const char* message);
