// Cube text in the minimiser's notation and the diagnostic listings of
// covers and cube lists.
#include <cstdio>

#include "espresso/espresso.h"
#include "util/util.h"

namespace {

// A static text buffer that grows to the widest cube printed so far.
struct CubeText {
    char* text = nullptr;
    int size = 0;

    char* fit() {
        int needed = cube.num_parts + cube.num_vars + 2;
        if (needed > size) {
            size = needed > 256 ? needed : 256;
            text = REALLOC(char, text, size);
        }
        return text;
    }
};

CubeText s1, s2;

} // namespace

char* fmt_cube(const unsigned int* c, const char* out_map, char* buffer) {
    char* out = buffer;

    /* binary variables: "?01-" by their two parts */
    for (int v = 0; v < cube.num_binary_vars; v++)
        *out++ = "?01-"[(is_in_set(c, 2 * v + 1) << 1) | is_in_set(c, 2 * v)];

    /* multiple-valued variables before the last */
    for (int v = cube.num_binary_vars; v < cube.num_vars - 1; v++) {
        *out++ = ' ';
        for (int i = cube.var_first_part[v]; i <= cube.var_last_part[v]; i++)
            *out++ = "01"[is_in_set(c, i)];
    }

    /* the output variable through the caller's map */
    if (cube.output_var != -1) {
        int v = cube.output_var;
        *out++ = ' ';
        for (int i = cube.var_first_part[v]; i <= cube.var_last_part[v]; i++)
            *out++ = out_map[is_in_set(c, i)];
    }
    *out = '\0';
    return buffer;
}

char* pc1(const unsigned int* c) { return fmt_cube(c, "01", s1.fit()); }

char* pc2(const unsigned int* c) { return fmt_cube(c, "01", s2.fit()); }

void cprint(const set_family_t* T) {
    for (int i = 0; i < T->count; i++)
        printf("%s\n", pc1(sf_set(T, i)));
}

void debug1_print(const set_family_t* T, const char* name, int level) {
    if (verbose_debug && level == 0)
        printf("\n");
    printf("%s[%d]: ord(T)=%d\n", name, level, T->count);
    if (verbose_debug)
        for (int i = 0; i < T->count; i++)
            printf("%4d. %s\n", i + 1, pc1(sf_set(T, i)));
}

void debug_print(const cubelist_t T, const char* name, int level) {
    if (verbose_debug && level == 0)
        printf("\n");
    printf("%s[%d]: ord(T)=%d\n", name, level, cubelist_count(T));
    if (verbose_debug) {
        printf("cofactor=%s\n", pc1(T[0]));
        set_t with_cof = new_cube();
        int number = 1;
        for (set_t* p = T + 2; *p; p++)
            printf("%4d. %s\n", number++, pc1(set_or(with_cof, *p, T[0])));
        free_cube(with_cof);
    }
}

void print_cube(FILE* fp, const unsigned int* c, const char* out_map) {
    /* binary variables without separators */
    for (int v = 0; v < cube.num_binary_vars; v++)
        putc("?01-"[(is_in_set(c, 2 * v + 1) << 1) | is_in_set(c, 2 * v)], fp);

    /* multiple-valued variables before the last */
    for (int v = cube.num_binary_vars; v < cube.num_vars - 1; v++) {
        putc(' ', fp);
        for (int i = cube.var_first_part[v]; i <= cube.var_last_part[v]; i++)
            putc("01"[is_in_set(c, i)], fp);
    }

    /* the output variable through the caller's map */
    if (cube.output_var != -1) {
        putc(' ', fp);
        for (int i = cube.var_first_part[cube.output_var]; i <= cube.var_last_part[cube.output_var];
             i++)
            putc(out_map[is_in_set(c, i)], fp);
    }
    putc('\n', fp);
}
