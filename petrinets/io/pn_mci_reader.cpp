// The .mci reader: the counts with the size check, the events, the
// condition records, cut-offs, skipped groups and names, the original net
// rebuilt from the events, and the signals of STG prefixes.
#include "petrinets/io/pn_mci_reader.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_set>
#include <vector>

#include "petrinets/io/pn_mp_reader.h"
#include "petrinets/pn_stg_br_proc.h"
#include "petrinets/io/pn_read_error.h"
#include "zorvel/error.h"

using namespace PetriNets;

const char* const tp2pref[4] = {"i.", "O.", "I.", "d."};

namespace {

// The input stream with the two reading steps of the format; each reports
// the syntax Error when the stream fails.
class MCIInput {
  public:
    MCIInput(std::istream& in, const std::string& file_name) : in(in), file_name(file_name) {}

    // Reports the syntax Error, or the read error when the stream could
    // not be read; always false.
    bool fail() const {
        if (in.bad())
            Error(cannot_read_file(file_name, read_error_reason()));
        else
            Error("incorrect syntax of " + file_name);
        return false;
    }

    // One 32-bit little-endian word.
    bool read_word(std::uint32_t& value) {
        unsigned char bytes[4];
        if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes))
            return fail();
        value = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
        return true;
    }

    // The bytes up to the next zero byte, which is consumed; more than
    // `max_length` of them fail. A non-empty name may end at the end of the
    // input. The name grows with what the file holds, never to a length
    // the file merely announces.
    bool read_name(std::uint32_t max_length, std::string& name) {
        name.clear();
        if (!in)
            return fail();
        std::streambuf* buffer = in.rdbuf();
        try {
            for (int c = buffer->sbumpc(); c != 0; c = buffer->sbumpc()) {
                if (c == EOF)
                    return name.empty() ? fail() : true;
                if (name.size() == max_length)
                    return fail();
                name += static_cast<char>(c);
            }
        } catch (const std::ios_base::failure&) {
            /* the file buffer throws when the system refuses to read */
            in.setstate(std::ios_base::badbit);
            return fail();
        }
        return true;
    }

    // The size of the file, by seeking to its end; none when the stream
    // cannot seek or tell.
    std::optional<std::uint64_t> file_size() {
        in.seekg(0, std::ios::end);
        const std::streamoff end = in.tellg();
        in.clear();
        if (end < 0)
            return std::nullopt;
        return static_cast<std::uint64_t>(end);
    }

    // Back to the first byte.
    bool rewind() {
        in.clear();
        in.seekg(0, std::ios::beg);
        return in ? true : fail();
    }

  private:
    std::istream& in;
    const std::string& file_name;
};

// Two counts, nE transition indices, three words per condition at the
// least, the cut-off terminator, the empty group, nP, nT, maxlen and two
// zero bytes.
std::uint64_t minimum_size(std::uint32_t condition_count, std::uint32_t event_count) {
    return 4 * (3 * std::uint64_t(condition_count) + event_count) + 30;
}

// The events, each with the index of its original transition.
template <class BP>
bool read_events(MCIInput& input, std::uint32_t event_count, BP& process,
                 std::vector<std::uint32_t>& transition_index) {
    for (std::uint32_t i = 0; i < event_count; ++i) {
        std::uint32_t transition;
        if (!input.read_word(transition))
            return false;
        process.append_transition();
        transition_index.push_back(transition);
    }
    return true;
}

// The condition records: original place (kept as its index), pre-event,
// post-events up to 0. Event indices lie in 1..nE; all events exist.
template <class BP>
bool read_conditions(MCIInput& input, std::uint32_t condition_count, BP& process,
                     std::vector<std::uint32_t>& place_index) {
    const std::uint32_t event_count = static_cast<std::uint32_t>(process.transitions.size());
    for (std::uint32_t i = 0; i < condition_count; ++i) {
        std::uint32_t place, pre_event;
        if (!input.read_word(place) || !input.read_word(pre_event))
            return false;
        if (pre_event > event_count)
            return input.fail();
        auto* condition = process.append_place();
        place_index.push_back(place);
        if (pre_event != 0)
            make_arc(process.transitions[pre_event - 1], condition, process.arc_arena());
        for (;;) {
            std::uint32_t post_event;
            if (!input.read_word(post_event))
                return false;
            if (post_event == 0)
                break;
            if (post_event > event_count)
                return input.fail();
            make_arc(condition, process.transitions[post_event - 1], process.arc_arena());
        }
    }
    return true;
}

// The cut-off pairs up to an event index 0: the event (1..nE), then its
// correspondent: -1 unknown, 0 the empty configuration, k event k.
template <class BP> bool read_cut_offs(MCIInput& input, BP& process) {
    using Event = typename BP::transition_type;
    const std::uint32_t event_count = static_cast<std::uint32_t>(process.transitions.size());
    for (;;) {
        std::uint32_t cut_off, correspondent;
        if (!input.read_word(cut_off))
            return false;
        if (cut_off == 0)
            return true;
        if (!input.read_word(correspondent))
            return false;
        if (cut_off > event_count)
            return input.fail();
        auto& configuration = process.transitions[cut_off - 1]->cut_off;
        if (correspondent == UINT32_MAX) {
            configuration.set_unknown();
        } else if (correspondent == 0) {
            configuration.assign({});
        } else if (correspondent <= event_count) {
            configuration.assign(std::vector<Event*>{process.transitions[correspondent - 1]});
        } else {
            return input.fail();
        }
    }
}

// Groups of non-zero values, each ended by 0, up to an empty group.
bool skip_groups(MCIInput& input) {
    std::uint32_t value;
    if (!input.read_word(value))
        return false;
    while (value != 0) {
        while (value != 0)
            if (!input.read_word(value))
                return false;
        if (!input.read_word(value))
            return false;
    }
    return true;
}

// The counts and names of the original places and transitions, with the
// empty name between them; a node is made for each name read.
template <class Original> bool read_original_nodes(MCIInput& input, Original& original) {
    std::uint32_t place_count, transition_count, max_length;
    if (!input.read_word(place_count) || !input.read_word(transition_count) ||
        !input.read_word(max_length))
        return false;
    std::string name;
    for (std::uint32_t i = 0; i < place_count; ++i) {
        if (!input.read_name(max_length, name))
            return false;
        original.append_place()->name = name;
    }
    if (!input.read_name(max_length, name))
        return false;
    if (!name.empty())
        return input.fail();
    for (std::uint32_t i = 0; i < transition_count; ++i) {
        if (!input.read_name(max_length, name))
            return false;
        original.append_transition()->name = name;
    }
    return true;
}

// Links conditions and events to their original nodes (the indices must
// lie in 1..nP and 1..nT), gives every original transition the arcs of its
// first event, sorts the original net and marks it from the initial
// conditions.
template <class BP>
bool build_original_net(MCIInput& input, BP& process, const std::vector<std::uint32_t>& place_index,
                        const std::vector<std::uint32_t>& transition_index) {
    auto& original = process.original_net;
    for (std::size_t i = 0; i < process.places.size(); ++i) {
        if (place_index[i] == 0 || place_index[i] > original.places.size())
            return input.fail();
        process.places[i]->original = original.places[place_index[i] - 1];
    }
    for (std::size_t i = 0; i < process.transitions.size(); ++i) {
        if (transition_index[i] == 0 || transition_index[i] > original.transitions.size())
            return input.fail();
        process.transitions[i]->original = original.transitions[transition_index[i] - 1];
    }

    give_original_arcs(process);
    original.sort_nodes();

    /* a token for each initial condition, capped at the largest count */
    for (const auto* condition : process.places)
        if (!condition->pre_event && condition->original->tokens != UINT32_MAX)
            ++condition->original->tokens;
    return true;
}

// The signal type that the name's prefix gives, the prefix cut from the
// name; a name without one of the four prefixes stays and is a dummy's.
STGsignal::T_signal cut_type_prefix(std::string& name) {
    for (int type = 0; type < 4; ++type)
        if (name.size() >= 2 && name.compare(0, 2, tp2pref[type]) == 0) {
            name.erase(0, 2);
            return static_cast<STGsignal::T_signal>(type);
        }
    return STGsignal::DUMMY;
}

// The signal of the net called `name`, by a linear search, or null.
STGsignal* signal_named(const STGNet& net, const std::string& name) {
    for (STGsignal* signal : net.signals)
        if (signal->name == name)
            return signal;
    return nullptr;
}

// Gives every original transition its signal (made on its first use, with
// the type of the name's prefix and an open value) and its sign.
bool label_transitions(STGNet& stg) {
    std::unordered_set<std::string> names;
    for (STGtransition* transition : stg.transitions) {
        const STGsignal::T_signal type = cut_type_prefix(transition->name);
        const std::string& name = transition->name;
        if (!names.insert(name).second) {
            Error("removing prefix from a transition name causes a collision: " + name);
            return false;
        }

        /* the sign: "+" or "-" before any "~" or "/" */
        const std::string::size_type sign_at = name.find_first_of("+-~/");
        if (sign_at == 0) {
            Error("transition has empty signal name: " + name);
            return false;
        }
        if (sign_at != std::string::npos && (name[sign_at] == '+' || name[sign_at] == '-')) {
            if (type == STGsignal::DUMMY)
                Warning(dummy_with_sign(name));
            else
                transition->label.sign = name[sign_at] == '+' ? SIGN_PLUS : SIGN_MINUS;
        }

        /* the signal: the name before the sign */
        const std::string signal_name = name.substr(0, sign_at);
        STGsignal* signal = signal_named(stg, signal_name);
        if (signal && signal->type != type) {
            Error("signal " + name + " is declared with multiple type modifiers");
            return false;
        }
        if (!signal) {
            STGsignal spec;
            spec.name = signal_name;
            spec.type = type;
            spec.initial_value = STGsignal::UNKNOWN;
            signal = stg.new_signal(spec);
        }
        transition->label.signal = signal;
    }
    return true;
}

} // namespace

std::string dummy_with_sign(const std::string& name) {
    return "dummy transition " + name + " cannot have sign";
}

template <class BP>
std::unique_ptr<BP> readMCI_base(std::istream& in, const std::string& file_name) {
    Warning(legacy_format("*.mci"));
    MCIInput input(in, file_name);

    /* the counts against the file's size, where the stream can tell it */
    std::uint32_t condition_count, event_count;
    if (!input.read_word(condition_count) || !input.read_word(event_count))
        return nullptr;
    const std::optional<std::uint64_t> size = input.file_size();
    if (size && *size < minimum_size(condition_count, event_count)) {
        Error("\"" + file_name + "\" is not in the *.mci format (or not little-endian)");
        return nullptr;
    }
    if (!input.rewind() || !input.read_word(condition_count) || !input.read_word(event_count))
        return nullptr;

    /* room for the counts only once the file is known to hold them */
    auto process = std::make_unique<BP>();
    std::vector<std::uint32_t> place_index, transition_index;
    if (size) {
        process->places.reserve(condition_count);
        process->transitions.reserve(event_count);
        place_index.reserve(condition_count);
        transition_index.reserve(event_count);
    }

    /* the prefix, then the original net */
    if (!read_events(input, event_count, *process, transition_index) ||
        !read_conditions(input, condition_count, *process, place_index))
        return nullptr;
    process->sort_place_prepostsets();
    process->sort_transition_prepostsets();
    if (!read_cut_offs(input, *process) || !skip_groups(input) ||
        !read_original_nodes(input, process->original_net) ||
        !build_original_net(input, *process, place_index, transition_index))
        return nullptr;
    return process;
}

std::unique_ptr<STGBP> readMCI(std::istream& in, const std::string& file_name) {
    std::unique_ptr<STGBP> prefix = readMCI_base<STGBP>(in, file_name);
    if (!prefix)
        return nullptr;
    STGNet& stg = prefix->original_net;
    if (!label_transitions(stg))
        return nullptr;
    stg.sort_signals();
    stg.sort_nodes();
    if (!set_signal_init_values_and_event_signs(*prefix))
        return nullptr;
    return prefix;
}

/* the two branching-process kinds */
template std::unique_ptr<STGBP> readMCI_base<STGBP>(std::istream&, const std::string&);
template std::unique_ptr<LLBP> readMCI_base<LLBP>(std::istream&, const std::string&);
