// Reader choice by file suffix (and XML net type), the checks run on every
// net read, and net file names.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "petrinets/net_variant.h"
#include "petrinets/pn_checks.h"
#include "petrinets/pn_warnings.h"

// Reads, checks and returns the net of `file`, or nothing after the
// messages that explain why.
std::unique_ptr<NetVariant> read_net_from_any_file(const std::string& file);

// Runs the seven checks on a net just read, always all of them and in this
// order: structure, safe initial marking, empty presets (the three that
// decide), then the four warnings. A net that passes the first three moves
// into a new NetVariant; otherwise it is destroyed and nothing is returned.
template <class NetT> std::unique_ptr<NetVariant> checked_net_variant(NetT&& net) {
    std::remove_reference_t<NetT> checked(std::move(net));
    const bool consistent = check_net_structure(checked);
    const bool safe = check_unsafe_init_marking(checked.places);
    const bool presets_filled = check_tr_empty_preset(checked.transitions);
    warn_tr_empty_postset(checked.transitions);
    warn_tr_pre_post_inclusion(checked.transitions);
    warn_isolated_places(checked.places);
    warn_unmarked_source_places(checked.places);
    if (!(consistent && safe && presets_filled))
        return nullptr;
    return std::make_unique<NetVariant>(std::move(checked));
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
