// The process-wide cube space: its layout from the variable sizes, its masks
// and scratch cubes, its tear-down, and saving and restoring it.
#include <cstdlib>

#include "espresso/espresso.h"
#include "util/util.h"

// Turns the variable counts and sizes that the caller puts in cube into one numbering of parts,
// then builds the masks, working cubes and count arrays on it. Set-up must come before any
// new_cube call, because new_cube takes its size from num_parts. Tear-down frees what set-up
// allocated but leaves var_size alone. Saving parks the whole space in a single slot so that
// another can be set up, and restoring brings it back.
cube_struct_t cube;
cdata_t cdata;
cube_struct_t temp_cube_save;
cdata_t temp_cdata_save;

namespace {

// Parts the layout needs, or -1 when a cube could not hold them.
long long parts_needed() {
    // Summed in 64 bits so that huge sizes cannot wrap before the limit check. Binary sizes are
    // not read, as set-up overwrites them with 2.
    long long parts = 2LL * cube.num_binary_vars;
    for (int v = cube.num_binary_vars; v < cube.num_vars; v++)
        parts += std::llabs((long long)cube.var_size[v]);
    return parts;
}

} // namespace

void cube_setup() {
    /* sizes */
    if (cube.num_binary_vars < 0 || cube.num_vars < cube.num_binary_vars ||
        parts_needed() > SET_MAX_ELEMENTS)
        fatal("cube size is silly, error in .i/.o or .mv");
    cube.num_multi_vars = cube.num_vars - cube.num_binary_vars;
    cube.output_var = cube.num_multi_vars > 0 ? cube.num_vars - 1 : -1;

    /* part and word ranges of each variable */
    cube.num_parts = 0;
    cube.var_first_part = ALLOC(int, cube.num_vars);
    cube.var_last_part = ALLOC(int, cube.num_vars);
    cube.var_first_word = ALLOC(int, cube.num_vars);
    cube.var_last_word = ALLOC(int, cube.num_vars);
    for (int v = 0; v < cube.num_vars; v++) {
        if (v < cube.num_binary_vars)
            cube.var_size[v] = 2;
        cube.var_first_part[v] = cube.num_parts;
        // The 1 skips the header word. With 3 binary variables and one of 30 parts, the last takes
        // parts 6 to 35, hence words 1 to 2.
        cube.var_first_word[v] = cube.num_parts / 32 + 1;
        // A negative size counts by its magnitude, while var_size keeps the sign.
        cube.num_parts += std::abs(cube.var_size[v]);
        cube.var_last_part[v] = cube.num_parts - 1;
        cube.var_last_word[v] = (cube.num_parts - 1) / 32 + 1;
    }

    /* per-variable masks, binary and multiple-valued parts */
    cube.var_parts = ALLOC(set_t, cube.num_vars);
    cube.var_sparse = ALLOC(int, cube.num_vars);
    cube.binary_parts = new_cube();
    cube.mv_parts = new_cube();
    for (int v = 0; v < cube.num_vars; v++) {
        set_t parts = cube.var_parts[v] = new_cube();
        for (int i = cube.var_first_part[v]; i <= cube.var_last_part[v]; i++)
            set_insert(parts, i);
        if (v < cube.num_binary_vars) {
            set_or(cube.binary_parts, cube.binary_parts, parts);
            cube.var_sparse[v] = 0;
        } else {
            set_or(cube.mv_parts, cube.mv_parts, parts);
            cube.var_sparse[v] = 1;
        }
    }

    /* the word of the last binary variable */
    if (cube.num_binary_vars == 0) {
        cube.binary_last_word = -1;
    } else {
        cube.binary_last_word = cube.var_last_word[cube.num_binary_vars - 1];
        // Each binary variable fills an even and odd bit pair that never straddles a word, so the
        // even bits give one bit per variable. With 17 binary variables the last has parts 32 and
        // 33, giving word 2 and mask 0x1.
        cube.binary_last_mask = cube.binary_parts[cube.binary_last_word] & 0x55555555u;
    }

    /* scratch, full and empty cubes */
    cube.scratch = ALLOC(set_t, CUBE_SCRATCH_COUNT);
    for (int i = 0; i < CUBE_SCRATCH_COUNT; i++)
        cube.scratch[i] = new_cube();
    cube.full_cube = set_fill(new_cube(), cube.num_parts);
    cube.empty_cube = new_cube();

    /* column counts */
    cdata.part_zero_count = ALLOC(int, cube.num_parts);
    cdata.var_zero_count = ALLOC(int, cube.num_vars);
    cdata.var_active_parts = ALLOC(int, cube.num_vars);
    cdata.var_is_unate = ALLOC(int, cube.num_vars);
}

// Call this while num_vars still has its set-up value, since that bounds the loop over var_parts.
void setdown_cube() {
    FREE(cube.var_first_part);
    FREE(cube.var_last_part);
    FREE(cube.var_first_word);
    FREE(cube.var_last_word);
    FREE(cube.var_sparse);
    FREE(cube.binary_parts);
    FREE(cube.mv_parts);
    FREE(cube.full_cube);
    FREE(cube.empty_cube);
    // After a save the pointers are null but num_vars is not, so the loop needs this guard.
    if (cube.var_parts) {
        for (int v = 0; v < cube.num_vars; v++)
            FREE(cube.var_parts[v]);
        FREE(cube.var_parts);
    }
    if (cube.scratch) {
        for (int i = 0; i < CUBE_SCRATCH_COUNT; i++)
            FREE(cube.scratch[i]);
        FREE(cube.scratch);
    }
    FREE(cdata.part_zero_count);
    FREE(cdata.var_zero_count);
    FREE(cdata.var_active_parts);
    FREE(cdata.var_is_unate);
}

void save_cube_struct() {
    // Only the pointers are copied; clearing them below leaves the saved copy as sole owner. A
    // second save overwrites the first.
    temp_cube_save = cube;
    temp_cdata_save = cdata;
    cube.var_first_part = cube.var_last_part = cube.var_size = nullptr;
    cube.var_first_word = cube.var_last_word = nullptr;
    cube.binary_parts = cube.mv_parts = nullptr;
    cube.var_parts = cube.scratch = nullptr;
    cube.full_cube = cube.empty_cube = nullptr;
    cdata.part_zero_count = cdata.var_zero_count = nullptr;
    cdata.var_active_parts = cdata.var_is_unate = nullptr;
}

void restore_cube_struct() {
    // Overwrites the live pointers, so a space set up since the save must be torn down first.
    cube = temp_cube_save;
    cdata = temp_cdata_save;
}
