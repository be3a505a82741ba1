// The legacy .mp reader: a merged process with the original net rebuilt
// from its events, and the messages and steps shared with the other legacy formats.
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

// The step of the legacy readers that rebuilds the original net's arcs
// once conditions and events know their original nodes: every original
// transition gets the arcs of its first event (an event whose transition
// has no arc yet), from the originals of the event's preset and to the
// originals of its postset.
template <class ProcessT> void give_original_arcs(ProcessT& process) {
    PetriNets::ArrayArena& arena = process.original_net.arc_arena();
    for (const auto* event : process.transitions) {
        auto* transition = event->original;
        if (!transition->preset.empty() || !transition->postset.empty())
            continue;
        for (const auto* condition : event->preset)
            make_arc(condition->original, transition, arena);
        for (const auto* condition : event->postset)
            make_arc(transition, condition->original, arena);
    }
}

// The deprecation Warning of a legacy format such as "*.mp".
std::string legacy_format(const std::string& format);
// "syntax error (file F, line L)".
std::string syntax_error(const std::string& file, unsigned line);
