// Reading one product-term line of a PLA: the inputs, the multiple-valued and
// symbolic variables, the outputs, and the ON-set, don't-care and OFF-set
// cubes the line gives.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

// The three cubes of one line, released when the line is done.
struct LineCubes {
    set_t on = new_cube();
    set_t dc = nullptr;
    set_t off = nullptr;
    bool on_marked = false, dc_marked = false, off_marked = false;

    LineCubes() = default;
    LineCubes(const LineCubes&) = delete;
    LineCubes& operator=(const LineCubes&) = delete;
    ~LineCubes() {
        free_cube(on);
        if (dc)
            free_cube(dc);
        if (off)
            free_cube(off);
    }
};

// The next character of a product term: blanks, tabs and "|" are skipped, and
// so are newlines, with a warning once per read.
int next_term_char(FILE* fp) {
    for (;;) {
        int c = pla_getc(fp);
        if (c == ' ' || c == '\t' || c == '|')
            continue;
        if (c == '\n') {
            if (!line_length_error) {
                fprintf(stderr, "product term(s) %s\n", "span more than one line (warning only)");
                line_length_error = 1;
            }
            continue;
        }
        return c;
    }
}

// A word read straight from the stream (no prompt, no line count); the white
// space that ends it stays unread. 0 at the end of the input.
int read_symbolic_word(FILE* fp, pla_word_t* word) {
    word_clear(word);
    int c;
    while ((c = getc(fp)) != EOF && isspace(c))
        ;
    if (c == EOF)
        return 0;
    while (c != EOF && !isspace(c)) {
        word_add(word, c);
        c = getc(fp);
    }
    if (c != EOF)
        ungetc(c, fp);
    return 1;
}

[[noreturn]] void size_too_small(int var) {
    fprintf(stderr, "declared size of variable %d (counting from variable 0) is too small\n", var);
    exit(255);
}

// The value of variable var that a name stands for: a name seen before (or
// given by .label) keeps its value, a new one takes the first free label.
int symbolic_value(PLA_t* PLA, int var, const char* name) {
    int first = cube.var_first_part[var], last = cube.var_last_part[var];
    if (last < first)
        size_too_small(var);
    if (PLA->labels == nullptr)
        PLA_labels(PLA);
    for (int i = first; i <= last; i++)
        if (PLA->labels[i] && strcmp(PLA->labels[i], name) == 0)
            return i - first;
    for (int i = first; i <= last; i++) {
        if (PLA->labels[i] == nullptr) {
            PLA->labels[i] = util_strsav(name);
            return i - first;
        }
    }
    size_too_small(var);
}

bool is_any(const char* word) { return strcmp(word, "-") == 0 || strcmp(word, "ANY") == 0; }

void add_parts(set_t c, int var) {
    for (int i = cube.var_first_part[var]; i <= cube.var_last_part[var]; i++)
        set_insert(c, i);
}

/* binary inputs: "0", "1", "-" or "2", "?" */
bool read_binary_inputs(FILE* fp, set_t c) {
    for (int v = 0; v < cube.num_binary_vars; v++) {
        switch (next_term_char(fp)) {
        case '0':
            set_insert(c, 2 * v);
            break;
        case '1':
            set_insert(c, 2 * v + 1);
            break;
        case '-':
        case '2':
            set_insert(c, 2 * v);
            set_insert(c, 2 * v + 1);
            break;
        case '?':
            break;
        default:
            return false;
        }
    }
    return true;
}

/* a multiple-valued variable: "1" or "0" per part */
bool read_mv_parts(FILE* fp, set_t c, int var) {
    for (int i = cube.var_first_part[var]; i <= cube.var_last_part[var]; i++) {
        int ch = next_term_char(fp);
        if (ch == '1')
            set_insert(c, i);
        else if (ch != '0')
            return false;
    }
    return true;
}

/* a symbolic variable: "-" or "ANY", "~", or a value name */
bool read_symbolic_var(FILE* fp, PLA_t* PLA, set_t c, int var, pla_word_t* word) {
    if (!read_symbolic_word(fp, word))
        return false;
    if (is_any(word->text))
        add_parts(c, var);
    else if (strcmp(word->text, "~") != 0)
        set_insert(c, cube.var_first_part[var] + symbolic_value(PLA, var, word->text));
    return true;
}

/* kiss form: the next state is named among the present state's values */
bool read_next_state(FILE* fp, PLA_t* PLA, set_t c, pla_word_t* word) {
    int next = cube.num_vars - 2, present = cube.num_vars - 3;
    if (!read_symbolic_word(fp, word))
        return false;
    if (is_any(word->text))
        return true;
    int value = symbolic_value(PLA, present, word->text);
    // a value beyond the next state's size is left out; the sizes are
    // compared at the end of the read
    if (value <= cube.var_last_part[next] - cube.var_first_part[next])
        set_insert(c, cube.var_first_part[next] + value);
    return true;
}

/* the output characters under the PLA's type */
bool read_outputs(FILE* fp, int pla_type, LineCubes& line) {
    int v = cube.output_var;
    for (int i = cube.var_first_part[v]; i <= cube.var_last_part[v]; i++) {
        switch (next_term_char(fp)) {
        case '1':
        case '4':
            if (pla_type & F_TYPE) {
                set_insert(line.on, i);
                line.on_marked = true;
            }
            break;
        case '0':
        case '3':
            if (pla_type & R_TYPE) {
                set_insert(line.off, i);
                line.off_marked = true;
            }
            break;
        case '-':
        case '2':
            if (pla_type & D_TYPE) {
                set_insert(line.dc, i);
                line.dc_marked = true;
            }
            break;
        case '~':
            break;
        default:
            return false;
        }
    }
    return true;
}

// Appends the marked cubes: ON-set, don't-care set, OFF-set.
void append_marked(PLA_t* PLA, const LineCubes& line) {
    if (line.on_marked)
        PLA->on_set = sf_addset(PLA->on_set, line.on);
    if (line.dc_marked)
        PLA->dc_set = sf_addset(PLA->dc_set, line.dc);
    if (line.off_marked)
        PLA->off_set = sf_addset(PLA->off_set, line.off);
}

// The variables before the outputs into the ON-set cube.
bool read_inputs(FILE* fp, PLA_t* PLA, set_t c) {
    if (!read_binary_inputs(fp, c))
        return false;
    pla_word_t word;
    bool complete = true;
    int before_outputs = cube.output_var == -1 ? cube.num_vars : cube.num_vars - 1;
    for (int v = cube.num_binary_vars; v < before_outputs && complete; v++) {
        if (kiss_layout() && v == cube.num_vars - 2)
            complete = read_next_state(fp, PLA, c, &word);
        else if (cube.var_size[v] < 0)
            complete = read_symbolic_var(fp, PLA, c, v, &word);
        else
            complete = read_mv_parts(fp, c, v);
    }
    word_free(&word);
    return complete;
}

} // namespace

void read_cube(FILE* fp, PLA_t* PLA) {
    LineCubes line;

    /* inputs, multiple-valued and symbolic variables */
    if (!read_inputs(fp, PLA, line.on)) {
        fprintf(stderr, "(warning): input line #%d ignored\n", lineno);
        skip_line(fp, stdout, 1);
        return;
    }

    /* the cubes the outputs go into */
    if (kiss_layout()) {
        line.off = set_xor(new_cube(), line.on, cube.var_parts[cube.num_vars - 2]);
        line.dc = set_save(line.on);
        line.on_marked = line.off_marked = true;
    } else {
        line.off = set_save(line.on);
        line.dc = set_save(line.on);
    }
    int v = cube.output_var;
    if (v == -1 || cube.var_last_part[v] < cube.var_first_part[v]) {
        append_marked(PLA, line);
        return;
    }

    /* outputs */
    if (!read_outputs(fp, PLA->pla_type, line)) {
        fprintf(stderr, "(warning): input line #%d ignored\n", lineno);
        skip_line(fp, stdout, 1);
        return;
    }
    append_marked(PLA, line);
}
