// Changing the layout of the cube space under a PLA: saving a layout and
// setting it up again, new part sizes, a resized output variable, and a
// phase cube carried over to a new layout.
#include <cstring>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

int* copy_of(const int* values, int n) {
    int* copy = ALLOC(int, n);
    if (n > 0)
        memcpy(copy, values, sizeof(int) * n);
    return copy;
}

} // namespace

// The arrays are deep copies, so they outlive set_up_space, which frees cube.var_size.
cube_layout_t save_layout() {
    cube_layout_t layout;
    layout.num_vars = cube.num_vars;
    layout.num_binary_vars = cube.num_binary_vars;
    layout.var_size = copy_of(cube.var_size, cube.num_vars);
    layout.var_sparse = copy_of(cube.var_sparse, cube.num_vars);
    return layout;
}

// Consumes the layout, so it can be restored only once: var_size passes to the cube, hence the
// pointer is cleared and not freed, while the sparse flags are copied and released.
void restore_layout(cube_layout_t* layout) {
    set_up_space(layout->num_vars, layout->num_binary_vars, layout->var_size);
    memcpy(cube.var_sparse, layout->var_sparse, sizeof(int) * cube.num_vars);
    FREE(layout->var_sparse);
    layout->var_size = nullptr;
}

// Takes ownership of var_size and frees the old array, so never pass cube.var_size itself. The old
// space is taken down while its sizes still stand.
void set_up_space(int num_vars, int num_binary_vars, int* var_size) {
    setdown_cube();
    FREE(cube.var_size);
    cube.var_size = var_size;
    cube.num_vars = num_vars;
    cube.num_binary_vars = num_binary_vars;
    cube_setup();
}

// The sparse flags are saved and put back around the rebuild; the last variable's size changes in
// place.
void resize_output_var(int added) {
    int* sparse = copy_of(cube.var_sparse, cube.num_vars);
    setdown_cube();
    cube.var_size[cube.num_vars - 1] += added;
    cube_setup();
    memcpy(cube.var_sparse, sparse, sizeof(int) * cube.num_vars);
    FREE(sparse);
}

// Runs under the new layout, so the old first output part must be passed in. With old_first_output
// 10 and source {2, -1}, output 0 is dropped if old part 12 is absent, and output 1 stays set. The
// caller owns the result.
set_t carry_phase(const unsigned int* old_phase, int old_first_output, const int* source) {
    set_t phase = set_copy(new_cube(), cube.full_cube);
    if (cube.output_var == -1)
        return phase;
    int first = cube.var_first_part[cube.output_var];
    for (int k = 0; first + k <= cube.var_last_part[cube.output_var]; k++)
        if (source[k] >= 0 && !is_in_set(old_phase, old_first_output + source[k]))
            set_remove(phase, first + k);
    return phase;
}

// Maps each output to itself, so the old phase must cover every current output; it is freed only
// after being read.
void carry_phase_unchanged_outputs(PLA_t* PLA, int old_first_output) {
    int outputs = cube.output_var != -1 ? cube.var_size[cube.output_var] : 0;
    int* source = ALLOC(int, outputs);
    for (int k = 0; k < outputs; k++)
        source[k] = k;
    set_t phase = carry_phase(PLA->phase, old_first_output, source);
    FREE(source);
    FREE(PLA->phase);
    PLA->phase = phase;
}
