// Messages shared by the scanner-based readers.
#include "petrinets/io/pn_scan_messages.h"

// Builds message texts only; the two longer messages end with what file_line returns.
std::string file_line(const std::string& file, unsigned line) {
    return " (file " + file + ", line " + std::to_string(line) + ")";
}

std::string invalid_char(char c, const std::string& file, unsigned line) {
    // Without the cast, byte 0x80 would print as -128 where char is signed, not 128.
    return "invalid character '" + std::string(1, c) + "', code " +
           std::to_string(static_cast<unsigned char>(c)) + file_line(file, line);
}

std::string unexpected_eof(const std::string& file, unsigned line) {
    return "unexpected EOF" + file_line(file, line);
}
