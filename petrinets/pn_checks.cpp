// Message texts of the consistency and safety checks.
#include "petrinets/pn_checks.h"

// The names arrive already joined: a count of 2 with "t1, t4" ends in "2 transition(s) with empty
// preset: t1, t4".
std::string empty_tr_preset(std::size_t count, const std::string& names) {
    return "the net contains " + std::to_string(count) +
           " transition(s) with empty preset: " + names;
}

std::string unsafe_init_marking(const std::string& names) {
    return "the initial marking is not safe: place(s) " + names;
}

namespace {
// Common prefix of the structural messages. It is a plain array, so each user adds a std::string
// to it first; two character arrays cannot be joined with +.
const char inconsistent[] = "inconsistent net structure: ";
}

std::string inconsistent_numbering(const char* kind, const std::string& name, std::uint32_t number,
                                   std::size_t position) {
    return inconsistent + std::string(kind) + " " + name + " has number " + std::to_string(number) +
           " at position " + std::to_string(position);
}

std::string foreign_adjacent_node(const char* kind, const std::string& name, const char* arc_list,
                                  const char* adjacent_kind) {
    // Of the words kind_word returns, only "event" needs "an", so testing the first letter is
    // enough.
    const char* article = adjacent_kind[0] == 'e' ? " an " : " a ";
    return inconsistent + std::string("the ") + arc_list + " of " + kind + " " + name +
           " holds a node that is not" + article + adjacent_kind + " of the net";
}

std::string repeated_arc(const std::string& from, const std::string& to, const char* kind,
                         const std::string& name, const char* arc_list) {
    // The caller passes the ends in arc direction; for a preset the adjacent node comes first.
    return inconsistent + std::string("the arc ") + from + "->" + to + " is listed twice in the " +
           arc_list + " of " + kind + " " + name;
}

// The direction is independent of the recording end: p1->t1 may be recorded at transition t1 but
// not at place p1.
std::string one_sided_arc(const std::string& from, const std::string& to, const char* recorded_kind,
                          const std::string& recorded_name, const char* missing_kind,
                          const std::string& missing_name) {
    return inconsistent + std::string("the arc ") + from + "->" + to + " is recorded at " +
           recorded_kind + " " + recorded_name + " but not at " + missing_kind + " " + missing_name;
}
