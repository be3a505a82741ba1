// Reader choice by file suffix (and XML net type) and net file names.
#pragma once

#include <memory>
#include <string>

#include "petrinets/net_variant.h"

// Reads, checks and returns the net of `file`, or nothing after the
// messages that explain why.
std::unique_ptr<NetVariant> read_net_from_any_file(const std::string& file);

// Everything after the last "." of `name`, or "" when there is none.
std::string get_file_extension(const std::string& name);
// True when `suffix` equals the last characters of `text`.
bool ends_with(const std::string& text, const std::string& suffix);
// `name` with its known net-file suffix (or nothing) replaced by "." + extension.
std::string replace_net_file_extension(const std::string& name, const std::string& extension);
