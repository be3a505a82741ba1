// Managers and variables: start and end, the hook record, counts, and the
// creation of variables.
#include <cstring>

#include "cuPort/cuPort_internal.h"
#include "util/util.h"

namespace {

const unsigned int LAST_VARIABLE = 65533;
// The reordering threshold a manager starts with (nodes).
const unsigned int FIRST_REORDERING = 4004;
// The engine's sifting method, the one recorded at start.
const int SIFTING = 4;

// A new variable at the bottom, retried while the retry flag says a
// reordering interfered (none ever does: the flag only changes on request).
dd_edge_t new_variable(bdd_manager_t* mgr) {
    bdd_port_t* port = bdd_port(mgr);
    dd_edge_t var;
    do {
        port->reordered = 0;
        var = dd_new_var(mgr);
    } while (port->reordered == 1);
    return var;
}

// Makes the variables up to `index` exist; 0 when the engine refuses.
int make_variables_up_to(bdd_manager_t* mgr, int index) {
    while (dd_var_count(mgr) <= index) {
        dd_edge_t var = new_variable(mgr);
        if (!var)
            return 0;
        dd_deref(mgr, var);
    }
    return 1;
}

} // namespace

bdd_port_t* bdd_port(bdd_manager_t* mgr) { return (bdd_port_t*)dd_client_hook(mgr); }

bdd_manager_t* bdd_start(int variables) {
    bdd_manager_t* mgr = dd_manager_new(variables);
    if (!mgr)
        return nullptr;
    bdd_port_t* port = ALLOC(bdd_port_t, 1);
    memset(port, 0, sizeof(*port));
    port->reordering_method = SIFTING;
    port->settings.zdd_method = SIFTING;
    port->next_reordering = FIRST_REORDERING;
    for (array_t*& hooks : port->hook_lists)
        hooks = array_make(bdd_hook_fn_t, 0);
    port->attributes = array_make(bdd_var_attributes_t, 0);
    port->blocks = array_make(bdd_block_t*, 0);
    port->next_links = st_init_table(st_numcmp, st_numhash);
    dd_set_client_hook(mgr, port);
    return mgr;
}

void bdd_end(bdd_manager_t* mgr) {
    bdd_port_t* port = bdd_port(mgr);
    if (port) {
        bdd_discard_all_var_groups(mgr);
        array_free(port->blocks);
        for (array_t* hooks : port->hook_lists)
            array_free(hooks);
        array_free(port->attributes);
        st_free_table(port->next_links);
        FREE(port);
        dd_set_client_hook(mgr, nullptr);
    }
    dd_manager_free(mgr);
}

int bdd_get_package_name() { return 2; }

int bdd_num_vars(bdd_manager_t* mgr) { return dd_var_count(mgr); }

long bdd_read_node_count(bdd_manager_t* mgr) { return dd_live_node_count(mgr); }

bdd_external_hooks_t* bdd_get_external_hooks(bdd_manager_t* mgr) { return &bdd_port(mgr)->hooks; }

bdd_t* bdd_create_variable(bdd_manager_t* mgr) {
    if (dd_var_count(mgr) > (int)LAST_VARIABLE)
        return nullptr;
    return bdd_handle(mgr, new_variable(mgr));
}

bdd_t* bdd_create_variable_after(bdd_manager_t* mgr, int after_id) {
    if ((unsigned int)after_id >= (unsigned int)dd_var_count(mgr))
        return nullptr;
    return bdd_handle(mgr, dd_new_var_at_level(mgr, dd_level_of_index(mgr, after_id) + 1));
}

bdd_t* bdd_get_variable(bdd_manager_t* mgr, unsigned int index) {
    if (index > LAST_VARIABLE)
        return nullptr;
    if (!make_variables_up_to(mgr, (int)index))
        return nullptr;
    return bdd_handle(mgr, dd_var(mgr, (int)index));
}

bdd_t* bdd_var_with_index(bdd_manager_t* mgr, int index) {
    if (index >= 0 && !make_variables_up_to(mgr, index))
        return nullptr;
    return bdd_handle(mgr, dd_var(mgr, index));
}
