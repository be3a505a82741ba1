// The mapped delay model for a node bound to no gate: each input gets the
// delay, drive and load it shows when the node alone is mapped onto the
// current gate library.
#include "delay/delay_internal.h"
#include "map/map.h"

namespace {

// Maps the node alone and times each input through the mapped network.
// Networks cannot be mapped onto a library yet.
void derive_pins_by_mapping(node_t* node, library_t* library) {
    delay_error("Mapped Delay model: mapping onto a library is not available yet\n");
}

} // namespace

void delay_derive_mapped_pins(node_t* node) {
    /* one record per fanin */
    delay_node_t* record = delay_node_record(node);
    delay_size_pins(record, node->nin);

    /* the current library */
    library_t* library = lib_get_library();
    if (!library)
        delay_error("Mapped Delay model: no current library\n");

    /* the records from the node mapped alone */
    derive_pins_by_mapping(node, library);
    record->pin_tag = DELAY_MODEL_MAPPED;
}
