// The model table of one read: an entry per model name, created when the name
// is first mentioned, and the records of the calls of a model.
#include "io/io_internal.h"
#include "network/network.h"
#include "util/util.h"

namespace {

void free_patch(lsGeneric patch) { patch_free((read_patch_t*)patch); }

} // namespace

// A name first met in a call gets an entry with a null network, which read_open_model fills in
// later, so calls may come before the definition.
read_model_t* read_find_or_create_model(const char* name, st_table_t* models) {
    char* entry;
    if (st_lookup(models, name, &entry))
        return (read_model_t*)entry;
    read_model_t* model = ALLOC(read_model_t, 1);
    model->network = nullptr;
    model->outputs = lsCreate();
    // Stays null until read_blif_latch_order creates the list on its first line.
    model->latch_order = nullptr;
    model->instances = lsCreate();
    model->pending = 0;
    model->library = 0;
    // The table keeps its own copy of the name as key; read_model_discard frees it.
    st_insert(models, util_strsav(name), (char*)model);
    return model;
}

read_model_t* read_open_model(const char* name, st_table_t* models, network_t** top) {
    read_model_t* model = read_find_or_create_model(name, models);
    if (model->network) {
        read_error("model %s already defined", name);
        return nullptr;
    }
    model->network = network_alloc();
    network_set_name(model->network, name);
    // The first model opened becomes the top one; later ones leave it unchanged.
    if (!*top)
        *top = model->network;
    return model;
}

void read_model_free(read_model_t* model) {
    if (model->outputs)
        lsDestroy(model->outputs, nullptr);
    if (model->latch_order)
        lsDestroy(model->latch_order, nullptr);
    // The patches go with their list, while the items of the two lists above are left alone.
    lsDestroy(model->instances, free_patch);
    FREE(model);
}

void read_model_discard(char* name, read_model_t* model, network_t* top) {
    // The top network outlives its model entry.
    if (model->network != top)
        network_free(model->network);
    read_model_free(model);
    FREE(name);
}

// Frees the formal names too, but of the actuals only the array.
void patch_free(read_patch_t* patch) {
    array_free(patch->actuals);
    if (patch->formals) {
        for (int i = 0; i < array_length(patch->formals); i++)
            MMfree(array_item(char*, patch->formals, i));
        array_free(patch->formals);
    }
    FREE(patch);
}
