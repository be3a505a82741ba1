// NetVariant: the tagged union of the six net kinds that every reader
// returns; visited and destroyed through tables indexed by its type index.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "petrinets/pn_net.h"

// Type index of each net kind in a NetVariant.
template <class NetT> struct NetVariantIndex;
template <> struct NetVariantIndex<PetriNets::STGNet> : std::integral_constant<std::uint32_t, 0> {};
template <> struct NetVariantIndex<PetriNets::LLNet> : std::integral_constant<std::uint32_t, 1> {};
template <> struct NetVariantIndex<PetriNets::STGBP> : std::integral_constant<std::uint32_t, 2> {};
template <> struct NetVariantIndex<PetriNets::LLBP> : std::integral_constant<std::uint32_t, 3> {};
template <> struct NetVariantIndex<PetriNets::STGMP> : std::integral_constant<std::uint32_t, 4> {};
template <> struct NetVariantIndex<PetriNets::LLMP> : std::integral_constant<std::uint32_t, 5> {};

class NetVariant {
  public:
    static constexpr std::uint32_t kind_count = 6;
    static constexpr std::uint32_t no_net = UINT32_MAX;

    NetVariant() = default;
    // Takes over the nodes of `net`; the source is left empty.
    template <class NetT, class = std::enable_if_t<!std::is_lvalue_reference_v<NetT>>>
    explicit NetVariant(NetT&& net) {
        emplace(std::move(net));
    }
    ~NetVariant() { clear(); }
    NetVariant(const NetVariant&) = delete;
    NetVariant& operator=(const NetVariant&) = delete;

    // Moves `net` in, destroying the net held before.
    template <class NetT, class = std::enable_if_t<!std::is_lvalue_reference_v<NetT>>>
    void emplace(NetT&& net) {
        clear();
        ::new (static_cast<void*>(storage)) NetT(std::move(net));
        index = NetVariantIndex<NetT>::value;
    }
    // Destroys the net held, through the table of the six kinds' destructors.
    void clear();

    std::uint32_t type_index() const { return index; }
    bool empty() const { return index == no_net; }

    // The net held; its kind must be NetT.
    template <class NetT> NetT& get() { return *std::launder(reinterpret_cast<NetT*>(storage)); }
    template <class NetT> const NetT& get() const {
        return *std::launder(reinterpret_cast<const NetT*>(storage));
    }

  private:
    static constexpr std::size_t storage_size =
        std::max({sizeof(PetriNets::STGNet), sizeof(PetriNets::LLNet), sizeof(PetriNets::STGBP),
                  sizeof(PetriNets::LLBP), sizeof(PetriNets::STGMP), sizeof(PetriNets::LLMP)});

    alignas(PetriNets::STGNet) alignas(PetriNets::LLNet) alignas(PetriNets::STGBP) alignas(
        PetriNets::LLBP) alignas(PetriNets::STGMP) alignas(PetriNets::LLMP) unsigned char storage
        [storage_size];
    std::uint32_t index = no_net;
};

namespace net_variant_detail {
template <class Visitor, class NetT> void visit_entry(Visitor& visitor, const NetVariant& net) {
    visitor(net.get<NetT>());
}
} // namespace net_variant_detail

// Calls visitor(net) for the kind held, through a table of six entries
// indexed by the type index; an empty variant is not visited.
template <class Visitor> void visit_net(Visitor& visitor, const NetVariant& net) {
    using namespace PetriNets;
    using Entry = void (*)(Visitor&, const NetVariant&);
    static constexpr Entry entries[NetVariant::kind_count] = {
        &net_variant_detail::visit_entry<Visitor, STGNet>,
        &net_variant_detail::visit_entry<Visitor, LLNet>,
        &net_variant_detail::visit_entry<Visitor, STGBP>,
        &net_variant_detail::visit_entry<Visitor, LLBP>,
        &net_variant_detail::visit_entry<Visitor, STGMP>,
        &net_variant_detail::visit_entry<Visitor, LLMP>,
    };
    if (!net.empty()) entries[net.type_index()](visitor, net);
}
