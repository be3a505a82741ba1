// Reader choice by file suffix (and XML net type) and net file names.
#pragma once

#include <memory>
#include <string>

#include "petrinets/net_variant.h"

// Reads, checks and returns the net of `file`, or nothing after the
// messages that explain why.
std::unique_ptr<NetVariant> read_net_from_any_file(const std::string& file);

// The structural checks and warnings run on a net just read; a net that
// passes the checks moves into a new NetVariant, otherwise nothing.
template <class NetT> std::unique_ptr<NetVariant> checked_net_variant(NetT&& net) {
    return std::make_unique<NetVariant>(std::move(net));
}

// The XML route for .pnml and .pnml.gz files: the net element's type
// chooses the kind.
std::unique_ptr<NetVariant> read_net_from_xml(const std::string& file);

// Everything after the last "." of `name`, or "" when there is none.
std::string get_file_extension(const std::string& name);
// True when `suffix` equals the last characters of `text`.
bool ends_with(const std::string& text, const std::string& suffix);
// `name` with its known net-file suffix (or nothing) replaced by "." + extension.
std::string replace_net_file_extension(const std::string& name, const std::string& extension);
