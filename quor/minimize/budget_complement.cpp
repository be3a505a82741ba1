// Complement of unate covers with a budget: result sets larger than the
// budget are not produced. The special cases of the complement of a cube
// list use it for unate lists.
#include "minimize/minimize_internal.h"
#include "util/util.h"

namespace {

const char* const ncp_no_column_message = "ncp_abs_select_restricted: should not have best_var == -1";

} // namespace

set_family_t* ncp_unate_compl(set_family_t* F, int budget) {
    return unate_compl_within(F, budget, ncp_no_column_message);
}

set_family_t* ncp_unate_complement(set_family_t* F, int budget) {
    return unate_complement_within(F, budget, ncp_no_column_message);
}

int ncp_compl_special_cases(cubelist_t list, set_family_t** result, int budget) {
    return compl_special_cases(list, result, budget, ncp_no_column_message);
}
