// Kernels and sub-kernels of one node found on bit sets of its cube-literal
// and kernel-cube matrices, handed over as cubes of literal columns and
// turned into nodes only where a caller asks for them.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "extract/extract_internal.h"

namespace {

typedef uint64_t word_t;

int words_for(int bits) { return (bits + 63) / 64; }
void add_bit(word_t* set, int i) { set[i / 64] |= word_t(1) << (i % 64); }

// A 0/1 matrix as bit sets: the rows holding each column, the columns of
// each row.
struct bit_matrix_t {
    int rows = 0, cols = 0, row_words = 1, col_words = 1;
    std::vector<word_t> column_rows, row_columns;

    void resize(int row_count, int col_count) {
        rows = row_count;
        cols = col_count;
        row_words = std::max(1, words_for(rows));
        col_words = std::max(1, words_for(cols));
        column_rows.assign((size_t)cols * row_words, 0);
        row_columns.assign((size_t)rows * col_words, 0);
    }
    void insert(int row, int col) {
        add_bit(&column_rows[(size_t)col * row_words], row);
        add_bit(&row_columns[(size_t)row * col_words], col);
    }
    const word_t* rows_of(int col) const { return &column_rows[(size_t)col * row_words]; }
    const word_t* columns_of(int row) const { return &row_columns[(size_t)row * col_words]; }
};

// The prime rectangles of a matrix (at least two rows, every column common
// to them, all rows holding those columns), column by column in increasing
// order and depth first, each reached only from its first column; the
// matrix itself last when no column is in every row. report(rows, columns,
// depth) returns whether to look inside the rectangle; the rectangles
// inside one are one deeper.
template <typename Report> struct rectangle_walk_t {
    const bit_matrix_t& M;
    Report& report;
    std::vector<std::vector<word_t>> scratch; // by depth: rows, common and present columns

    rectangle_walk_t(const bit_matrix_t& matrix, Report& r) : M(matrix), report(r) {}

    word_t* buffer(int depth) {
        while ((int)scratch.size() <= depth)
            scratch.emplace_back((size_t)M.row_words + 2 * M.col_words);
        return scratch[depth].data();
    }

    void below(const word_t* rows, const word_t* taken, int start, int depth) {
        word_t* sub = buffer(depth);
        word_t* common = sub + M.row_words;
        word_t* present = common + M.col_words;

        /* the columns of the rows, not taken, from start on */
        std::fill(present, present + M.col_words, 0);
        for (int w = 0; w < M.row_words; w++)
            for (word_t rest = rows[w]; rest; rest &= rest - 1) {
                const word_t* columns = M.columns_of(64 * w + __builtin_ctzll(rest));
                for (int c = 0; c < M.col_words; c++)
                    present[c] |= columns[c];
            }
        for (int c = 0; c < M.col_words; c++) {
            present[c] &= ~taken[c];
            if (64 * c + 64 <= start)
                present[c] = 0;
            else if (64 * c < start)
                present[c] &= ~word_t(0) << (start - 64 * c);
        }

        for (int c = 0; c < M.col_words; c++)
            for (word_t rest_q = present[c]; rest_q; rest_q &= rest_q - 1) {
                int q = 64 * c + __builtin_ctzll(rest_q);

                /* the rows holding q, at least two */
                const word_t* holding = M.rows_of(q);
                bool one = false, two = false;
                for (int w = 0; w < M.row_words; w++) {
                    word_t both = sub[w] = holding[w] & rows[w];
                    two = two || (both & (both - 1)) || (one && both);
                    one = one || both;
                }
                if (!two)
                    continue;

                /* the columns common to them; one before q was reached first */
                std::fill(common, common + M.col_words, ~word_t(0));
                for (int w = 0; w < M.row_words; w++)
                    for (word_t rest = sub[w]; rest; rest &= rest - 1) {
                        const word_t* columns = M.columns_of(64 * w + __builtin_ctzll(rest));
                        for (int k = 0; k < M.col_words; k++)
                            common[k] &= columns[k];
                    }
                bool reached_before = false;
                for (int k = 0; k < M.col_words && 64 * k < q && !reached_before; k++) {
                    word_t fresh = common[k] & ~taken[k];
                    reached_before = fresh && 64 * k + __builtin_ctzll(fresh) < q;
                }
                if (reached_before)
                    continue;

                if (report(sub, common, depth))
                    below(sub, common, q, depth + 1);
            }
    }

    void run() {
        std::vector<word_t> all(M.row_words, 0), none(M.col_words, 0);
        for (int r = 0; r < M.rows; r++)
            add_bit(all.data(), r);
        below(all.data(), none.data(), 0, 0);

        /* the whole matrix, when no column is in every row */
        bool full_column = false;
        for (int c = 0; c < M.cols && !full_column && M.rows > 0; c++)
            full_column = std::equal(all.begin(), all.end(), M.rows_of(c));
        if (!full_column)
            (void)report(all.data(), none.data(), 0);
    }
};

template <typename Report> void walk_rectangles(const bit_matrix_t& M, Report report) {
    rectangle_walk_t<Report> walk(M, report);
    walk.run();
}

// A node's cube-literal matrix: one row per cube with a literal, column 2i
// the literal of the node's i-th distinct fanin, 2i + 1 its complement (the
// numbering of ex_node_to_sm under ex_setup_globals_single).
struct node_matrix_t {
    bit_matrix_t M;
    std::vector<node_t*> column_nodes; // by column / 2
};

// The nodes of a node's literal columns: its distinct fanins, then the node
// itself.
std::vector<node_t*> column_nodes_of(node_t* node) {
    std::vector<node_t*> column_nodes;
    for (int i = 0; i < node->nin; i++)
        if (std::find(column_nodes.begin(), column_nodes.end(), node->fanin[i]) == column_nodes.end())
            column_nodes.push_back(node->fanin[i]);
    column_nodes.push_back(node);
    return column_nodes;
}

void node_to_bits(node_t* node, node_matrix_t* matrix) {
    matrix->column_nodes = column_nodes_of(node);
    const std::vector<node_t*>& nodes = matrix->column_nodes;
    std::vector<int> column(node->nin);
    for (int i = 0; i < node->nin; i++)
        column[i] = 2 * (int)(std::find(nodes.begin(), nodes.end(), node->fanin[i]) - nodes.begin());

    /* the cubes that have a literal */
    std::vector<int> rows;
    for (int c = 0; c < node->F->count; c++) {
        set_t cube = sf_set(node->F, c);
        for (int i = 0; i < node->nin && (rows.empty() || rows.back() != c); i++)
            if (node_get_literal(cube, i) != 2)
                rows.push_back(c);
    }
    matrix->M.resize((int)rows.size(), 2 * (int)matrix->column_nodes.size());
    for (int r = 0; r < (int)rows.size(); r++) {
        set_t cube = sf_set(node->F, rows[r]);
        for (int i = 0; i < node->nin; i++) {
            int literal = node_get_literal(cube, i);
            if (literal != 2)
                matrix->M.insert(r, column[i] + (literal == 0 ? 1 : 0));
        }
    }
}

// Cubes gathered one after another, each `words` words of literal columns.
struct cube_list_t {
    int words = 1;
    std::vector<word_t> bits;

    int count() const { return (int)(bits.size() / words); }
    void add(const word_t* cube) { bits.insert(bits.end(), cube, cube + words); }
    ex_kernel_cubes_t view() const { return {count(), words, bits.data()}; }
};

// The kernel of a rectangle of the cube-literal matrix: its rows without
// the rectangle's columns, rows left without a literal dropped.
void kernel_cubes(const bit_matrix_t& M, const word_t* rows, const word_t* taken, cube_list_t* kernel) {
    kernel->words = M.col_words;
    kernel->bits.clear();
    std::vector<word_t> cube(M.col_words);
    for (int w = 0; w < M.row_words; w++)
        for (word_t rest = rows[w]; rest; rest &= rest - 1) {
            const word_t* columns = M.columns_of(64 * w + __builtin_ctzll(rest));
            word_t any = 0;
            for (int c = 0; c < M.col_words; c++)
                any |= cube[c] = columns[c] & ~taken[c];
            if (any)
                kernel->add(cube.data());
        }
}

// Level 0: two cubes or more, no literal in two of them.
bool is_level0(const cube_list_t& kernel) {
    if (kernel.count() < 2)
        return false;
    std::vector<word_t> seen(kernel.words, 0);
    for (int k = 0; k < kernel.count(); k++)
        for (int c = 0; c < kernel.words; c++) {
            word_t bits = kernel.bits[(size_t)k * kernel.words + c];
            if (seen[c] & bits)
                return false;
            seen[c] |= bits;
        }
    return true;
}

// The kernel-cube matrix of one node: its kernels (level 0 only unless
// `all`) as rows over their distinct cubes numbered in order of first
// sight, with the co-kernel of each row.
struct kernel_cube_bits_t {
    bit_matrix_t M;
    cube_list_t cubes, co_kernels;
};

// The cubes of a cube list numbered in order of first sight: an open
// hash table of their numbers.
struct cube_numbers_t {
    cube_list_t* cubes;
    std::vector<int> slots; // a cube's number, or -1
    size_t mask = 0;

    explicit cube_numbers_t(cube_list_t* list) : cubes(list) { rehash(64); }

    size_t hash(const word_t* cube) const {
        uint64_t hash = 0;
        for (int c = 0; c < cubes->words; c++)
            hash = (hash ^ cube[c]) * 0x9E3779B97F4A7C15ull;
        return (size_t)(hash ^ (hash >> 29) ^ (hash >> 47)) & mask;
    }
    const word_t* cube(int number) const { return &cubes->bits[(size_t)number * cubes->words]; }
    bool same_cube(const word_t* a, const word_t* b) const {
        for (int c = 0; c < cubes->words; c++)
            if (a[c] != b[c])
                return false;
        return true;
    }
    void rehash(size_t size) {
        slots.assign(size, -1);
        mask = size - 1;
        for (int number = 0; number < cubes->count(); number++) {
            size_t slot = hash(cube(number));
            while (slots[slot] >= 0)
                slot = (slot + 1) & mask;
            slots[slot] = number;
        }
    }
    // The number of the cube, added to the list when new.
    int number_of(const word_t* c) {
        size_t slot = hash(c);
        for (; slots[slot] >= 0; slot = (slot + 1) & mask)
            if (same_cube(c, cube(slots[slot])))
                return slots[slot];
        int number = cubes->count();
        cubes->add(c);
        slots[slot] = number;
        if (2 * (size_t)cubes->count() > slots.size())
            rehash(2 * slots.size());
        return number;
    }
};

// Enters the kernels (level 0 only unless `all`) one by one, then builds
// the matrix.
struct kernel_cube_recorder_t {
    kernel_cube_bits_t* kcm;
    int all;
    cube_numbers_t index;
    std::vector<std::vector<int>> kernel_rows;

    kernel_cube_recorder_t(kernel_cube_bits_t* matrix, int all_levels, int words)
        : kcm(matrix), all(all_levels), index(&matrix->cubes) {
        kcm->cubes.words = kcm->co_kernels.words = words;
    }

    void record(const cube_list_t& kernel, const word_t* co_kernel) {
        if (!all && !is_level0(kernel))
            return;
        std::vector<int> row;
        for (int k = 0; k < kernel.count(); k++)
            row.push_back(index.number_of(&kernel.bits[(size_t)k * kernel.words]));
        kernel_rows.push_back(row);
        kcm->co_kernels.add(co_kernel);
    }

    // A cube of one kernel only is in no rectangle of two kernels or more,
    // nor is a kernel left without other cubes: both are left out of the
    // matrix, the rest keeping their order.
    void finish() {
        /* the kernels each cube is in */
        std::vector<int> uses(kcm->cubes.count(), 0);
        for (std::vector<int>& row : kernel_rows) {
            std::sort(row.begin(), row.end());
            row.erase(std::unique(row.begin(), row.end()), row.end());
            for (int j : row)
                uses[j]++;
        }

        /* the cubes of two kernels or more, and the kernels holding one */
        std::vector<int> column(uses.size(), -1);
        cube_list_t cubes, co_kernels;
        cubes.words = co_kernels.words = kcm->cubes.words;
        for (int j = 0; j < (int)uses.size(); j++)
            if (uses[j] >= 2) {
                column[j] = cubes.count();
                cubes.add(&kcm->cubes.bits[(size_t)j * cubes.words]);
            }
        std::vector<std::vector<int>> rows;
        for (int k = 0; k < (int)kernel_rows.size(); k++) {
            std::vector<int> row;
            for (int j : kernel_rows[k])
                if (column[j] >= 0)
                    row.push_back(column[j]);
            if (row.empty())
                continue;
            rows.push_back(row);
            co_kernels.add(&kcm->co_kernels.bits[(size_t)k * co_kernels.words]);
        }
        kcm->cubes = cubes;
        kcm->co_kernels = co_kernels;

        kcm->M.resize((int)rows.size(), cubes.count());
        for (int k = 0; k < (int)rows.size(); k++)
            for (int j : rows[k])
                kcm->M.insert(k, j);
    }
};

void kernel_cube_matrix_bits(const node_matrix_t& node, int all, kernel_cube_bits_t* kcm) {
    const bit_matrix_t& M = node.M;
    kernel_cube_recorder_t recorder(kcm, all, M.col_words);
    if (M.rows > 0) {
        cube_list_t kernel;
        walk_rectangles(M, [&](const word_t* rows, const word_t* taken, int) {
            kernel_cubes(M, rows, taken, &kernel);
            recorder.record(kernel, taken);
            return true;
        });
    }
    recorder.finish();
}

// The listed cubes of a cube list, in increasing order.
void chosen_cubes(const cube_list_t& from, const word_t* chosen, int count, cube_list_t* to) {
    to->words = from.words;
    to->bits.clear();
    for (int w = 0; w < words_for(count); w++)
        for (word_t rest = chosen[w]; rest; rest &= rest - 1)
            to->add(&from.bits[(size_t)(64 * w + __builtin_ctzll(rest)) * from.words]);
}

// The node of cubes of literal columns, column 2i standing for
// column_nodes[i]: one fanin per node met, in column order, one cube per
// cube given (as cubes_to_node builds it).
node_t* cubes_to_node_of(const cube_list_t& cubes, const std::vector<node_t*>& column_nodes) {
    std::vector<int> columns, ends;
    for (int k = 0; k < cubes.count(); k++) {
        for (int c = 0; c < cubes.words; c++)
            for (word_t rest = cubes.bits[(size_t)k * cubes.words + c]; rest; rest &= rest - 1)
                columns.push_back(64 * c + __builtin_ctzll(rest));
        ends.push_back((int)columns.size());
    }
    return columns_to_node(columns, ends, [&](int i) { return column_nodes[i]; });
}

// The walks of ex_kernel_gen and ex_subkernel_gen with what each kernel
// hands over: its cubes, and the co-kernel cubes of the rectangle.
template <typename Visit> void kernel_walk(node_t* node, Visit visit) {
    node_matrix_t matrix;
    node_to_bits(node, &matrix);
    const bit_matrix_t& M = matrix.M;
    cube_list_t kernel, co_kernel;
    co_kernel.words = M.col_words;
    walk_rectangles(M, [&](const word_t* rows, const word_t* taken, int) {
        kernel_cubes(M, rows, taken, &kernel);
        co_kernel.bits.assign(taken, taken + M.col_words);
        return visit(matrix, kernel, co_kernel) != 0;
    });
}

// The sub-kernels of the kernel-cube matrix with what each hands over: its
// cubes, and the co-kernels of the kernels it is common to.
template <typename Visit>
void subkernels_of(const node_matrix_t& matrix, const kernel_cube_bits_t& kcm, Visit visit) {
    cube_list_t subkernel, co_kernels;
    walk_rectangles(kcm.M, [&](const word_t* rows, const word_t* taken, int) {
        chosen_cubes(kcm.cubes, taken, kcm.M.cols, &subkernel);
        if (subkernel.count() == 0)
            return true;
        return visit(matrix, subkernel, [&]() -> const cube_list_t& {
                   chosen_cubes(kcm.co_kernels, rows, kcm.M.rows, &co_kernels);
                   return co_kernels;
               }) != 0;
    });
}

template <typename Visit> void subkernel_walk(node_t* node, int all, Visit visit) {
    node_matrix_t matrix;
    node_to_bits(node, &matrix);
    kernel_cube_bits_t kcm;
    kernel_cube_matrix_bits(matrix, all, &kcm);
    subkernels_of(matrix, kcm, visit);
}

} // namespace

void ex_kernel_gen(node_t* node, ex_kernel_fn_t fn, void* arg) {
    ex_setup_globals_single(node);
    kernel_walk(node, [&](const node_matrix_t& matrix, const cube_list_t& kernel,
                          const cube_list_t& co_kernel) {
        /* the function itself has the constant 1 as co-kernel */
        bool none = std::all_of(co_kernel.bits.begin(), co_kernel.bits.end(),
                                [](word_t w) { return w == 0; });
        node_t* co = none ? node_constant(1) : cubes_to_node_of(co_kernel, matrix.column_nodes);
        return fn(cubes_to_node_of(kernel, matrix.column_nodes), co, arg);
    });
    ex_free_globals(0);
}

void ex_subkernel_gen(node_t* node, ex_kernel_fn_t fn, int all, void* arg) {
    ex_setup_globals_single(node);
    subkernel_walk(node, all, [&](const node_matrix_t& matrix, const cube_list_t& subkernel,
                                  auto co_kernels) {
        node_t* kernel = cubes_to_node_of(subkernel, matrix.column_nodes);
        return fn(kernel, cubes_to_node_of(co_kernels(), matrix.column_nodes), arg);
    });
    ex_free_globals(0);
}

void ex_kernel_cubes_gen(node_t* node, ex_kernel_cubes_fn_t fn, void* arg) {
    ex_setup_globals_single(node);
    kernel_walk(node, [&](const node_matrix_t&, const cube_list_t& kernel, const cube_list_t&) {
        ex_kernel_cubes_t view = kernel.view();
        return fn(&view, arg);
    });
    ex_free_globals(0);
}

void ex_subkernel_cubes_gen(node_t* node, ex_kernel_cubes_fn_t fn, int all, void* arg) {
    ex_setup_globals_single(node);
    subkernel_walk(node, all, [&](const node_matrix_t&, const cube_list_t& subkernel, auto) {
        ex_kernel_cubes_t view = subkernel.view();
        return fn(&view, arg);
    });
    ex_free_globals(0);
}

node_t* ex_kernel_cubes_to_node(node_t* node, const ex_kernel_cubes_t* kernel) {
    cube_list_t cubes;
    cubes.words = kernel->words;
    cubes.bits.assign(kernel->bits, kernel->bits + (size_t)kernel->count * kernel->words);
    return cubes_to_node_of(cubes, column_nodes_of(node));
}

void ex_kernel_and_subkernel_cubes_gen(node_t* node, ex_kernel_cubes_fn_t fn, void* arg) {
    ex_setup_globals_single(node);
    node_matrix_t matrix;
    node_to_bits(node, &matrix);
    const bit_matrix_t& M = matrix.M;

    /* the kernels, each entered in the kernel-cube matrix too; the walk
       goes on below a kernel whose callback said 0, without calling it */
    kernel_cube_bits_t kcm;
    kernel_cube_recorder_t recorder(&kcm, 0, M.col_words);
    cube_list_t kernel;
    int quiet_below = -1;
    walk_rectangles(M, [&](const word_t* rows, const word_t* taken, int depth) {
        kernel_cubes(M, rows, taken, &kernel);
        if (M.rows > 0)
            recorder.record(kernel, taken);
        if (quiet_below >= 0 && depth > quiet_below)
            return true;
        ex_kernel_cubes_t view = kernel.view();
        quiet_below = fn(&view, arg) ? -1 : depth;
        return true;
    });
    recorder.finish();

    /* the level-0 sub-kernels */
    subkernels_of(matrix, kcm, [&](const node_matrix_t&, const cube_list_t& subkernel, auto) {
        ex_kernel_cubes_t view = subkernel.view();
        return fn(&view, arg);
    });
    ex_free_globals(0);
}
