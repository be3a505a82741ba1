// Message texts of the structural warnings.
#include "petrinets/pn_warnings.h"

std::string empty_tr_postset(std::size_t count, const std::string& names) {
    return "the net contains " + std::to_string(count) +
           " transition(s) with empty postset: " + names;
}

// The caller passes the preset size once it has found the postset equally large, so the one number
// holds for both sides.
std::string preset_equal_postset(const std::string& name, std::size_t count) {
    return "*T=T* for transition " + name + "; |*T|=" + std::to_string(count);
}

std::string preset_is_a_subset_of_postset(const std::string& name) {
    // Such a transition gives back all it consumes and marks further places, so once enabled it
    // could fire repeatedly and pile up tokens.
    return "*T<T* for transition " + name + "; the net may be unbounded";
}

std::string isolated_places(std::size_t count, const std::string& names) {
    return "the net contains " + std::to_string(count) + " isolated place(s): " + names;
}

// An unmarked isolated place is named here as well as in isolated_places.
std::string empty_source_places(std::size_t count, const std::string& names) {
    return "the net contains " + std::to_string(count) +
           " unmarked place(s) with no producing arcs: " + names;
}
