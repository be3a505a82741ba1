// Destruction of the net held by a NetVariant, through a table of the six
// kinds' destructors.
#include "petrinets/net_variant.h"

namespace {

using namespace PetriNets;

template <class NetT> void destroy(void* storage) {
    std::launder(static_cast<NetT*>(storage))->~NetT();
}

using Destructor = void (*)(void*);
constexpr Destructor destructors[NetVariant::kind_count] = {
    &destroy<STGNet>, &destroy<LLNet>, &destroy<STGBP>,
    &destroy<LLBP>,   &destroy<STGMP>, &destroy<LLMP>,
};

} // namespace

void NetVariant::clear() {
    if (index == no_net) return;
    destructors[index](storage);
    index = no_net;
}
