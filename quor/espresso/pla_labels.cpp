// Names of the parts of a PLA: the label array, made-up names for parts
// without one, and finding the variable and value a name stands for.
#include <cstdio>
#include <cstring>

#include "espresso/espresso.h"
#include "util/util.h"

namespace {

// A new text "v<var>.bar", "v<var>" or "v<var>.<part>"; any int fits.
char* made_up_label(const char* format, int var, int part) {
    char text[48];
    snprintf(text, sizeof text, format, var, part);
    return util_strsav(text);
}

// 1 when the word is a non-empty run of decimal digits that fits an int.
int read_number(const char* word, int* value) {
    if (*word == '\0')
        return 0;
    long long n = 0;
    for (const char* c = word; *c; c++) {
        if (*c < '0' || *c > '9')
            return 0;
        n = n * 10 + (*c - '0');
        if (n > 0x7fffffff)
            return 0;
    }
    *value = (int)n;
    return 1;
}

} // namespace

void PLA_labels(PLA_t* PLA) {
    PLA->labels = ALLOC(char*, cube.num_parts);
    for (int i = 0; i < cube.num_parts; i++)
        PLA->labels[i] = nullptr;
}

void makeup_labels(PLA_t* PLA) {
    if (PLA->labels == nullptr)
        PLA_labels(PLA);
    for (int v = 0; v < cube.num_vars; v++) {
        for (int i = cube.var_first_part[v]; i <= cube.var_last_part[v]; i++) {
            if (PLA->labels[i])
                continue;
            int j = i - cube.var_first_part[v];
            if (v < cube.num_binary_vars)
                PLA->labels[i] = made_up_label(j == 0 ? "v%d.bar" : "v%d", v, 0);
            else
                PLA->labels[i] = made_up_label("v%d.%d", v, j);
        }
    }
}

int label_index(const PLA_t* PLA, const char* word, int* var_out, int* pos_out) {
    /* without labels a word is a number */
    if (PLA->labels == nullptr || cube.num_parts == 0 || PLA->labels[0] == nullptr) {
        int n;
        if (!read_number(word, &n))
            return 0;
        *var_out = *pos_out = n;
        return 1;
    }

    /* the first label equal to the word, variable by variable */
    for (int v = 0; v < cube.num_vars; v++) {
        if (cube.var_size[v] <= 0)
            continue;
        for (int i = cube.var_first_part[v]; i <= cube.var_last_part[v]; i++) {
            if (PLA->labels[i] && strcmp(PLA->labels[i], word) == 0) {
                *var_out = v;
                *pos_out = i - cube.var_first_part[v];
                return 1;
            }
        }
    }
    return 0;
}
