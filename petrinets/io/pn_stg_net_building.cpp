// The building actions of the .g reader: signals from declarations, nodes
// as their names first appear, arcs (through implicit places between two
// transitions), markings; and readSTG.
#include <algorithm>
#include <cctype>

#include "petrinets/io/pn_scan_messages.h"
#include "petrinets/io/pn_scan_numbers.h"
#include "petrinets/io/pn_stg_io.h"
#include "petrinets/pn_stg.h"
#include "zorvel/error.h"

using namespace PetriNets;

std::string no_place(const std::string& name, const std::string& file, unsigned line) {
    return "there is no place " + name + file_line(file, line);
}

// Goes with a warning in mark_place, which then creates the place; a missing name that starts with
// "<" gets the no_place text and an error instead.
std::string marking_undeclared_place(const std::string& name, const std::string& file,
                                     unsigned line) {
    return "assigning marking to a place " + name + " that was not declared in the net" +
           file_line(file, line);
}

std::string duplicate_arc_declaration(const std::string& source, const std::string& target,
                                      const std::string& file, unsigned line) {
    return "the arc " + source + "->" + target + " is declared more then once" +
           file_line(file, line);
}

std::string place_to_place_arc(const std::string& source, const std::string& target,
                               const std::string& file, unsigned line) {
    return "cannot create a place-to-place arc: " + source + "->" + target + file_line(file, line);
}

std::string marking_assigned_several_times(const std::string& name, const std::string& file,
                                           unsigned line) {
    return "marking assigned several times to place " + name +
           ", all but last assignments are ignored" + file_line(file, line);
}

// `text` must bring its own trailing space or line break, since "is ignored" follows it directly.
std::string ignored_time_info(const std::string& text, const std::string& file, unsigned line) {
    return "timing information\n" + text + "is ignored" + file_line(file, line);
}

// The signal name is everything before the first of "+-~/"; the rest is scanned left to right, a
// later sign replacing an earlier one. "a+/2" gives "a", SIGN_PLUS and 2, while plain "a" gives
// SIGN_TOGGLE and 0. "~" has no branch, so it leaves the sign as it is.
void split_name(const std::string& token, std::string& signal_name, STGtransitionSign& sign,
                std::uint32_t& instance) {
    // Without any of these characters the search yields npos, which min turns into the token's
    // length: the whole token is the name and the loop does not run.
    const std::string::size_type end = std::min(token.find_first_of("+-~/"), token.size());
    signal_name = token.substr(0, end);
    sign = SIGN_TOGGLE;
    instance = 0;
    for (std::string::size_type i = end; i < token.size(); ++i) {
        if (token[i] == '+') {
            sign = SIGN_PLUS;
        } else if (token[i] == '-') {
            sign = SIGN_MINUS;
        } else if (token[i] == '/') {
            std::string::size_type digits = i + 1;
            // The cast keeps bytes above 127 from reaching isdigit as negative values, for which
            // it is undefined.
            while (digits < token.size() && std::isdigit(static_cast<unsigned char>(token[digits])))
                ++digits;
            instance = saturated_uint32(token.data() + i + 1, digits - i - 1);
            // Stops on the last digit because the loop's own increment steps past it. With no
            // digits after "/", i stays where it was, so the scan still advances.
            i = digits - 1;
        }
    }
}

pn_stglexer::~pn_stglexer() = default;

int pn_stglexer::LexerInput(char* buffer, int max_size) {
    return input.read(yyin, buffer, max_size);
}

void pn_stglexer::LexerError(const char* message) { scanner_fatal_error(message); }

// The work is done in the actions run by yylex_main, so no token code is passed on and the result
// is 0 whatever was read.
int pn_stglexer::yylex() {
    yylex_main();
    return 0;
}

// `before_ending` goes between the text and "is ignored", so the caller chooses the separator that
// the text itself lacks.
void pn_stglexer::ignored(const char* what, const std::string& text, const char* before_ending) {
    Warning(what + ("\n" + text) + before_ending + "is ignored" + file_line(file_name, line()));
}

/* signals */

bool pn_stglexer::declare_signal() {
    const std::string name(yytext, yyleng);
    if (signals.find(name)) {
        Error(duplicate_signal_decl(name, file_name, line()));
        return false;
    }
    STGsignal declared;
    declared.name = name;
    declared.type = declaration_type;
    declared.initial_value = STGsignal::UNKNOWN;
    net.new_signal(declared);
    // The index hashes the name through the net's vector, so the signal has to be in the net
    // before its position is entered.
    signals.insert(net.signals.size() - 1);
    return true;
}

/* nodes */

STGplace* pn_stglexer::make_place(std::string_view name) {
    STGplace* created = net.append_place();
    // The name must be set before the insert, which reads it back through the node. Callers have
    // already looked the name up without success, as the index requires.
    created->name = name;
    places.insert(created->number);
    return created;
}

// A token is a transition exactly when its part before the sign or instance is a declared signal;
// null tells the caller to treat it as a place and reports nothing. Nodes are keyed by the full
// token, so "a+" and "a+/1" are two transitions of signal a.
STGtransition* pn_stglexer::find_or_make_transition(std::string_view token) {
    if (STGtransition* known = transitions.find(token))
        return known;
    std::string signal_name;
    STGtransitionSign sign;
    std::uint32_t instance;
    split_name(std::string(token), signal_name, sign, instance);
    STGsignal* signal = signals.find(signal_name);
    if (!signal)
        return nullptr;

    STGtransition* transition = net.append_transition();
    transition->name = token;
    transition->label.signal = signal;
    transition->label.sign = sign;
    transitions.insert(transition->number);
    return transition;
}

STGplace* pn_stglexer::find_or_make_place(std::string_view token) {
    STGplace* known = places.find(token);
    return known ? known : make_place(token);
}

/* graph lines */

bool pn_stglexer::start_graph_line() {
    const std::string_view token(yytext, yyleng);
    // Exactly one of source_transition and source_place is set afterwards; add_target relies on
    // this to tell the kinds of arc apart for every target on the line.
    source_transition = find_or_make_transition(token);
    source_place = source_transition ? nullptr : find_or_make_place(token);
    return true;
}

bool pn_stglexer::add_target() {
    const std::string_view token(yytext, yyleng);
    STGtransition* target_transition = find_or_make_transition(token);
    STGplace* target_place = target_transition ? nullptr : find_or_make_place(token);

    if (source_transition && target_place) {
        record_arc(source_transition, target_place, true);
    } else if (source_place && target_transition) {
        // The transition comes first in a recorded arc whatever the direction; false marks this
        // one as leading from the place.
        record_arc(target_transition, source_place, false);
    } else if (source_place) {
        Error(place_to_place_arc(source_place->name, target_place->name, file_name, line()));
        return false;
    } else {
        /* between two transitions: through their implicit place, made once */
        const std::string name = pl_pair(source_transition->name, target_transition->name);
        // The implicit place's name doubles as the record that this arc was read, so a repeat only
        // warns and adds no second place.
        if (places.find(name)) {
            Warning(duplicate_arc_declaration(source_transition->name, target_transition->name,
                                              file_name, line()));
        } else {
            STGplace* implicit = make_place(name);
            record_arc(source_transition, implicit, true);
            record_arc(target_transition, implicit, false);
        }
    }
    return true;
}

void pn_stglexer::record_arc(const STGtransition* transition, const STGplace* place,
                             bool to_place) {
    // Direction and place number share one word, so place numbers must stay below to_place_bit.
    read_arcs.push_back({transition->number, place->number | (to_place ? to_place_bit : 0)});
}

// Works in two passes: count the arcs of each node to reserve its arrays at their exact size, then
// fill them. The recorded numbers are used as positions in the net's vectors, so this has to run
// before readSTG sorts the nodes.
void pn_stglexer::make_arcs() {
    ArrayArena& arena = net.arc_arena();
    std::vector<std::uint32_t> sizes;

    /* each kind of array sized by its count of arcs; `add` counts one
       arc for the array it belongs to, `reserve` sizes the arrays */
    auto size_arrays = [&](std::size_t node_count, auto add, auto reserve) {
        sizes.assign(node_count, 0);
        for (const ReadArc& arc : read_arcs)
            add(arc);
        for (std::size_t k = 0; k < node_count; ++k)
            reserve(k, sizes[k]);
    };
    auto place_of = [](const ReadArc& arc) { return arc.place & ~to_place_bit; };
    auto into_place = [](const ReadArc& arc) { return (arc.place & to_place_bit) != 0; };
    // Adding the bool counts 1 or 0 per arc. A transition with two arcs into places and one from a
    // place gets a postset of 2 here and a preset of 1 in the next call.
    size_arrays(
        net.transitions.size(),
        [&](const ReadArc& arc) { sizes[arc.transition] += into_place(arc); },
        [&](std::size_t k, std::uint32_t n) { net.transitions[k]->postset.reserve(n, arena); });
    size_arrays(
        net.transitions.size(),
        [&](const ReadArc& arc) { sizes[arc.transition] += !into_place(arc); },
        [&](std::size_t k, std::uint32_t n) { net.transitions[k]->preset.reserve(n, arena); });
    // For places the direction is reversed: an arc into the place belongs to its preset.
    size_arrays(
        net.places.size(), [&](const ReadArc& arc) { sizes[place_of(arc)] += into_place(arc); },
        [&](std::size_t k, std::uint32_t n) { net.places[k]->preset.reserve(n, arena); });
    size_arrays(
        net.places.size(), [&](const ReadArc& arc) { sizes[place_of(arc)] += !into_place(arc); },
        [&](std::size_t k, std::uint32_t n) { net.places[k]->postset.reserve(n, arena); });
    // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<std::uint32_t>().swap(sizes);

    /* the arcs in reading order */
    for (const ReadArc& arc : read_arcs) {
        STGtransition* transition = net.transitions[arc.transition];
        STGplace* place = net.places[place_of(arc)];
        if (into_place(arc))
            make_arc(transition, place, arena);
        else
            make_arc(place, transition, arena);
    }
    std::vector<ReadArc>().swap(read_arcs);
}

/* the initial marking */

bool pn_stglexer::mark_place() {
    /* the entry without white space: a name, then "=" and the count if given */
    std::string entry;
    // Dropping white space makes "p = 3" and "p=3" the same entry.
    for (int i = 0; i < yyleng; ++i)
        if (!std::isspace(static_cast<unsigned char>(yytext[i])))
            entry += yytext[i];
    std::string name = entry;
    std::uint32_t count = 1;
    // Splits at the last "=": "p=3" gives the name "p" and 3 tokens, and an entry without "="
    // keeps the count of 1.
    const std::string::size_type equals = entry.rfind('=');
    if (equals != std::string::npos) {
        name = entry.substr(0, equals);
        count = static_cast<std::uint32_t>(
            saturated_int32(entry.data() + equals + 1, entry.size() - equals - 1));
    }

    STGplace* place = places.find(name);
    if (!place) {
        // Such a name is never created from a marking; any other unknown name becomes a new place
        // after a warning.
        if (name[0] == '<') {
            Error(no_place(name, file_name, line()));
            return false;
        }
        Warning(marking_undeclared_place(name, file_name, line()));
        place = make_place(name);
    }
    if (place->tokens != 0)
        Warning(marking_assigned_several_times(name, file_name, line()));
    // Replaces the earlier count rather than adding to it: "p=2 p=3" leaves 3 tokens.
    place->tokens = count;
    return true;
}

std::unique_ptr<STGNet> readSTG(std::istream& input, const std::string& file_name) {
    auto net = std::make_unique<STGNet>();
    // The count runs on across inputs, so only its change tells whether this read failed; errors
    // reported earlier do not matter.
    const unsigned long errors_before = error_count();
    {
        // The scanner's scope ends before the sorting below, because its name indexes hold
        // positions in the vectors that sorting may rearrange.
        pn_stglexer scanner(input, file_name, *net);
        scanner.yylex_main();
        if (error_count() == errors_before)
            scanner.make_arcs();
    }
    // Checked again outside the scope so that errors reported while making the arcs also discard
    // the net.
    if (error_count() != errors_before)
        return nullptr;
    net->sort_signals();
    net->sort_nodes();
    return net;
}
