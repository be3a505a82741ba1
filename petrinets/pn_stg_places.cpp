// Removal of places with their arcs, and the search for duplicate places.
#include "petrinets/pn_stg_places.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace PetriNets {

template <class Place, class Transition, class Serialisation, class OriginalPolicy>
void Net<Place, Transition, Serialisation, OriginalPolicy>::remove_places(
    const std::vector<Place*>& list) {
    if (list.empty())
        return;
    std::unordered_set<const Place*> removed(list.begin(), list.end(), list.size());

    /* drop the arcs between transitions and the removed places */
    auto is_removed = [&removed](const Place* place) { return removed.count(place) != 0; };
    for (Transition* transition : transitions) {
        if (!transition)
            continue;
        transition->preset.erase_remove_if(is_removed);
        transition->postset.erase_remove_if(is_removed);
    }

    /* take the places out (each once, even when listed twice); they stay
       with the net until it is destroyed */
    for (Place* place : list) {
        if (removed.erase(place) == 0)
            continue;
        places[place->number] = nullptr;
    }

    /* close the gaps and renumber */
    places.erase(std::remove(places.begin(), places.end(), nullptr), places.end());
    for (std::size_t i = 0; i < places.size(); ++i)
        places[i]->number = static_cast<std::uint32_t>(i);
}

template void Net<STGplace, STGtransition, STGSerialisationPolicy, PolNoOriginalNet>::remove_places(
    const std::vector<STGplace*>& list);

namespace {

// Places with the same preset and postset, both sorted by number, are
// equal keys.
template <class Place> struct SameArcs {
    bool operator()(const Place* a, const Place* b) const {
        return std::equal(a->preset.begin(), a->preset.end(), b->preset.begin(), b->preset.end()) &&
               std::equal(a->postset.begin(), a->postset.end(), b->postset.begin(),
                          b->postset.end());
    }
};

template <class Place> struct ArcsHash {
    std::size_t operator()(const Place* place) const {
        std::size_t h = place->preset.size() * 0x9E3779B9u + place->postset.size();
        auto mix = [&h](std::uint32_t number) { h = h * 1000003u ^ number; };
        for (const auto* transition : place->preset)
            mix(transition->number);
        mix(UINT32_MAX); // between the two lists
        for (const auto* transition : place->postset)
            mix(transition->number);
        return h;
    }
};

} // namespace

template <class NetT> std::vector<typename NetT::place_type*> find_duplicate_places(NetT& net) {
    using Place = typename NetT::place_type;
    net.sort_nodes();

    /* the first place of each key stands for the key; it maps to the place
       that stays so far */
    std::unordered_map<const Place*, Place*, ArcsHash<Place>, SameArcs<Place>> representative;
    representative.reserve(net.places.size());
    std::vector<Place*> duplicates;
    for (Place* place : net.places) {
        auto [entry, added] = representative.emplace(place, place);
        if (added)
            continue;
        Place*& kept = entry->second;
        if (place->tokens < kept->tokens) {
            duplicates.push_back(kept);
            kept = place;
        } else {
            duplicates.push_back(place);
        }
    }
    return duplicates;
}

template std::vector<STGplace*> find_duplicate_places<STGNet>(STGNet& net);

} // namespace PetriNets
