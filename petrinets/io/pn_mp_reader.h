// The legacy .mp reader: a merged process with the original net rebuilt
// from its events, and the messages shared with the other legacy formats.
#pragma once

#include <istream>
#include <memory>
#include <string>

#include "petrinets/pn_net.h"

// Reads a merged process in the .mp text format from `in`; `file_name`
// only names the file in messages. Reports the deprecation Warning first
// and returns nothing after the first Error. Every count, index and name
// length is checked against the file before anything depends on it.
// Instantiated for STGMP (original transitions without signal, sign
// toggle) and LLMP.
template <class MP> std::unique_ptr<MP> readMP(std::istream& in, const std::string& file_name);

// The deprecation Warning of a legacy format such as "*.mp".
std::string legacy_format(const std::string& format);
// "syntax error (file F, line L)".
std::string syntax_error(const std::string& file, unsigned line);
