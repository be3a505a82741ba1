// The LoLA writer, instantiated for the six net kinds.
#include "zorvel/lola_writer.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "petrinets/io/output_file.h"
#include "zorvel/error.h"

namespace {

using namespace PetriNets;

// The text being written, passed on to the stream in large blocks.
class LolaText {
  public:
    explicit LolaText(std::ostream& out) : out(out) { text.reserve(block_size + 4096); }
    ~LolaText() { pass_on(); }
    LolaText(const LolaText&) = delete;
    LolaText& operator=(const LolaText&) = delete;

    LolaText& operator<<(const char* part) { return append(part, std::strlen(part)); }
    LolaText& operator<<(const std::string& part) { return append(part.data(), part.size()); }
    LolaText& operator<<(std::uint64_t number) {
        char digits[24];
        char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        return append(digits, static_cast<std::size_t>(end - digits));
    }

  private:
    static constexpr std::size_t block_size = 1 << 20;

    LolaText& append(const char* part, std::size_t length) {
        text.append(part, length);
        if (text.size() >= block_size)
            pass_on();
        return *this;
    }
    void pass_on() {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        text.clear();
    }

    std::ostream& out;
    std::string text;
};

// A node by its number + 1, or by its name.
template <class Node> void write_designation(LolaText& out, const Node* node, bool use_numbers) {
    if (use_numbers)
        out << std::uint64_t(node->number) + 1;
    else
        out << node->get_name();
}

// A node as an entry of a list: " 3" in numbers mode, "\n\tname" in names mode.
template <class Node> void write_entry(LolaText& out, const Node* node, bool use_numbers) {
    out << (use_numbers ? " " : "\n\t");
    write_designation(out, node, use_numbers);
}

// The places of an arc list, each with weight 1.
template <class Array> void write_arcs(LolaText& out, const Array& places, bool use_numbers) {
    bool first = true;
    for (const auto* place : places) {
        if (!first)
            out << ",";
        first = false;
        write_entry(out, place, use_numbers);
        out << " : 1";
    }
}

/* tokens of a place in the initial marking; 0 leaves it out */
std::uint32_t initial_tokens(const PolLowLevelMarking& place) { return place.tokens; }
// A branching-process condition is marked when it has no pre-event.
template <class Event> std::uint32_t initial_tokens(const PolPresetPtr<Event>& condition) {
    return condition.pre_event ? 0 : 1;
}

// True when LoLA reads `name` as one identifier: not empty, and none of
// its characters separates or ends a name in the LoLA net language.
bool is_lola_identifier(const std::string& name) {
    if (name.empty())
        return false;
    for (char c : name)
        if (c == '\0' || std::strchr(",;:(){} \t\r\n", c))
            return false;
    return true;
}

// In names mode, one Warning per kind of node for the first name that LoLA
// cannot read as an identifier; the name is written as it is all the same.
template <class Nodes> void warn_unreadable_names(const Nodes& nodes, const char* kind) {
    for (const auto* node : nodes) {
        const std::string name = node->get_name();
        if (!is_lola_identifier(name)) {
            Warning(std::string(kind) + " name \"" + name +
                    "\" is not a LoLA identifier; LoLA cannot read the file written with it");
            return;
        }
    }
}

} // namespace

template <class NetT>
void write_lola(const NetT& net, std::ostream& stream, unsigned fairness, bool use_numbers,
                bool safe) {
    static const char* const fairness_tags[] = {"", " WEAK FAIR", " STRONG FAIR"};
    LolaText out(stream);

    /* places */
    out << "PLACE" << (safe ? " SAFE" : "") << ":";
    for (const auto* place : net.places) {
        if (place->number != 0)
            out << ",";
        write_entry(out, place, use_numbers);
    }
    out << ";\n\nMARKING";

    /* initial marking */
    bool first = true;
    for (const auto* place : net.places) {
        std::uint32_t tokens = initial_tokens(*place);
        if (tokens == 0)
            continue;
        if (!first)
            out << ",";
        first = false;
        write_entry(out, place, use_numbers);
        out << " : " << std::uint64_t(tokens);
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
    }
}

template <class NetT>
void write_lola(const NetT& net, const std::string& file, unsigned fairness, bool use_numbers,
                bool safe) {
    if (!use_numbers) {
        warn_unreadable_names(net.places, "place");
        warn_unreadable_names(net.transitions, "transition");
    }
    /* a failed write leaves any earlier file as it was */
    PetriNets::write_output_file<std::ofstream>(
        file, std::ios_base::out | std::ios_base::trunc, [&](std::ostream& out) {
            write_lola(net, out, fairness, use_numbers, safe);
            return true;
        });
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
