// The entry of minimisation without complement: the kind of minimisation
// chosen by its type.
#include "minimize/minimize_internal.h"
#include "util/util.h"

set_family_t* minimize(set_family_t* F, set_family_t* D, int type) {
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
