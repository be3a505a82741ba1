// The LoLA writer, instantiated for the six net kinds.
#include "zorvel/lola_writer.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "zorvel/error.h"

namespace {

using namespace PetriNets;

// A node by its number + 1, or by its name.
template <class Node>
void write_designation(std::ostream& out, const Node* node, bool use_numbers) {
    if (use_numbers)
        out << std::uint64_t(node->number) + 1;
    else
        out << node->get_name();
}

// A node as an entry of a list: " 3" in numbers mode, "\n\tname" in names mode.
template <class Node> void write_entry(std::ostream& out, const Node* node, bool use_numbers) {
    out << (use_numbers ? " " : "\n\t");
    write_designation(out, node, use_numbers);
}

// The places of an arc list, each with weight 1.
template <class Array> void write_arcs(std::ostream& out, const Array& places, bool use_numbers) {
    bool first = true;
    for (const auto* place : places) {
        if (!first) out << ",";
        first = false;
        write_entry(out, place, use_numbers);
        out << " : 1";
    }
}

/* tokens of a place in the initial marking; 0 leaves it out */
std::uint32_t initial_tokens(const PolLowLevelMarking& place) {
    return place.tokens;
}
// A branching-process condition is marked when it has no pre-event.
template <class Event> std::uint32_t initial_tokens(const PolPresetPtr<Event>& condition) {
    return condition.pre_event ? 0 : 1;
}

// Reports a failed write and removes what was written, unless the name is
// not a plain file of its own (a device, a link).
void write_failed(const std::string& file) {
    Error("failed to write \"" + file + "\"");
    std::error_code status_error;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(file, status_error)))
        std::remove(file.c_str());
}

} // namespace

template <class NetT>
void write_lola(const NetT& net, std::ostream& out, unsigned fairness, bool use_numbers,
                bool safe) {
    static const char* const fairness_tags[] = {"", " WEAK FAIR", " STRONG FAIR"};

    /* places */
    out << "PLACE" << (safe ? " SAFE" : "") << ":";
    for (const auto* place : net.places) {
        if (place->number != 0) out << ",";
        write_entry(out, place, use_numbers);
    }
    out << ";\n\nMARKING";

    /* initial marking */
    bool first = true;
    for (const auto* place : net.places) {
        std::uint32_t tokens = initial_tokens(*place);
        if (tokens == 0) continue;
        if (!first) out << ",";
        first = false;
        write_entry(out, place, use_numbers);
        out << " : " << tokens;
    }
    out << ";\n";

    /* one block per transition */
    for (const auto* transition : net.transitions) {
        out << "\nTRANSITION ";
        write_designation(out, transition, use_numbers);
        out << fairness_tags[fairness] << "\nCONSUME";
        write_arcs(out, transition->preset, use_numbers);
        out << ";\nPRODUCE";
        write_arcs(out, transition->postset, use_numbers);
        out << ";\n";
        out.flush();
    }
}

template <class NetT>
void write_lola(const NetT& net, const std::string& file, unsigned fairness, bool use_numbers,
                bool safe) {
    std::ofstream out(file);
    if (!out) {
        Error(cannot_open_file_outp(file));
        return;
    }
    write_lola(net, static_cast<std::ostream&>(out), fairness, use_numbers, safe);
    out.close();
    if (out.fail()) write_failed(file);
}

/* the six instances */
template void write_lola(const STGNet&, std::ostream&, unsigned, bool, bool);
template void write_lola(const LLNet&, std::ostream&, unsigned, bool, bool);
template void write_lola(const STGBP&, std::ostream&, unsigned, bool, bool);
template void write_lola(const LLBP&, std::ostream&, unsigned, bool, bool);
template void write_lola(const STGMP&, std::ostream&, unsigned, bool, bool);
template void write_lola(const LLMP&, std::ostream&, unsigned, bool, bool);
template void write_lola(const STGNet&, const std::string&, unsigned, bool, bool);
template void write_lola(const LLNet&, const std::string&, unsigned, bool, bool);
template void write_lola(const STGBP&, const std::string&, unsigned, bool, bool);
template void write_lola(const LLBP&, const std::string&, unsigned, bool, bool);
template void write_lola(const STGMP&, const std::string&, unsigned, bool, bool);
template void write_lola(const LLMP&, const std::string&, unsigned, bool, bool);
