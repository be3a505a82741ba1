// Functions the BDD workloads build.
#include "functions.h"

#include <cstdio>
#include <cstdlib>

// Builds decision diagrams for the n-queens board and for binary addition and multiplication.
// References are passed by hand: conjoin_into uses up both edges it is given, so callers must not
// release g afterwards, while add only borrows its operands. multiply chains add over shifted
// rows, releasing each old sum as it goes. free_arithmetic must come last, since it frees the
// manager that the edges belong to.
void conjoin_into(dd_manager_t* m, dd_edge_t* r, dd_edge_t g) {
    dd_edge_t next = dd_and(m, *r, g);
    if (next == DD_NO_EDGE) {
        fprintf(stderr, "out of memory\n");
        exit(1);
    }
    dd_deref(m, *r);
    dd_deref(m, g);
    *r = next;
}

dd_edge_t queens_board(dd_manager_t* m, int n) {
    auto square = [&](int row, int column) { return dd_var(m, row * n + column); };
    // One is neutral for AND, so n = 0 returns DD_ONE.
    dd_edge_t board = DD_ONE;
    /* some queen in every row */
    for (int row = 0; row < n; row++) {
        dd_edge_t some = DD_ZERO;
        for (int column = 0; column < n; column++) {
            dd_edge_t x = square(row, column);
            dd_edge_t next = dd_or(m, some, x);
            dd_deref(m, some);
            dd_deref(m, x);
            some = next;
        }
        conjoin_into(m, &board, some);
    }
    /* a queen on a square excludes its row, column and both diagonals */
    for (int row = 0; row < n; row++) {
        for (int column = 0; column < n; column++) {
            dd_edge_t free_lines = DD_ONE;
            for (int r = 0; r < n; r++) {
                for (int c = 0; c < n; c++) {
                    if (r == row && c == column)
                        continue;
                    // Equal differences or sums mark a shared diagonal: for (0, 1), square (2, 3)
                    // matches with difference -1.
                    if (r == row || c == column || r - c == row - column || r + c == row + column)
                        conjoin_into(m, &free_lines, dd_not(square(r, c)));
                }
            }
            dd_edge_t here = square(row, column);
            // "here implies free_lines", written as NOT here OR free_lines. The complement shares
            // the reference of here, so only here is released.
            dd_edge_t implication = dd_or(m, dd_not(here), free_lines);
            dd_deref(m, here);
            dd_deref(m, free_lines);
            conjoin_into(m, &board, implication);
        }
    }
    return board;
}

Operands interleaved_operands(dd_manager_t* m, int bits) {
    Operands o;
    for (int i = 0; i < bits; i++) {
        o.a.push_back(dd_var(m, 2 * i));
        o.b.push_back(dd_var(m, 2 * i + 1));
    }
    return o;
}

std::vector<dd_edge_t> add(dd_manager_t* m, const std::vector<dd_edge_t>& x,
                           const std::vector<dd_edge_t>& y, dd_edge_t* carry_out) {
    std::vector<dd_edge_t> sum;
    dd_edge_t carry = DD_ZERO;
    for (size_t i = 0; i < x.size(); i++) {
        // With x, y and carry all 1: half = 0, sum = 1, both = 1, propagated = 0, next carry = 1.
        dd_edge_t half = dd_xor(m, x[i], y[i]);
        sum.push_back(dd_xor(m, half, carry));
        dd_edge_t both = dd_and(m, x[i], y[i]);
        dd_edge_t propagated = dd_and(m, half, carry);
        dd_edge_t next = dd_or(m, both, propagated);
        for (dd_edge_t e : {half, both, propagated, carry})
            dd_deref(m, e);
        carry = next;
    }
    if (carry_out)
        *carry_out = carry;
    else
        dd_deref(m, carry);
    return sum;
}

std::vector<dd_edge_t> multiply(dd_manager_t* m, const Operands& o) {
    int bits = (int)o.a.size();
    // Double width holds every partial sum (for 2 bits, 3 * 3 = 9 < 16), so the carry dropped
    // below is constant zero.
    std::vector<dd_edge_t> product(2 * bits, DD_ZERO);
    for (int i = 0; i < bits; i++) {
        std::vector<dd_edge_t> row(2 * bits, DD_ZERO);
        // Bit j of a times bit i of b has weight i + j, at most 2 * bits - 2.
        for (int j = 0; j < bits; j++)
            row[i + j] = dd_and(m, o.a[j], o.b[i]);
        std::vector<dd_edge_t> next = add(m, product, row, nullptr);
        for (int k = 0; k < 2 * bits; k++) {
            dd_deref(m, product[k]);
            dd_deref(m, row[k]);
        }
        // Copies the edges without adding references; product now owns those of next.
        product = next;
    }
    return product;
}

void free_arithmetic(dd_manager_t* m, const std::vector<dd_edge_t>& outputs, const Operands& o) {
    for (dd_edge_t e : outputs)
        dd_deref(m, e);
    for (size_t i = 0; i < o.a.size(); i++) {
        dd_deref(m, o.a[i]);
        dd_deref(m, o.b[i]);
    }
    dd_manager_free(m);
}
