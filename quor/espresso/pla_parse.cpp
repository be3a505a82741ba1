// Reading the text of one PLA into a record: the item loop, the keywords and
// their arguments, and the symbolic declarations.
#include <cstdio>
#include <cstring>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

// Largest count of variables a size keyword may declare, so that the
// part-size array can be allocated; the sizes are checked by cube_setup.
constexpr int largest_variable_count = SET_MAX_ELEMENTS;

// Set when a count of inputs or outputs is negative or missing: the read
// stops there and gives no PLA.
bool size_refused = false;

// Reports a negative or missing count with the file and line and stops the
// read.
void refuse_size(FILE* fp, const char* message) {
    /* the line of the keyword or term, not the one after its line end */
    fprintf(stderr, "espresso: %s (file %s, line %d)\n", message, pla_stream_name(fp).c_str(),
            lineno - (last_was_newline ? 1 : 0));
    size_refused = true;
}

// A new part-size array of n zero entries in place of an earlier one.
void new_part_sizes(int n) {
    FREE(cube.var_size);
    cube.var_size = ALLOC(int, n);
    for (int v = 0; v < n; v++)
        cube.var_size[v] = 0;
}

void create_covers(PLA_t* PLA) {
    PLA->on_set = new_cover(10);
    PLA->dc_set = new_cover(10);
    PLA->off_set = new_cover(10);
}

// Replaces a label text by a new one.
void set_label(PLA_t* PLA, int part, char* text) {
    FREE(PLA->labels[part]);
    PLA->labels[part] = text;
}

// An extra size keyword: reported, and the rest of its line skipped.
void ignore_extra(FILE* fp, const char* message) {
    fputs(message, stderr);
    skip_line(fp, stdout, 0);
}

/* .i n */
void read_inputs(FILE* fp) {
    if (cube_space_ready()) {
        ignore_extra(fp, "extra .i ignored\n");
        return;
    }
    int n;
    if (fscanf(fp, "%d", &n) != 1)
        fatal("error reading .i");
    if (n < 0) {
        refuse_size(fp, "the count of inputs in .i is negative");
        return;
    }
    if (n >= largest_variable_count)
        fatal("cube size is silly, error in .i/.o or .mv");
    cube.num_binary_vars = n;
    cube.num_vars = n + 1;
    new_part_sizes(n + 1);
}

/* .o m */
void read_outputs(FILE* fp, PLA_t* PLA) {
    if (cube_space_ready()) {
        ignore_extra(fp, "extra .o ignored\n");
        return;
    }
    if (cube.var_size == nullptr)
        fatal(".o cannot appear before .i");
    int m;
    if (fscanf(fp, "%d", &m) != 1)
        fatal("error reading .o");
    if (m < 0) {
        refuse_size(fp, "the count of outputs in .o is negative");
        return;
    }
    cube.var_size[cube.num_vars - 1] = m;
    cube_setup();
    PLA_labels(PLA);
}

/* .mv v b s(b) ... s(v-1) */
void read_mv(FILE* fp, PLA_t* PLA) {
    if (cube_space_ready()) {
        ignore_extra(fp, "extra .mv ignored\n");
        return;
    }
    if (cube.var_size != nullptr)
        fatal("cannot mix .i and .mv");
    int vars, binary;
    if (fscanf(fp, "%d %d", &vars, &binary) != 2)
        fatal("error reading .mv");
    if (binary < 0)
        fatal("num_binary_vars (second field of .mv) cannot be negative");
    if (vars < binary)
        fatal("num_vars (1st field of .mv) must exceed num_binary_vars (2nd field of .mv)");
    if (vars > largest_variable_count)
        fatal("cube size is silly, error in .i/.o or .mv");
    cube.num_vars = vars;
    cube.num_binary_vars = binary;
    new_part_sizes(vars);
    for (int v = binary; v < vars; v++)
        if (fscanf(fp, "%d", &cube.var_size[v]) != 1)
            fatal("error reading .mv");
    cube_setup();
    PLA_labels(PLA);
}

/* .type word */
void read_type(FILE* fp, PLA_t* PLA, pla_word_t* word) {
    get_word(fp, word);
    for (const pla_type_entry_t* entry = pla_types; entry->key; entry++) {
        if (strcmp(entry->key + 1, word->text) == 0) {
            PLA->pla_type = entry->value;
            return;
        }
    }
    fatal("unknown type in .type command");
}

/* .ilb: one name per binary input */
void read_input_names(FILE* fp, PLA_t* PLA, pla_word_t* word) {
    if (!cube_space_ready())
        fatal("PLA size must be declared before .ilb or .ob");
    if (PLA->labels == nullptr)
        PLA_labels(PLA);
    for (int v = 0; v < cube.num_binary_vars; v++) {
        get_word(fp, word);
        set_label(PLA, 2 * v + 1, util_strsav(word->text));
        set_label(PLA, 2 * v, util_strcat3(word->text, ".bar", ""));
    }
}

// One name for each part of variable v.
void read_part_names(FILE* fp, PLA_t* PLA, pla_word_t* word, int v) {
    if (PLA->labels == nullptr)
        PLA_labels(PLA);
    for (int i = cube.var_first_part[v]; i <= cube.var_last_part[v]; i++) {
        get_word(fp, word);
        set_label(PLA, i, util_strsav(word->text));
    }
}

/* .ob: one name per part of the last variable */
void read_output_names(FILE* fp, PLA_t* PLA, pla_word_t* word) {
    if (!cube_space_ready())
        fatal("PLA size must be declared before .ilb or .ob");
    if (cube.num_vars > 0)
        read_part_names(fp, PLA, word, cube.num_vars - 1);
}

/* .label var=n: one name per part of variable n */
void read_label(FILE* fp, PLA_t* PLA, pla_word_t* word) {
    if (!cube_space_ready())
        fatal("PLA size must be declared before .label");
    int v;
    if (fscanf(fp, "var=%d", &v) != 1 || v < 0 || v >= cube.num_vars)
        fatal("Error reading labels");
    read_part_names(fp, PLA, word, v);
}

/* .symbolic and .symbolic-output: a group appended to the list */
void read_symbolic_group(FILE* fp, PLA_t* PLA, pla_word_t* word, symbolic_group_t** list,
                         const char* message) {
    symbolic_group_t* group;
    if (!read_symbolic(fp, PLA, word, &group))
        fatal(message);
    while (*list)
        list = &(*list)->next;
    *list = group;
}

/* .phase: one "0" or "1" per part of the last variable */
void read_phase(FILE* fp, PLA_t* PLA) {
    if (!cube_space_ready())
        fatal("PLA size must be declared before .phase");
    if (PLA->phase) {
        ignore_extra(fp, "extra .phase ignored\n");
        return;
    }
    PLA->phase = set_save(cube.full_cube);
    if (cube.num_vars == 0)
        return;
    int c;
    while ((c = pla_getc(fp)) == ' ' || c == '\t')
        ;
    int last = cube.num_vars - 1;
    for (int i = cube.var_first_part[last]; i <= cube.var_last_part[last]; i++) {
        if (i > cube.var_first_part[last])
            c = pla_getc(fp);
        if (c == '0')
            set_remove(PLA->phase, i);
        else if (c != '1')
            fatal("only 0 or 1 allowed in phase description");
    }
}

// The variable a word of .pair names, numbered from 1.
int pair_variable(const PLA_t* PLA, const char* word) {
    int var, pos;
    if (!label_index(PLA, word, &var, &pos))
        fatal("syntax error in .pair");
    return var + 1;
}

/* .pair n (a b) ... */
void read_pairs(FILE* fp, PLA_t* PLA, pla_word_t* word) {
    if (PLA->pairing) {
        ignore_extra(fp, "extra .pair ignored\n");
        return;
    }
    int count;
    if (fscanf(fp, "%d", &count) != 1 || count < 0)
        fatal("syntax error in .pair");
    pla_pairing_t* pairing = PLA->pairing = ALLOC(pla_pairing_t, 1);
    pairing->pair_count = 0;
    pairing->first_vars = pairing->second_vars = nullptr;

    /* the arrays grow with the pairs actually read */
    int room = 0;
    for (int k = 0; k < count; k++) {
        if (k == room) {
            room = room < 16 ? 16 : 2 * room;
            if (room > count)
                room = count;
            pairing->first_vars = REALLOC(int, pairing->first_vars, room);
            pairing->second_vars = REALLOC(int, pairing->second_vars, room);
        }
        const char* first = get_word(fp, word);
        if (*first == '(')
            first++;
        pairing->first_vars[k] = pair_variable(PLA, first);
        char* second = get_word(fp, word);
        if (word->length > 0 && second[word->length - 1] == ')')
            second[word->length - 1] = '\0';
        pairing->second_vars[k] = pair_variable(PLA, second);
        pairing->pair_count = k + 1;
    }
}

// The members of a symbolic group, up to ";".
bool read_members(FILE* fp, PLA_t* PLA, pla_word_t* word, symbolic_group_t* group) {
    symbolic_member_t** member_end = &group->members;
    for (;;) {
        get_word(fp, word);
        if (strcmp(word->text, ";") == 0)
            return true;
        int var, pos;
        if (!label_index(PLA, word->text, &var, &pos))
            return false;
        symbolic_member_t* member = *member_end = ALLOC(symbolic_member_t, 1);
        member->variable = var;
        member->position = pos;
        member->next = nullptr;
        member_end = &member->next;
        group->member_count++;
    }
}

// The value names of a symbolic group, up to ";".
bool read_value_names(FILE* fp, pla_word_t* word, symbolic_group_t* group) {
    symbolic_value_name_t** name_end = &group->value_names;
    for (;;) {
        get_word(fp, word);
        if (strcmp(word->text, ";") == 0)
            return true;
        if (word->length == 0)
            return false; // the input ended
        symbolic_value_name_t* name = *name_end = ALLOC(symbolic_value_name_t, 1);
        name->name = util_strsav(word->text);
        name->next = nullptr;
        name_end = &name->next;
        group->value_name_count++;
    }
}

// Applies one keyword; returns 1 for an end keyword.
int read_keyword(FILE* fp, PLA_t* PLA, pla_word_t* word) {
    const char* key = word->text;
    if (strcmp(key, "i") == 0) {
        read_inputs(fp);
    } else if (strcmp(key, "o") == 0) {
        read_outputs(fp, PLA);
    } else if (strcmp(key, "mv") == 0) {
        read_mv(fp, PLA);
    } else if (strcmp(key, "p") == 0) {
        int product_terms; // read and not used
        if (fscanf(fp, "%d", &product_terms) != 1)
            product_terms = 0;
    } else if (strcmp(key, "e") == 0 || strcmp(key, "end") == 0) {
        return 1;
    } else if (strcmp(key, "kiss") == 0) {
        kiss = 1;
    } else if (strcmp(key, "type") == 0) {
        read_type(fp, PLA, word);
    } else if (strcmp(key, "ilb") == 0) {
        read_input_names(fp, PLA, word);
    } else if (strcmp(key, "ob") == 0) {
        read_output_names(fp, PLA, word);
    } else if (strcmp(key, "label") == 0) {
        read_label(fp, PLA, word);
    } else if (strcmp(key, "symbolic") == 0) {
        read_symbolic_group(fp, PLA, word, &PLA->symbolic_inputs, "error reading .symbolic");
    } else if (strcmp(key, "symbolic-output") == 0) {
        read_symbolic_group(fp, PLA, word, &PLA->symbolic_outputs,
                            "error reading .symbolic-output");
    } else if (strcmp(key, "phase") == 0) {
        read_phase(fp, PLA);
    } else if (strcmp(key, "pair") == 0) {
        read_pairs(fp, PLA, word);
    } else {
        if (echo_unknown_commands)
            printf("%c%s ", '.', key);
        skip_line(fp, stdout, echo_unknown_commands);
    }
    return 0;
}

// At the end of a PLA that declared sizes in part, or had product terms:
// the counts of inputs and outputs must have been declared. An empty text
// is no PLA without a message (the end of a stream of PLAs). False after
// the refusal.
bool sizes_declared(FILE* fp, bool terms_skipped) {
    if (cube_space_ready() || (cube.var_size == nullptr && !terms_skipped))
        return true;
    if (cube.var_size != nullptr)
        refuse_size(fp, "the count of outputs (.o) is missing");
    else
        refuse_size(fp, "the count of inputs (.i or .mv) is missing");
    return false;
}

} // namespace

int read_symbolic(FILE* fp, PLA_t* PLA, pla_word_t* word, symbolic_group_t** group_out) {
    symbolic_group_t* group = ALLOC(symbolic_group_t, 1);
    group->members = nullptr;
    group->member_count = 0;
    group->value_names = nullptr;
    group->value_name_count = 0;
    group->next = nullptr;
    if (!read_members(fp, PLA, word, group) || !read_value_names(fp, word, group)) {
        free_symbolic_groups(group);
        return 0;
    }
    *group_out = group;
    return 1;
}

void parse_pla(FILE* fp, PLA_t* PLA) {
    lineno = 1;
    last_was_newline = 1;
    line_length_error = 0;
    kiss = 0;
    size_refused = false;
    bool terms_skipped = false; // product terms before the sizes
    pla_word_t word;

    for (;;) {
        if (size_refused) {
            word_free(&word);
            return;
        }
        int c = pla_getc(fp);
        switch (c) {
        case EOF:
            sizes_declared(fp, terms_skipped);
            word_free(&word);
            return;
        case '\n': // counted by pla_getc
        case ' ':
        case '\t':
        case '\f':
        case '\r':
            break;
        case '#':
            ungetc(c, fp);
            skip_line(fp, stdout, echo_comments);
            break;
        case '.':
            get_word(fp, &word);
            if (read_keyword(fp, PLA, &word)) {
                if (!sizes_declared(fp, terms_skipped)) {
                    word_free(&word);
                    return;
                }
                if (cube_space_ready() && PLA->on_set == nullptr)
                    create_covers(PLA);
                word_free(&word);
                return;
            }
            break;
        default:
            ungetc(c, fp);
            if (!cube_space_ready()) {
                terms_skipped = true;
                skip_line(fp, stdout, 0);
                break;
            }
            if (PLA->on_set == nullptr)
                create_covers(PLA);
            read_cube(fp, PLA);
            break;
        }
    }
}
