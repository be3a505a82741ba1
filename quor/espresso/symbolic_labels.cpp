// Labels of a symbolic mapping: the kept labels in their new places, with
// the values of each group named by its value names or made-up names.
#include <cstdio>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

// The label of value j of a group without a value name for it.
char* made_up_value_label(int j) {
    char text[16];
    snprintf(text, sizeof text, "X%d", j);
    return util_strsav(text);
}

} // namespace

void symbolic_hack_labels(PLA_t* PLA, symbolic_group_t* groups, const unsigned int* keep,
                          int new_size, int old_size, int size_added) {
    if (PLA->labels == nullptr)
        return;
    char** old_labels = PLA->labels;
    char** labels = ALLOC(char*, new_size);
    for (int i = 0; i < new_size; i++)
        labels[i] = nullptr;
    int first_output = cube.var_first_part[cube.num_vars - 1];
    int next = 0;

    /* the kept parts before the outputs */
    for (int i = 0; i < first_output; i++) {
        if (is_in_set(keep, i))
            labels[next++] = old_labels[i];
        else
            FREE(old_labels[i]);
    }

    /* the values of each group: its value names move over */
    for (symbolic_group_t* g = groups; g; g = g->next) {
        symbolic_value_name_t* name = g->value_names;
        for (int j = 0; j < 1 << g->member_count; j++) {
            if (name) {
                labels[next++] = name->name;
                name->name = nullptr;
                name = name->next;
            } else {
                labels[next++] = made_up_value_label(j);
            }
        }
    }

    /* the kept outputs */
    for (int i = first_output; i < old_size; i++) {
        if (is_in_set(keep, i + size_added))
            labels[next++] = old_labels[i];
        else
            FREE(old_labels[i]);
    }
    FREE(old_labels);
    PLA->labels = labels;
}
