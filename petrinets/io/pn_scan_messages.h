// Messages shared by the scanner-based readers (.ll_net and .g): the
// position suffix, the invalid character and the early end of the input.
#pragma once

#include <string>

// " (file F, line L)", the ending of every message about a place in a file.
std::string file_line(const std::string& file, unsigned line);
// "invalid character 'c', code N (file F, line L)": the character itself
// (whatever byte it is) and its code from 0 to 255.
std::string invalid_char(char c, const std::string& file, unsigned line);
// "unexpected EOF (file F, line L)".
std::string unexpected_eof(const std::string& file, unsigned line);
