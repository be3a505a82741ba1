// The .mp reader: header counts, condition lines, event lines and names,
// then the original net's places, transitions, marking and arcs.
#include "petrinets/io/pn_mp_reader.h"

#include <cstdint>
#include <streambuf>
#include <vector>

#include "petrinets/io/pn_read_error.h"
#include "zorvel/error.h"

namespace {

using namespace PetriNets;

// The reading steps over the stream's buffer, with the line counter that
// every message names. Each step reports its own failure once.
class MPScanner {
  public:
    MPScanner(std::istream& in, const std::string& file_name)
        : in(in), buffer(in.rdbuf()), file_name(file_name) {}

    // Reports the syntax error at the current line; always false.
    bool fail() const {
        Error(syntax_error(file_name, line));
        return false;
    }

    // Spaces and tabs; fails only on a failed stream.
    bool skip_blanks() {
        if (!in || !buffer)
            return fail();
        for (int c = peek(); c == ' ' || c == '\t'; c = peek())
            buffer->sbumpc();
        return true;
    }

    // An unsigned decimal number of at most 4294967295 after blanks.
    bool read_number(std::uint32_t& value) {
        if (!skip_blanks())
            return false;
        if (!is_digit(peek()))
            return fail();
        std::uint64_t number = 0;
        for (int c = peek(); is_digit(c); c = peek()) {
            number = number * 10 + unsigned(c - '0');
            if (number > UINT32_MAX)
                return fail();
            buffer->sbumpc();
        }
        value = static_cast<std::uint32_t>(number);
        return true;
    }

    // Blanks, then LF, CR LF or CR.
    bool read_line_end() {
        if (!skip_blanks())
            return false;
        int c = get();
        if (c == '\r') {
            if (peek() == '\n')
                buffer->sbumpc();
        } else if (c != '\n') {
            return fail();
        }
        ++line;
        return true;
    }

    // The characters up to the next LF (taken, not stored), at most
    // `max_length` of them; a last line may end at the end of the input.
    // The name ends at a zero character. It grows with what the file holds,
    // never to a length the file merely announces.
    bool read_name_line(std::uint32_t max_length, std::string& name) {
        name.clear();
        int c = get();
        if (c == EOF)
            return fail();
        for (; c != EOF && c != '\n'; c = get()) {
            if (name.size() == max_length)
                return fail();
            name += static_cast<char>(c);
        }
        std::string::size_type zero = name.find('\0');
        if (zero != std::string::npos)
            name.erase(zero);
        ++line;
        return true;
    }

  private:
    static bool is_digit(int c) { return c >= '0' && c <= '9'; }
    int peek() { return buffer->sgetc(); }
    int get() { return buffer->sbumpc(); }

    std::istream& in;
    std::streambuf* buffer;
    const std::string& file_name;
    unsigned line = 1;
};

bool read_numbers(MPScanner& scanner, std::initializer_list<std::uint32_t*> values) {
    for (std::uint32_t* value : values)
        if (!scanner.read_number(*value))
            return false;
    return true;
}

// The header counts of a .mp file.
struct MPCounts {
    std::uint32_t conditions = 0, events = 0, places = 0, transitions = 0;
};

// Condition lines; each condition keeps the index of its original place.
template <class MP>
bool read_conditions(MPScanner& scanner, const MPCounts& counts, MP& process,
                     std::vector<std::uint32_t>& place_index) {
    for (std::uint32_t i = 0; i < counts.conditions; ++i) {
        std::uint32_t place, depth, tokens;
        if (!read_numbers(scanner, {&place, &depth, &tokens}) || !scanner.read_line_end())
            return false;
        if (place == 0 || place > counts.places || depth == 0 || (tokens != 0 && depth != 1))
            return scanner.fail();
        auto* condition = process.append_place();
        condition->occurrence_depth = depth;
        condition->tokens = tokens;
        place_index.push_back(place - 1);
    }
    return true;
}

// Event lines with their condition lists; each event keeps the index of
// its original transition. All conditions exist by now, so a checked index
// is a valid position.
template <class MP>
bool read_events(MPScanner& scanner, const MPCounts& counts, MP& process,
                 std::vector<std::uint32_t>& transition_index) {
    for (std::uint32_t i = 0; i < counts.events; ++i) {
        std::uint32_t transition, cut_off, preset_size, postset_size;
        if (!read_numbers(scanner, {&transition, &cut_off, &preset_size, &postset_size}))
            return false;
        if (transition == 0 || transition > counts.transitions || cut_off > 1 || preset_size == 0)
            return scanner.fail();
        auto* event = process.append_transition();
        event->cut_off = cut_off == 1;
        transition_index.push_back(transition - 1);

        /* preset, then postset */
        for (std::uint32_t k = 0; k < preset_size; ++k) {
            std::uint32_t c;
            if (!scanner.read_number(c))
                return false;
            if (c >= counts.conditions)
                return scanner.fail();
            make_arc(process.places[c], event, process.arc_arena());
        }
        for (std::uint32_t k = 0; k < postset_size; ++k) {
            std::uint32_t d;
            if (!scanner.read_number(d))
                return false;
            if (d >= counts.conditions)
                return scanner.fail();
            make_arc(event, process.places[d], process.arc_arena());
        }
        if (!scanner.read_line_end())
            return false;
    }
    return true;
}

// The name lines of the original places and transitions.
template <class Original>
bool read_names(MPScanner& scanner, const MPCounts& counts, Original& original) {
    std::uint32_t max_length;
    if (!scanner.read_number(max_length) || !scanner.read_line_end())
        return false;
    std::string name;
    for (std::uint32_t i = 0; i < counts.places; ++i) {
        if (!scanner.read_name_line(max_length, name))
            return false;
        original.append_place()->name = name;
    }
    for (std::uint32_t i = 0; i < counts.transitions; ++i) {
        if (!scanner.read_name_line(max_length, name))
            return false;
        original.append_transition()->name = name;
    }
    return true;
}

// Links conditions and events to their original nodes, marks the original
// places and gives every original transition the arcs of its first event.
template <class MP>
void build_original_net(MP& process, const std::vector<std::uint32_t>& place_index,
                        const std::vector<std::uint32_t>& transition_index) {
    auto& original = process.original_net;
    for (std::size_t i = 0; i < process.places.size(); ++i)
        process.places[i]->original = original.places[place_index[i]];
    for (std::size_t i = 0; i < process.transitions.size(); ++i)
        process.transitions[i]->original = original.transitions[transition_index[i]];

    /* marking: tokens add up, capped at the largest 32-bit count */
    for (const auto* condition : process.places) {
        auto* place = condition->original;
        place->tokens = condition->tokens > UINT32_MAX - place->tokens
                            ? UINT32_MAX
                            : place->tokens + condition->tokens;
    }

    give_original_arcs(process);
    original.sort_place_prepostsets();
    original.sort_transition_prepostsets();
}

} // namespace

std::string legacy_format(const std::string& format) {
    return "the legacy " + format +
           " format is deprecated, as it does not store sufficient information for some "
           "applications and may result in errorneous output; you are STRONGLY ADVISED to "
           "switch to the new PNML-based format";
}

std::string syntax_error(const std::string& file, unsigned line) {
    return "syntax error (file " + file + ", line " + std::to_string(line) + ")";
}

namespace {

template <class MP> std::unique_ptr<MP> read_merged_process(MPScanner& scanner) {
    /* header */
    MPCounts counts;
    if (!read_numbers(scanner,
                      {&counts.conditions, &counts.events, &counts.places, &counts.transitions}) ||
        !scanner.read_line_end())
        return nullptr;

    /* nodes are made per line read, never reserved from the counts */
    auto process = std::make_unique<MP>();
    std::vector<std::uint32_t> place_index, transition_index;
    if (!read_conditions(scanner, counts, *process, place_index) ||
        !read_events(scanner, counts, *process, transition_index) ||
        !read_names(scanner, counts, process->original_net))
        return nullptr;

    build_original_net(*process, place_index, transition_index);
    return process;
}

} // namespace

template <class MP> std::unique_ptr<MP> readMP(std::istream& in, const std::string& file_name) {
    Warning(legacy_format("*.mp"));
    MPScanner scanner(in, file_name);
    try {
        return read_merged_process<MP>(scanner);
    } catch (const std::ios_base::failure&) {
        /* the file buffer throws when the system refuses to read */
        Error(cannot_read_file(file_name, read_error_reason()));
        return nullptr;
    }
}

/* the two merged-process kinds */
template std::unique_ptr<STGMP> readMP<STGMP>(std::istream&, const std::string&);
template std::unique_ptr<LLMP> readMP<LLMP>(std::istream&, const std::string&);
