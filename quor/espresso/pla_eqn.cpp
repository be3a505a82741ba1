// The equation form of a PLA: each output as a sum of products of its
// named inputs.
#include <cstdio>
#include <cstring>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"

namespace {

// Literals start on a new line past this column.
constexpr int eqn_line_end = 72;

// The literals of one cube, "&" between them.
void print_product(const unsigned int* c, const PLA_t* PLA, int* column) {
    bool first_literal = true;
    for (int v = 0; v < cube.num_binary_vars; v++) {
        // Part 2v stands for value 0 and part 2v+1 for value 1, so 1 is the complemented literal,
        // 2 the plain one and 3 no restriction on the variable.
        int value = (is_in_set(c, 2 * v + 1) << 1) | is_in_set(c, 2 * v);
        if (value == 3)
            continue; // free
        // The name comes from the value 1 part in either case, because a made-up label of the
        // other part ends in ".bar"; complement is shown by "!" instead.
        const char* name = label_text(PLA, 2 * v + 1);
        int length = (int)strlen(name);
        // The break comes before the "&", so a continued line starts with the operator after four
        // spaces, which is why the column restarts at 4.
        if (*column + length > eqn_line_end) {
            printf("\n    ");
            *column = 4;
        }
        if (!first_literal) {
            putchar('&');
            *column += 1;
        }
        if (value == 1) { // value 0
            putchar('!');
            *column += 1;
        }
        fputs(name, stdout);
        *column += length;
        first_literal = false;
    }
}

} // namespace

void eqn_output(PLA_t* PLA) {
    if (cube.output_var == -1)
        fatal("Cannot have no-output function for EQNTOTT output mode");
    // The output variable is the one multi-valued variable accepted; print_product walks the
    // binary variables alone and would drop the literals of another.
    if (cube.num_multi_vars != 1)
        fatal("Must have binary-valued function for EQNTOTT output mode");
    // Fills in the missing names first, since the loop below passes labels straight to strlen.
    makeup_labels(PLA);

    int out = cube.output_var;
    for (int i = cube.var_first_part[out]; i <= cube.var_last_part[out]; i++) {
        const char* name = PLA->labels[i];
        printf("%s = ", name);
        // The 3 is for " = ": an output named "f" leaves the column at 4.
        int column = (int)strlen(name) + 3;
        bool first_cube = true;
        for (int k = 0; k < PLA->on_set->count; k++) {
            const unsigned int* c = sf_set(PLA->on_set, k);
            // A cube shared by several outputs is printed again in the equation of each.
            if (!is_in_set(c, i))
                continue;
            printf(first_cube ? "(" : " | (");
            column += first_cube ? 1 : 4;
            print_product(c, PLA, &column);
            putchar(')');
            column += 1;
            first_cube = false;
        }
        printf(";\n\n");
    }
}
