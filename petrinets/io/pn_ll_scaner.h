// The .ll_net reader: a generated scanner whose actions build the low-level
// net while the text is read (no separate parser).
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "petrinets/io/pn_ll_node_ids.h"
#include "petrinets/io/pn_scanner_input.h"
#include "petrinets/pn_net.h"

// The generated scanner base pn_llnet_FlexLexer (the scanner source defines
// the guard itself, as flex has declared the base there already).
#ifndef PN_LLNET_FLEXLEXER_DECLARED
#define PN_LLNET_FLEXLEXER_DECLARED
#undef yyFlexLexer
#define yyFlexLexer pn_llnet_FlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

// Reads a low-level net in the .ll_net format from `input`; `file_name`
// serves the messages. Returns the net, sorted and numbered, or nothing
// once an Error has been reported.
std::unique_ptr<PetriNets::LLNet> read_llnet(std::istream& input, const std::string& file_name);

// "weighted arcs are not supported, they are redundant in safe nets (file F, line L)".
std::string weighted_arc(const std::string& file, unsigned line);
// "TP arc t<p: incorrect transition ID: t (file F, line L)".
std::string TParc_incorr_tran_id(std::uint32_t t, std::uint32_t p, const std::string& file,
                                 unsigned line);
// "TP arc t<p: incorrect place ID: p (file F, line L)".
std::string TParc_incorr_place_id(std::uint32_t t, std::uint32_t p, const std::string& file,
                                  unsigned line);
// "PT arc p>t: incorrect place ID: p (file F, line L)".
std::string PTarc_incorr_place_id(std::uint32_t p, std::uint32_t t, const std::string& file,
                                  unsigned line);
// "PT arc p>t: incorrect transition ID: t (file F, line L)".
std::string PTarc_incorr_tran_id(std::uint32_t p, std::uint32_t t, const std::string& file,
                                 unsigned line);

// The scanner of one .ll_net file with the net it builds. Each node or arc
// line fills the pending fields; its line end calls one of the insertion
// operations. The first Error ends the scan.
class pn_ll_peplexer : public pn_llnet_FlexLexer {
  public:
    pn_ll_peplexer(std::istream& input, const std::string& file_name);
    ~pn_ll_peplexer() override;

    // Scans from the current state until the normal end, the end of the
    // input or the first Error.
    int yylex_main();
    // yylex_main, then the node order when no Error has been reported; 0.
    int yylex() override;

    // A name or quoted-string token (the whole token text) is at most 10001
    // characters long and closed before its line ended; otherwise an Error.
    bool is_valid_str(int length, const char* text, int line) const;

    /* net building at the end of each node and arc line; false after an Error */
    bool insert_place(unsigned line);
    bool insert_transition(unsigned line);
    bool insert_TP_arc(unsigned line);
    bool insert_PT_arc(unsigned line);

    // Sorts the nodes by name, numbers them and sorts every preset and postset.
    void sort_nodes() { net.sort_nodes(); }
    // Hands the net out; the reader keeps an empty one.
    std::unique_ptr<PetriNets::LLNet> take_net();

    /* the pending fields of the line being read */
    std::uint32_t pending_id = 0;          // 0: none
    std::string pending_name;              // empty: none
    std::int32_t pending_marking = -1;     // -1: none
    std::uint32_t pending_arc[2] = {0, 0}; // as written: (transition, place) or (place, transition)

  protected:
    // The input in blocks, without zero bytes; a read failure is an Error.
    int LexerInput(char* buffer, int max_size) override;
    // The scanner's internal fatal errors.
    void LexerError(const char* message) override;

  private:
    // Node ids of one section: created with the id equal to position + 1
    // while this holds, so that lines without ids can be numbered.
    bool consecutive_ids = true;
    std::string file_name;
    ScannerInput input{file_name};
    PetriNets::LLNet net;
    // Nodes of one kind by their id in the file (never 0).
    LLNodeIds<PetriNets::LLplace> place_ids;
    LLNodeIds<PetriNets::transition> transition_ids;

    // Takes the name token just matched into the pending name.
    bool take_name();
    // The "M" field: the first gives the marking, a repeated one a Warning.
    void take_marking();
    // The "w" field of an arc line: only 1 is accepted.
    bool check_weight();
    // The two ids of an arc line around its "<" or ">".
    void take_arc();
};
