// Internals of the two-level minimiser shared between its files.
#pragma once

#include <string>

#include "espresso/espresso.h"

// Head of the list of released family records kept for reuse.
extern set_family_t* set_family_garbage;

// The fatal message of a unate complement split that finds no column.
extern const char* const unate_no_column_message;

// A new empty cover of the current space.
inline set_family_t* new_cover(int capacity) { return sf_new(capacity, cube.num_parts); }

// A new cover of one cube, a OR b, with a clean header.
inline set_family_t* cover_of_union(const unsigned int* a, const unsigned int* b) {
    set_family_t* R = new_cover(1);
    set_t q = sf_set(R, R->count++);
    q[0] = (unsigned int)(R->set_words - 1);
    set_or(q, a, b);
    return R;
}

// A new cover of the full cube.
inline set_family_t* full_cover() { return cover_of_union(cube.full_cube, cube.full_cube); }

// 1 when some cube of the list is full together with the cofactor cube.
inline int has_full_row(const cubelist_t T) {
    for (set_t* p = T + 2; *p; p++)
        if (full_row(*p, T[0]))
            return 1;
    return 0;
}

// span = the cofactor cube OR every cube of the list; returns span.
inline set_t column_span(const cubelist_t T, set_t span) {
    set_copy(span, T[0]);
    for (set_t* p = T + 2; *p; p++)
        set_or(span, span, *p);
    return span;
}

// Drops every cube of the list that is not full in the unate variables (of
// the last massive_count); returns the number of cubes left.
int unate_reduction(cubelist_t T);

// The cofactor cube takes every part missing from span.
inline void add_missing_parts(cubelist_t T, const unsigned int* span) {
    set_t cof = T[0];
    const unsigned int* full = cube.full_cube;
    for (int w = set_word_count(cof); w > 0; w--)
        cof[w] |= full[w] & ~span[w];
}

/* ---- PLA record ---------------------------------------------------------- */

// Gives the PLA the covers F, D and R, releasing the ones it had.
void PLA_set_covers(PLA_t* PLA, set_family_t* F, set_family_t* D, set_family_t* R);

/* ---- PLA reader ---------------------------------------------------------- */

// A growable text, for words of any length read from PLA files.
struct pla_word_t {
    char* text = nullptr;
    int length = 0;
    int size = 0;
};
void word_clear(pla_word_t* word);
void word_add(pla_word_t* word, int c);
void word_free(pla_word_t* word);

// Reader state of the read in progress: the line number, whether the last
// character taken ended a line, whether the multi-line warning was given, and
// kiss form (the last three variables are present state, next state and
// outputs). The echo flags would copy comments and unknown keyword lines to
// standard output.
extern int lineno;
extern int last_was_newline;
extern int line_length_error;
extern int kiss;
extern int echo_comments;
extern int echo_unknown_commands;

// 1 when a cube space is in place.
inline int cube_space_ready() { return cube.full_cube != nullptr; }
// 1 in kiss form when the last three variables are all multiple-valued.
inline int kiss_layout() { return kiss && cube.num_vars - 3 >= cube.num_binary_vars; }

// One character of the PLA text: on standard input the "prompt2" variable is
// written before the first character of each line; newlines are counted.
int pla_getc(FILE* fp);
// The name of the file a PLA is read from, for messages: "standard input",
// the path the stream was opened on, or "an unnamed stream".
std::string pla_stream_name(FILE* fp);
// Skips white space, then reads a word up to the next white-space character,
// which is consumed; the text is empty only at the end of the input.
char* get_word(FILE* fp, pla_word_t* word);
// Consumes the rest of the line, newline included; with echo the characters
// go to out, followed by a newline.
void skip_line(FILE* fp, FILE* out, int echo);
// Reads one product-term line into the PLA's covers.
void read_cube(FILE* fp, PLA_t* PLA);
// Reads the member list and the value-name list of a .symbolic or
// .symbolic-output keyword; 0 when a member names no variable or the input
// ends inside a list.
int read_symbolic(FILE* fp, PLA_t* PLA, pla_word_t* word, symbolic_group_t** group_out);
// Releases a list of symbolic groups with their members and value names.
void free_symbolic_groups(symbolic_group_t* group);

/* ---- PLA writer ---------------------------------------------------------- */

// The label of part i, or an empty text where a label is missing.
inline const char* label_text(const PLA_t* PLA, int i) {
    return PLA->labels && PLA->labels[i] ? PLA->labels[i] : "";
}

/* ---- Symbolic mappings, phase assignment and pairing -------------------- */

// The layout of a cube space: its sizes and sparse marks (owned arrays).
struct cube_layout_t {
    int num_vars;
    int num_binary_vars;
    int* var_size;
    int* var_sparse;
};
// The layout of the current space.
cube_layout_t save_layout();
// Tears the current space down and sets the saved layout up again, sparse
// marks included; the saved arrays are taken over or released.
void restore_layout(cube_layout_t* layout);
// Tears the current space down and sets it up with new sizes (the array is
// taken over).
void set_up_space(int num_vars, int num_binary_vars, int* var_size);
// Grows (or, negative, shrinks) the output variable, keeping the sparse
// marks.
void resize_output_var(int added);
// A new phase cube of the current layout: every part but the outputs, and
// output k when source[k] is -1 or old output source[k] is present in the
// old phase (whose outputs start at part old_first_output).
set_t carry_phase(const unsigned int* old_phase, int old_first_output, const int* source);
// Replaces the PLA's phase by one of the current layout whose outputs are the
// old ones in the same order.
void carry_phase_unchanged_outputs(PLA_t* PLA, int old_first_output);
// R without the minterms of D (R consumed). An ON-set cube that overlaps the
// don't-care set turns into an OFF-set cube in the other phase; its points
// in D stay don't-cares there, so an exact minimiser's primes of F + D never
// meet the OFF-set. R comes back as it is when it already avoids D.
set_family_t* off_set_outside_dc(set_family_t* R, const set_family_t* D);

// The parts of a list of symbolic groups, 2^members each, with the number of
// groups; above the largest cube once any group is too large.
inline long long symbolic_parts(const symbolic_group_t* groups, int* group_count) {
    long long parts = 0;
    *group_count = 0;
    for (const symbolic_group_t* g = groups; g; g = g->next) {
        (*group_count)++;
        parts += g->member_count < 31 ? 1LL << g->member_count : (long long)SET_MAX_ELEMENTS + 1;
    }
    return parts;
}

/* ---- Expand -------------------------------------------------------------- */

// For every active cube of blockers, the parts it holds in the variables
// where it misses RAISE (lowering any of them avoids it), as a new cover.
set_family_t* blocking_lowerings(set_family_t* blockers, const unsigned int* RAISE);

/* ---- Irredundant cover --------------------------------------------------- */

// The split of a cover with each cube's index in the split cover kept in an
// int array beside each part, so that covers of any size map back.
struct irred_split_t {
    set_family_t* E;  // relatively essential
    set_family_t* Rt; // totally redundant
    set_family_t* Rp; // partially redundant
    int* E_index;
    int* Rt_index;
    int* Rp_index;
};
void irred_split_indexed(set_family_t* F, set_family_t* D, irred_split_t* split);
void free_irred_split(irred_split_t* split);
// The covering table of Rp with column columns[i] for cube i of Rp.
sm_matrix_t* irred_derive_columns(set_family_t* D, set_family_t* E, set_family_t* Rp,
                                  const int* columns);
