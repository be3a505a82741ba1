// The .g reader: a generated scanner whose actions build the STG while the
// text is read (signals, places and transitions as their names appear,
// arcs, implicit places and the initial marking).
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "petrinets/io/pn_scanner_input.h"
#include "petrinets/io/pn_stg_name_index.h"
#include "petrinets/pn_net.h"

// The generated scanner base pn_stg_FlexLexer (the scanner source defines
// the guard itself, as flex has declared the base there already).
#ifndef PN_STG_FLEXLEXER_DECLARED
#define PN_STG_FLEXLEXER_DECLARED
#undef yyFlexLexer
#define yyFlexLexer pn_stg_FlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

// Reads an STG in the .g format from `input`; `file_name` serves the
// messages. Returns the STG, sorted and numbered, or nothing once an Error
// has been reported.
std::unique_ptr<PetriNets::STGNet> readSTG(std::istream& input, const std::string& file_name);

// Splits a node token such as a+, b-/2, c~ or d/1 into the signal name (up
// to the first of "+", "-", "~", "/"), the sign (2 when none is written)
// and the instance number (0 when none is written).
void split_name(const std::string& token, std::string& signal_name,
                PetriNets::STGtransitionSign& sign, std::uint32_t& instance);

/* message texts of the .g reader, each ending in " (file F, line L)" */

// "there is no place N ..."
std::string no_place(const std::string& name, const std::string& file, unsigned line);
// "assigning marking to a place N that was not declared in the net ..."
std::string marking_undeclared_place(const std::string& name, const std::string& file,
                                     unsigned line);
// "the arc T->U is declared more then once ..."
std::string duplicate_arc_declaration(const std::string& source, const std::string& target,
                                      const std::string& file, unsigned line);
// "cannot create a place-to-place arc: P->Q ..."
std::string place_to_place_arc(const std::string& source, const std::string& target,
                               const std::string& file, unsigned line);
// "marking assigned several times to place N, all but last assignments are ignored ..."
std::string marking_assigned_several_times(const std::string& name, const std::string& file,
                                           unsigned line);
// "timing information\n" + text + "is ignored ..."
std::string ignored_time_info(const std::string& text, const std::string& file, unsigned line);

// The scanner of one .g text with the building data of the STG it fills.
// The first Error ends the scan; the net is borrowed from readSTG.
class pn_stglexer : public pn_stg_FlexLexer {
  public:
    pn_stglexer(std::istream& input, const std::string& file_name, PetriNets::STGNet& net);
    ~pn_stglexer() override;

    // Scans the whole input, running the building actions; returns at
    // ".end", after the first Error or at the end of the input.
    int yylex_main();
    // yylex_main; 0.
    int yylex() override;

    // Makes the arcs of the graph read, in reading order, into arrays of
    // exactly their sizes; called once the scan has ended without an Error.
    void make_arcs();

  protected:
    // The input in blocks, without zero bytes; a read failure is an Error.
    int LexerInput(char* buffer, int max_size) override;
    // The scanner's internal fatal errors.
    void LexerError(const char* message) override;

  private:
    /* building actions; false after an Error */
    bool declare_signal();
    bool start_graph_line();
    bool add_target();
    bool mark_place();

    // The transition or place a node token names, created when new.
    PetriNets::STGtransition* find_or_make_transition(std::string_view token);
    PetriNets::STGplace* find_or_make_place(std::string_view token);
    PetriNets::STGplace* make_place(std::string_view name);

    // Records the arc between the transition and the place (`to_place`:
    // from the transition to the place); make_arcs makes them all.
    void record_arc(const PetriNets::STGtransition* transition, const PetriNets::STGplace* place,
                    bool to_place);

    // Reports an ignored line or block ("<what>\n" + the text + ending).
    void ignored(const char* what, const std::string& text, const char* before_ending);

    unsigned line() const { return static_cast<unsigned>(yylineno); }
    // The current token's text as in the input.
    std::string token() const { return input.token_text(yytext, yyleng); }

    std::string file_name;
    ScannerInput input{file_name};
    PetriNets::STGNet& net;
    STGNameIndex<PetriNets::STGsignal> signals{net.signals};
    STGNameIndex<PetriNets::STGplace> places{net.places};
    STGNameIndex<PetriNets::STGtransition> transitions{net.transitions};
    PetriNets::STGsignal::T_signal declaration_type = PetriNets::STGsignal::INPUT;
    // The first node of the current graph line: one of the two, or none.
    PetriNets::STGtransition* source_transition = nullptr;
    PetriNets::STGplace* source_place = nullptr;
    // The text of the constraint block being read, from its keyword on.
    std::string constraint_text;
    // The arcs read so far, by the positions of their nodes in the net's
    // vectors; the arrays are made once all are known.
    struct ReadArc {
        std::uint32_t transition;
        std::uint32_t place; // with to_place_bit for an arc into the place
    };
    static constexpr std::uint32_t to_place_bit = 0x80000000u;
    std::vector<ReadArc> read_arcs;
};
