// The library's buffers and inverters as buffering units: the ordered list
// and array of an options record, their release, their listing and the
// display names of units and buffered nodes.
#include <algorithm>
#include <cstring>
#include <string>

#include "map/map.h"
#include "quor.h"
#include "speed/speed_internal.h"
#include "util/util.h"

// Twice the input load of the library's inverter, set by speed_lib_buffers and used as the
// reference load for the rise and fall columns of the listing. It keeps its earlier value when no
// inverter is found.
double sp_inv_load = 0.0;

namespace {

buf_impl_t* unit_record(int phase) {
    buf_impl_t* impl = ALLOC(buf_impl_t, 1);
    impl->num_gates = 1;
    impl->gates = ALLOC(lib_gate_t*, 1);
    // The null gate marks a unit record, which chain_name tests before it asks for gate names.
    impl->gates[0] = nullptr;
    impl->area = 1.0;
    impl->load = 1.0;
    impl->max_load = BUF_LARGE_REQ_TIME;
    impl->phase = phase;
    impl->block = sp_unit_fanout_block;
    impl->drive = sp_unit_fanout_drive;
    return impl;
}

// Timing, load and phase come from pin 0 alone, so the gate is taken to have a single input. A
// phase other than inverting is recorded as non-inverting.
buf_impl_t* gate_record(lib_gate_t* gate) {
    delay_pin_t* pin = gate->delay_info[0];
    buf_impl_t* impl = ALLOC(buf_impl_t, 1);
    impl->num_gates = 1;
    impl->gates = ALLOC(lib_gate_t*, 1);
    impl->gates[0] = gate;
    impl->area = lib_gate_area(gate);
    impl->load = pin->load;
    impl->max_load = pin->max_load;
    impl->phase = pin->phase == DELAY_PHASE_INVERTING ? DELAY_PHASE_INVERTING
                                                      : DELAY_PHASE_NONINVERTING;
    impl->block = pin->block;
    impl->drive = pin->drive;
    return impl;
}

// Releases the record and its gate array, but not the gates, which belong to the library.
void free_record(void* data) {
    buf_impl_t* impl = (buf_impl_t*)data;
    FREE(impl->gates);
    FREE(impl);
}

// Every gate of the class of `gate`, each put at the front of the list.
void insert_class(lsList_t* list, lib_gate_t* gate) {
    lsGen_t* gen = lib_gen_gates(lib_gate_class(gate));
    for (lsGeneric data; lsNext(gen, &data, nullptr) == LS_OK;)
        sp_insert_buf_in_list(list, (lib_gate_t*)data);
    lsFinish(gen);
}

// The gate names of a unit joined by "-".
std::string chain_name(buf_impl_t* impl) {
    if (!impl)
        return "NONE";
    if (impl->num_gates > 0 && !impl->gates[0])
        return "UNIT_FAN";
    std::string name;
    for (int i = 0; i < impl->num_gates; i++)
        name += std::string(i > 0 ? "-" : "") + lib_gate_name(impl->gates[i]);
    return name;
}

// One buffer serves every name returned by sp_buffer_name and sp_name_of_impl, so a result lasts
// only until the next call to either. Two names needed in one print must be copied first.
char name_buffer[8192];

const char* kept_name(const std::string& name) {
    strncpy(name_buffer, name.c_str(), sizeof(name_buffer) - 1);
    // strncpy writes no terminator when the name fills the space, so names of 8191 characters or
    // more are cut and ended here.
    name_buffer[sizeof(name_buffer) - 1] = '\0';
    return name_buffer;
}

} // namespace

// A null gate stands for the pair of unit records. Since each goes to the front, the inverting one
// ends up first, which is already the order of sp_compare_buf.
void sp_insert_buf_in_list(lsList_t* list, lib_gate_t* gate) {
    if (gate) {
        lsNewBegin(list, gate_record(gate), nullptr);
        return;
    }
    lsNewBegin(list, unit_record(DELAY_PHASE_NONINVERTING), nullptr);
    lsNewBegin(list, unit_record(DELAY_PHASE_INVERTING), nullptr);
}

// Inverting units come before non-inverting ones, and within a phase the larger area comes first.
// In a list sorted this way the first num_inverters elements of the array are the inverters.
int sp_compare_buf(void* a, void* b) {
    buf_impl_t* first = (buf_impl_t*)a;
    buf_impl_t* second = (buf_impl_t*)b;
    if (first->phase != second->phase)
        return first->phase == DELAY_PHASE_INVERTING ? -1 : 1;
    if (first->area > second->area)
        return -1;
    return first->area < second->area ? 1 : 0;
}

// Returns 1 when there is no library inverter and the list holds just the two unit records, 0 when
// it was filled from the library. The new list belongs to the options record and is released by
// buf_free_buffers.
int speed_lib_buffers(library_t* library, buf_options_t* options, double* min_buffer_delay) {
    *min_buffer_delay = 0.0;
    options->buffer_list = lsCreate();
    lsList_t* list = options->buffer_list;

    /* the unit records without a library inverter */
    lib_gate_t* inverter = library ? sp_lib_get_inv(library) : nullptr;
    if (!inverter) {
        sp_insert_buf_in_list(list, nullptr);
        return 1;
    }
    sp_inv_load = 2.0 * inverter->delay_info[0]->load;

    /* the inverters' and buffers' classes, ordered */
    insert_class(list, inverter);
    if (lib_gate_t* buffer = sp_lib_get_buffer(library))
        insert_class(list, buffer);
    // Insertion at the front leaves the buffers ahead of the inverters, so the order has to be set
    // after both classes are in.
    lsSort(list, sp_compare_buf);

    /* the fastest non-inverting buffer */
    double smallest = BUF_LARGE_REQ_TIME;
    for (lsHandle_t* item = list->first; item; item = item->next) {
        buf_impl_t* impl = (buf_impl_t*)item->data;
        // Only the block delay counts, without any load term, and the better transition is taken:
        // blocks 0.4:0.6 and 0.5:0.3 give 0.3.
        if (impl->phase == DELAY_PHASE_NONINVERTING)
            smallest = std::min(smallest, std::min(impl->block.rise, impl->block.fall));
    }
    // Without a non-inverting unit the start value is still there, and the delay stays at 0.0.
    if (smallest != BUF_LARGE_REQ_TIME)
        *min_buffer_delay = smallest;

    if (options->debug > 10)
        speed_dump_buffer_list(quorout, list);
    return 0;
}

// The list and the node table are assigned without releasing earlier ones, so a record that was
// used before must first go through buf_free_buffers. A fresh record must be zeroed, because the
// old array pointer is passed to FREE.
void buf_set_buffers(network_t* network, int use_library, buf_options_t* options) {
    options->auto_route = compute_wire_load(network, 1);
    options->node_table = st_init_table(st_ptrcmp, st_ptrhash);
    if (use_library || lib_network_is_mapped(network)) {
        speed_lib_buffers(lib_get_library(), options, &options->min_buffer_delay);
        options->model = DELAY_MODEL_MAPPED;
    } else {
        options->buffer_list = lsCreate();
        sp_insert_buf_in_list(options->buffer_list, nullptr);
        options->min_buffer_delay = 0.0;
        options->model = DELAY_MODEL_UNIT_FANOUT;
    }
    sp_buf_array_from_list(options);
}

// The array holds the list's own records in list order, not copies. It must be rebuilt after the
// list changes and is invalid once the list is freed.
void sp_buf_array_from_list(buf_options_t* options) {
    FREE(options->buffers);
    options->num_buffers = lsLength(options->buffer_list);
    options->buffers = ALLOC(buf_impl_t*, options->num_buffers);
    options->num_inverters = 0;
    int i = 0;
    for (lsHandle_t* item = options->buffer_list->first; item; item = item->next, i++) {
        buf_impl_t* impl = (buf_impl_t*)item->data;
        options->buffers[i] = impl;
        if (impl->phase == DELAY_PHASE_INVERTING)
            options->num_inverters++;
    }
}

// Destroying the list also frees the records, so only the pointer array remains to be released.
// The cleared fields let the record be released again or refilled.
void buf_free_buffers(buf_options_t* options) {
    if (options->buffer_list)
        speed_free_buffer_list(options->buffer_list);
    options->buffer_list = nullptr;
    FREE(options->buffers);
    options->buffers = nullptr;
    options->num_buffers = options->num_inverters = 0;
    if (options->node_table)
        st_free_table(options->node_table);
    options->node_table = nullptr;
}

void speed_free_buffer_list(lsList_t* list) { lsDestroy(list, free_record); }

// The last two columns are block + drive * sp_inv_load: a block of 0.4 and a drive of 0.2 at load
// 1.5 print as 0.700.
void speed_dump_buffer_list(FILE* stream, lsList_t* list) {
    fprintf(stream, "type        name       area ipcap  blck_r blck_f drve_r drve_f rise   fall\n");
    fprintf(stream, "%s\n", std::string(74, '-').c_str());
    for (lsHandle_t* item = list->first; item; item = item->next) {
        buf_impl_t* impl = (buf_impl_t*)item->data;
        fprintf(stream, "%s    %-14s %5.1f %-6.3f %-6.3f %-6.3f %-6.3f %-6.3f %-6.3f %-6.3f\n",
                impl->phase == DELAY_PHASE_INVERTING ? "INV" : "BUF", chain_name(impl).c_str(),
                impl->area, impl->load, impl->block.rise, impl->block.fall, impl->drive.rise,
                impl->drive.fall, impl->block.rise + impl->drive.rise * sp_inv_load,
                impl->block.fall + impl->drive.fall * sp_inv_load);
    }
}

const char* sp_buffer_name(buf_impl_t* impl) { return kept_name(chain_name(impl)); }

const char* sp_name_of_impl(node_t* node) {
    if (!node)
        return kept_name("--NONE--");
    if (node->type == NODE_PI)
        return kept_name("NODE_PI");
    // The kind tells which type the untyped impl pointer has, a buffering unit or a library gate,
    // so it must be checked before the cast.
    buffer_t* buffer = buffer_of(node);
    if (buffer->kind == BUF_KIND_IMPL)
        return kept_name(chain_name((buf_impl_t*)buffer->impl));
    if (buffer->kind == BUF_KIND_GATE)
        return kept_name(lib_gate_name((lib_gate_t*)buffer->impl));
    return kept_name("-NONE-");
}
