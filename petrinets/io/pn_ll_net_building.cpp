// The building half of the .ll_net reader: token values into the pending
// fields, nodes and arcs into the net by their file ids, and read_llnet.
#include <algorithm>

#include "petrinets/io/pn_ll_scaner.h"
#include "petrinets/io/pn_scan_messages.h"
#include "petrinets/io/pn_scan_numbers.h"
#include "zorvel/error.h"

using namespace PetriNets;

namespace {

// Collects token values in pending fields, then builds the nodes and arcs of the net from them.
// Nodes are entered under their file ids, and an arc looks up both its ends by those ids, so a
// node must be inserted before an arc that names it. A successful insert clears the fields it used
// for the next item. Errors are reported as they occur, and read_llnet compares the error count
// before and after to decide whether the net is sorted and handed over.
constexpr int longest_string_token = 10001;

// The first number becomes a string before `direction` is added, so the character is appended and
// not summed: 3, '<', 5 gives "3<5".
std::string arc_text(std::uint32_t first, char direction, std::uint32_t second) {
    return std::to_string(first) + direction + std::to_string(second);
}

} // namespace

std::string weighted_arc(const std::string& file, unsigned line) {
    return "weighted arcs are not supported, they are redundant in safe nets" +
           file_line(file, line);
}

// The TP messages name the transition first, as the arc is written: "TP arc 3<5" runs from
// transition 3 to place 5.
std::string TParc_incorr_tran_id(std::uint32_t t, std::uint32_t p, const std::string& file,
                                 unsigned line) {
    return "TP arc " + arc_text(t, '<', p) + ": incorrect transition ID: " + std::to_string(t) +
           file_line(file, line);
}

std::string TParc_incorr_place_id(std::uint32_t t, std::uint32_t p, const std::string& file,
                                  unsigned line) {
    return "TP arc " + arc_text(t, '<', p) + ": incorrect place ID: " + std::to_string(p) +
           file_line(file, line);
}

// In the PT messages the place comes first: "PT arc 5>3" runs from place 5 to transition 3.
std::string PTarc_incorr_place_id(std::uint32_t p, std::uint32_t t, const std::string& file,
                                  unsigned line) {
    return "PT arc " + arc_text(p, '>', t) + ": incorrect place ID: " + std::to_string(p) +
           file_line(file, line);
}

std::string PTarc_incorr_tran_id(std::uint32_t p, std::uint32_t t, const std::string& file,
                                 unsigned line) {
    return "PT arc " + arc_text(p, '>', t) + ": incorrect transition ID: " + std::to_string(t) +
           file_line(file, line);
}

pn_ll_peplexer::~pn_ll_peplexer() = default;

// The generated scanner calls this to refill its buffer; reading through `input` keeps it the one
// source, which take_name also asks for token text.
int pn_ll_peplexer::LexerInput(char* buffer, int max_size) {
    return input.read(yyin, buffer, max_size);
}

void pn_ll_peplexer::LexerError(const char* message) { scanner_fatal_error(message); }

// The result is 0 even after errors, so a caller has to watch error_count() to learn of a failure.
int pn_ll_peplexer::yylex() {
    const unsigned long errors_before = error_count();
    yylex_main();
    if (error_count() == errors_before)
        sort_nodes();
    return 0;
}

// Moves the net out of the scanner, so it must be the last use of the scanner's net.
std::unique_ptr<LLNet> pn_ll_peplexer::take_net() {
    return std::make_unique<LLNet>(std::move(net));
}

bool pn_ll_peplexer::is_valid_str(int length, const char* text, int line) const {
    // The length includes the quotes of a quoted name, which leaves at most 9999 characters
    // between them.
    if (length > longest_string_token) {
        Error("the string is too long" + file_line(file_name, line));
        return false;
    }
    // A token ending in a line break is a string that was not closed on its line; the length test
    // keeps the index from going below zero.
    if (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) {
        Error("run-away string" + file_line(file_name, line));
        return false;
    }
    return true;
}

/* token values */

bool pn_ll_peplexer::take_name() {
    if (!is_valid_str(yyleng, yytext, yylineno))
        return false;
    // Only a quoted name loses its first and last character: "ab" with its quotes has length 4,
    // and substr(1, 2) leaves ab.
    if (yytext[0] == '"' || yytext[0] == '\'')
        pending_name = input.token_text(yytext, yyleng).substr(1, yyleng - 2);
    else
        pending_name.assign(yytext, yyleng);
    return true;
}

void pn_ll_peplexer::take_marking() {
    // -1 means that no marking was given yet. The first value stays, and a repeated one only
    // causes a warning.
    if (pending_marking == -1)
        pending_marking = saturated_int32(yytext + 1, yyleng - 1);
    else
        Warning("repeated field: " + std::string(yytext, yyleng) + file_line(file_name, yylineno));
}

bool pn_ll_peplexer::check_weight() {
    // The number starts after the token's first character; a weight of 1 says nothing new and is
    // accepted.
    if (saturated_int32(yytext + 1, yyleng - 1) == 1)
        return true;
    Error(weighted_arc(file_name, yylineno));
    return false;
}

void pn_ll_peplexer::take_arc() {
    // Either separator is accepted and the direction is not stored, so the caller must choose the
    // matching insert method. "12<7" splits at offset 2 into lengths 2 and 1, giving 12 and 7.
    const char* separator =
        std::find_if(yytext, yytext + yyleng, [](char c) { return c == '<' || c == '>'; });
    pending_arc[0] = saturated_uint32(yytext, separator - yytext);
    pending_arc[1] = saturated_uint32(separator + 1, yytext + yyleng - separator - 1);
}

/* nodes */

bool pn_ll_peplexer::insert_place(unsigned line) {
    // The count before insertion serves twice: as the zero-based number of the new place and, plus
    // one, as the next consecutive id.
    const std::size_t created = net.places.size();
    // insert_transition uses the same flag, so the first node of each kind has to set it afresh.
    if (created == 0)
        consecutive_ids = true;

    /* the id: as written, or the next one while the ids so far were consecutive */
    std::uint32_t id = pending_id;
    // 0 stands for no written id. After ids 1 and 2, a written 5 differs from 3 and clears the
    // flag, so a later place without an id is an error.
    if (id != 0) {
        if (id != created + 1)
            consecutive_ids = false;
    } else if (consecutive_ids) {
        id = pending_id = static_cast<std::uint32_t>(created + 1);
    } else {
        Error("missing place ID" + file_line(file_name, line));
        return false;
    }
    // Checked before make_place, so a refused id adds no place to the net.
    if (place_ids.find(id, net.places)) {
        Error("duplicate place ID: " + std::to_string(id) + file_line(file_name, line));
        return false;
    }

    LLplace* place = net.make_place();
    place->number = static_cast<std::uint32_t>(created);
    // The default name uses the file id, not the number: a third place with id 5 has number 2 and
    // the name "P5".
    place->name = pending_name.empty() ? "P" + std::to_string(id) : pending_name;
    place->tokens = pending_marking != -1 ? static_cast<std::uint32_t>(pending_marking) : 0;
    place_ids.insert(id, place, net.places);
    net.places.push_back(place);

    // Cleared only on success; otherwise the next place would inherit this one's id, name or
    // marking.
    pending_id = 0;
    pending_name.clear();
    pending_marking = -1;
    return true;
}

// Follows the id rules of insert_place with its own count and id table, so a place and a
// transition may share an id. The pending marking is neither used nor cleared.
bool pn_ll_peplexer::insert_transition(unsigned line) {
    const std::size_t created = net.transitions.size();
    if (created == 0)
        consecutive_ids = true;

    /* the id: as written, or the next one while the ids so far were consecutive */
    std::uint32_t id = pending_id;
    if (id != 0) {
        if (id != created + 1)
            consecutive_ids = false;
    } else if (consecutive_ids) {
        id = pending_id = static_cast<std::uint32_t>(created + 1);
    } else {
        Error("missing transition ID" + file_line(file_name, line));
        return false;
    }
    if (transition_ids.find(id, net.transitions)) {
        Error("duplicate transition ID: " + std::to_string(id) + file_line(file_name, line));
        return false;
    }

    transition* created_transition = net.make_transition();
    created_transition->number = static_cast<std::uint32_t>(created);
    created_transition->name = pending_name.empty() ? "T" + std::to_string(id) : pending_name;
    transition_ids.insert(id, created_transition, net.transitions);
    net.transitions.push_back(created_transition);

    pending_id = 0;
    pending_name.clear();
    return true;
}

/* arcs */

bool pn_ll_peplexer::insert_TP_arc(unsigned line) {
    // take_arc stored the numbers in written order, and a TP arc has its transition first.
    const std::uint32_t t = pending_arc[0], p = pending_arc[1];
    transition* source = transition_ids.find(t, net.transitions);
    if (!source) {
        Error(TParc_incorr_tran_id(t, p, file_name, line));
        return false;
    }
    LLplace* target = place_ids.find(p, net.places);
    if (!target) {
        Error(TParc_incorr_place_id(t, p, file_name, line));
        return false;
    }
    // Only the source's postset is searched, so the opposite arc between the same two nodes is no
    // duplicate. A repeated arc is skipped with a warning and still counts as success.
    if (std::find(source->postset.begin(), source->postset.end(), target) != source->postset.end())
        Warning("duplicate TP arc: " + arc_text(t, '<', p) + file_line(file_name, line));
    else
        make_arc(source, target, net.arc_arena());
    pending_arc[0] = pending_arc[1] = 0;
    return true;
}

bool pn_ll_peplexer::insert_PT_arc(unsigned line) {
    // The roles are swapped against insert_TP_arc: the place is written first and is the source.
    const std::uint32_t p = pending_arc[0], t = pending_arc[1];
    LLplace* source = place_ids.find(p, net.places);
    if (!source) {
        Error(PTarc_incorr_place_id(p, t, file_name, line));
        return false;
    }
    transition* target = transition_ids.find(t, net.transitions);
    if (!target) {
        Error(PTarc_incorr_tran_id(p, t, file_name, line));
        return false;
    }
    if (std::find(source->postset.begin(), source->postset.end(), target) != source->postset.end())
        Warning("duplicate PT arc: " + arc_text(p, '>', t) + file_line(file_name, line));
    else
        make_arc(source, target, net.arc_arena());
    pending_arc[0] = pending_arc[1] = 0;
    return true;
}

std::unique_ptr<LLNet> read_llnet(std::istream& input, const std::string& file_name) {
    // Compared with the later count and not with zero, so errors reported before this read do not
    // make it fail.
    const unsigned long errors_before = error_count();
    pn_ll_peplexer scanner(input, file_name);
    // Calls yylex_main and not yylex, which would sort the nodes itself before the sort below.
    scanner.yylex_main();

    /* the node order, then the net, unless this read reported an Error */
    if (error_count() == errors_before)
        scanner.sort_nodes();
    // Tested again because sort_nodes may have run since the first test; any new error gives null
    // instead of a net.
    if (error_count() != errors_before)
        return nullptr;
    return scanner.take_net();
}
