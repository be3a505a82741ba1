// The classes of compatible states that a flow-table minimiser answers,
// expressed over the unreduced graph of the last conversion, and the
// reduced graph that the chosen partition of its states gives.
#include <cstdio>
#include <cstring>
#include <string>

#include "astg/astg_internal.h"
#include "astg/bwd_internal.h"
#include "espresso/espresso.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The next line of the file without its line end (whole, however long);
// false at the end of the file. `ended` tells whether a line end followed.
bool read_line(FILE* file, std::string& line, bool* ended) {
    line.clear();
    *ended = false;
    for (int c; (c = getc(file)) != EOF;) {
        if (c == '\n') {
            *ended = true;
            return true;
        }
        line += (char)c;
    }
    return !line.empty();
}

void release_record(bwd_classes_t* record) {
    array_free(record->states);
    st_free_table(record->index);
    sf_free(record->classes);
    FREE(record);
}

// Adds every unreduced state merged into the reduced state `name` to class
// `klass`; false when the name is no reduced state.
bool add_members(bwd_classes_t* record, const char* name, int klass) {
    char* list;
    if (!st_lookup(global_orig_stg_names, name, &list))
        return false;
    array_t* members = (array_t*)list;
    for (int i = 0; i < array_length(members); i++) {
        vertex_t* state = bwd_get_state_by_name(global_orig_stg, array_item(char*, members, i));
        if (!state)
            continue;
        int index = bwd_state_index(record, state);
        if (index < 0) {
            index = array_length(record->states);
            array_store_last(vertex_t*, record->states, state);
            st_insert(record->index, (const char*)state, (char*)(intptr_t)index);
        }
        set_insert(sf_set(record->classes, klass), index);
    }
    return true;
}

// One membership line "# name class"; false for any other line.
bool read_membership(bwd_classes_t* record, const std::string& line) {
    std::string name(line.size() + 1, '\0');
    int klass = 0;
    if (sscanf(line.c_str(), "# %s %d", &name[0], &klass) != 2)
        return false;
    if (klass < 0 || klass >= record->classes->count)
        return false;
    return add_members(record, name.c_str(), klass);
}

void list_classes(bwd_classes_t* record) {
    fprintf(quorout, "Equivalence classes:\n");
    int n = array_length(record->states);
    for (int k = 0; k < record->classes->count; k++) {
        fprintf(quorout, "%2d ", k);
        int column = 3;
        for (int i = 0; i < n; i++)
            if (is_in_set(sf_set(record->classes, k), i))
                bwd_print_wrapped(&column, bwd_state_name(array_item(vertex_t*, record->states, i)));
        fprintf(quorout, "\n");
    }
}

} // namespace

void bwd_print_wrapped(int* column, const char* name) {
    int width = (int)strlen(name) + 1;
    if (*column + width > 79) {
        fprintf(quorout, "\n   ");
        *column = 3;
    }
    fprintf(quorout, "%s ", name);
    *column += width;
}

bwd_classes_t* bwd_read_equiv_states(FILE* file, stg_t* stg) {
    (void)stg;
    /* 1-2. the conversion's unreduced graph */
    if (!global_orig_stg_names || !global_orig_stg) {
        fprintf(quorerr, "no state transition graph (use astg_to_stg)\n");
        return nullptr;
    }
    int n = bwd_int_slot(global_orig_stg, STG_NUM_STATES);

    /* 3. the number of classes */
    std::string line;
    bool ended = false;
    int n_classes = -1;
    while (n_classes < 0 && read_line(file, line, &ended))
        if (sscanf(line.c_str(), "#begin_classes %d", &n_classes) != 1)
            n_classes = -1;
    if (n_classes < 0) {
        fprintf(quorerr, "no class information in minimizer output\n");
        return nullptr;
    }

    /* 4-5. the memberships, until the end line or the end of the file */
    bwd_classes_t* record = ALLOC(bwd_classes_t, 1);
    record->states = array_make(vertex_t*, n);
    record->index = st_init_table(st_ptrcmp, st_ptrhash);
    record->classes = sf_new(n_classes, n);
    set_t empty = set_new(n);
    for (int k = 0; k < n_classes; k++)
        sf_addset(record->classes, empty);
    set_free(empty);
    while (read_line(file, line, &ended)) {
        if (line == "#end_classes")
            break;
        if (!read_membership(record, line)) {
            fprintf(quorerr, "invalid class information in minimizer output:\n%s\n", line.c_str());
            release_record(record);
            return nullptr;
        }
    }

    /* 6. every unreduced state in some class */
    if (array_length(record->states) != n) {
        fprintf(quorerr,
                "not enough states in class information in minimizer output (%d vs. %d)\n",
                array_length(record->states), n);
        release_record(record);
        return nullptr;
    }

    /* 7. the listing */
    if (astg_debug_flag > 1)
        list_classes(record);
    return record;
}

stg_t* bwd_state_minimize(astg_graph_t* astg, bwd_classes_t* record, int cover_mode,
                          int greedy_mode, int removal, int cover_option, int bdd_mode,
                          st_table_t* costs) {
    /* 1. the unreduced graph */
    if (!global_orig_stg) {
        fprintf(quorerr, "No state transition graph (use astg_to_stg)\n");
        return nullptr;
    }

    /* 2. the partition under the given costs */
    g_sig_cost = costs;
    st_table_t* partition =
        partition_states(astg, global_orig_stg, record, cover_mode, greedy_mode, removal,
                         cover_option, bdd_mode, global_edge_trans, global_state_marking,
                         global_orig_stg_names);

    /* 3. the reduced graph; the conversion's graph and names are used up */
    stg_t* reduced = nullptr;
    if (partition) {
        reduced = bwd_reduced_stg(global_orig_stg, partition, nullptr, nullptr,
                                  record->classes->count);
        array_free(record->states);
        st_free_table(record->index);
        sf_free(record->classes);
        *record = {nullptr, nullptr, nullptr};
        st_free_table(partition);
        stg_free(global_orig_stg);
        global_orig_stg = nullptr;
        bwd_release_class_members(global_orig_stg_names);
        global_orig_stg_names = nullptr;
    }

    /* 4. */
    g_sig_cost = nullptr;
    return reduced;
}
