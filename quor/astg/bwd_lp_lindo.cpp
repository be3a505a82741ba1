// The hazard-removal linear program solved by the outside LINDO solver.
#include <cstdio>

#include "array/array.h"
#include "astg/astg.h"
#include "quor.h"

double solve_by_lindo(array_t* constraints, array_t* objective, array_t* names) {
    (void)constraints;
    (void)objective;
    (void)names;
    fprintf(quorerr, "astg_slow: the LINDO route is not available yet\n");
    return -2.0;
}
