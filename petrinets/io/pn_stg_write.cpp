// Writing an STG as .g text: declarations, graph lines with implicit places
// as direct arcs, and the initial marking.
#include "petrinets/io/pn_stg_write.h"

#include <string>

#include "petrinets/pn_stg.h"

namespace PetriNets {

namespace {

const char* const type2str[] = {".inputs", ".outputs", ".internal", ".dummy"};

// A transition's name without the type prefix of the .mci format ("O.a+"
// is written "a+"); other names as stored.
std::string written_name(const STGtransition* transition) {
    const std::string& name = transition->name;
    bool prefixed = name.size() > 1 && name[1] == '.' &&
                    (name[0] == 'O' || name[0] == 'd' || name[0] == 'I' || name[0] == 'i');
    return prefixed ? name.substr(2) : name;
}

// A place with exactly one transition before and one after it, whatever
// its name: written as an arc between the two.
bool is_implicit(const STGplace* place) {
    return place->preset.size() == 1 && place->postset.size() == 1;
}

} // namespace

bool writeSTG(const STGNet& net, std::ostream& out) {
    /* signal declarations, one line per type that has signals */
    for (int type = STGsignal::INPUT; type <= STGsignal::DUMMY; ++type) {
        bool declared = false;
        for (const STGsignal* signal : net.signals) {
            if (signal->type != type)
                continue;
            if (!declared)
                out << "\n" << type2str[type];
            declared = true;
            out << " " << signal->name;
        }
    }
    out << "\n\n.graph";

    /* lines of the places that are not implicit and lead somewhere */
    for (const STGplace* place : net.places) {
        if (is_implicit(place) || place->postset.empty())
            continue;
        out << "\n" << place->name;
        for (const STGtransition* transition : place->postset)
            out << " " << written_name(transition);
    }

    /* lines of the transitions, implicit places as their post-transition */
    for (const STGtransition* transition : net.transitions) {
        if (transition->postset.empty())
            continue;
        out << "\n" << written_name(transition);
        for (const STGplace* place : transition->postset) {
            if (is_implicit(place))
                out << " " << written_name(place->postset[0]);
            else
                out << " " << place->name;
        }
    }

    /* the initial marking */
    out << "\n\n.marking {";
    for (const STGplace* place : net.places) {
        if (place->tokens == 0)
            continue;
        if (is_implicit(place))
            out << " " << pl_pair(written_name(place->preset[0]), written_name(place->postset[0]));
        else
            out << " " << place->name;
        if (place->tokens > 1)
            out << "=" << place->tokens;
    }
    out << " }\n.end\n";
    out.flush();
    return !out.fail();
}

} // namespace PetriNets
