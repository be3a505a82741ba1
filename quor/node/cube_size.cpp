// Sizing of the minimiser's cube space for node operations: a space for 100
// binary variables is built once and shrunk in place to each operation's size.
#include "espresso/espresso.h"
#include "node/node.h"
#include "util/util.h"

namespace {

// Variables of the space that is built once and then shrunk in place.
constexpr int shrinkable_vars = 100;

// 1 while the space in place was built for 100 binary variables here and may
// be shrunk in place.
int called_before = 0;

// The space this file built is recognised by its part-size array, which only
// this file allocates and releases; built_vars is the size it was built for.
// Spaces set up by anyone else (a PLA read, for instance) are never resized
// or torn down as if they were this one.
int *built_var_size = nullptr;
int built_vars = 0;

bool space_exists() {
    return cube.full_cube != nullptr;
}

bool space_is_ours() {
    return space_exists() && built_var_size != nullptr && cube.var_size == built_var_size;
}

bool space_is_shrinkable() {
    return called_before && space_is_ours() && built_vars == shrinkable_vars;
}

// Tears the space in place down and releases its part-size array. Our own
// space first gets back the counts it was built with, so that everything
// the build allocated is released.
void tear_down_space() {
    if (!space_exists()) return;
    if (space_is_ours()) {
        cube.num_vars = cube.num_binary_vars = built_vars;
        built_var_size = nullptr;
    }
    setdown_cube();
    FREE(cube.var_size);
}

// Builds a space of exactly n binary variables.
void build_space(int n) {
    cube.num_vars = cube.num_binary_vars = n;
    cube.var_size = ALLOC(int, n);
    cube_setup();
    built_var_size = cube.var_size;
    built_vars = n;
}

// Shrinks the 100-variable space in place to n binary variables.
void shrink_space(int n) {
    cube.num_vars = cube.num_binary_vars = n;
    cube.num_parts = 2 * n;
    cube.num_multi_vars = 0;
    cube.output_var = -1;

    /* masks and scratch cubes span the words of the new full cube */
    set_fill(cube.full_cube, cube.num_parts);
    set_fill(cube.binary_parts, cube.num_parts);
    unsigned int header = cube.full_cube[0];
    for (int v = 0; v < n; v++)
        cube.var_parts[v][0] = header;
    for (int i = 0; i < CUBE_SCRATCH_COUNT; i++)
        cube.scratch[i][0] = header;
    cube.empty_cube[0] = header;
    cube.mv_parts[0] = header;

    /* the word of the last binary variable */
    if (n == 0) {
        cube.binary_last_word = -1;
        cube.binary_last_mask = 0;
    } else {
        cube.binary_last_word = cube.var_last_word[n - 1];
        cube.binary_last_mask = cube.binary_parts[cube.binary_last_word] & 0x55555555u;
    }
}

} // namespace

int define_cube_size(int n) {
    /* a space of n binary variables already in place */
    if (space_exists() && cube.num_binary_vars == n) {
        if (cube.num_vars == n) return 0;
        if (n > shrinkable_vars) {
            called_before = 0;
            return 0;
        }
    }

    /* large spaces are built for their exact size */
    if (n > shrinkable_vars) {
        tear_down_space();
        build_space(n);
        called_before = 0;
        return 0;
    }

    /* the 100-variable space, built once */
    if (!space_exists()) {
        build_space(shrinkable_vars);
        called_before = 1;
    } else if (!space_is_shrinkable()) {
        if (space_is_ours() && built_vars == shrinkable_vars &&
            cube.num_binary_vars == shrinkable_vars && cube.num_vars == shrinkable_vars) {
            called_before = 1;
        } else {
            tear_down_space();
            build_space(shrinkable_vars);
            called_before = 1;
        }
    }

    shrink_space(n);
    return 0;
}

void undefine_cube_size() {
    /* with no space in place only the recorded counts go back to 100 */
    if (!space_exists() && cube.num_binary_vars <= shrinkable_vars)
        cube.num_vars = cube.num_binary_vars = shrinkable_vars;
    tear_down_space();
}

int cautious_define_cube_size(int n) {
    if (!(space_exists() && cube.num_binary_vars == n)) {
        tear_down_space();
        build_space(n);
    }
    called_before = 0;
    return 0;
}
