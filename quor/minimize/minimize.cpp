// The entry of minimisation without complement: the kind of minimisation
// chosen by its type.
#include "minimize/minimize_internal.h"
#include "util/util.h"

// The row bound: a complement past it costs time and memory that grow with
// the square of its rows (its rows are made free of contained rows).
long minimize_ros_row_limit = 20000;

namespace {

int gave_up = 0;

set_family_t* minimize_by_type(set_family_t* F, set_family_t* D, int type) {
    switch (type) {
    case 0:
        return nocomp(F, D);
    case 1:
        return snocomp(F, D);
    case 2:
        return dcsimp(F, D);
    default:
        fail("minimize/minimize", 111, "Wrong minimize type");
    }
}

} // namespace

set_family_t* minimize(set_family_t* F, set_family_t* D, int type) {
    /* the unate complements of the reduced off-sets under the row bound */
    unate_row_limit = minimize_ros_row_limit;
    unate_rows_overflow = 0;
    set_family_t* result = minimize_by_type(F, D, type);
    gave_up = unate_rows_overflow;
    unate_row_limit = 0;
    unate_rows_overflow = 0;
    return result;
}

int minimize_gave_up() { return gave_up; }
