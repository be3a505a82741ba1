// Manager settings: reordering of BDDs and ZDDs recorded through the
// interface's method codes and realignment flags (the engine never
// reorders), garbage collection and its hooks, variable groups.
#include <cstdlib>
#include <cstring>

#include "cuPort/cuPort_internal.h"
#include "util/util.h"

namespace {

// Keeps reordering, realignment, hook and variable group settings in the manager's port, and
// passes collection switches and node limits on to the engine. Callers speak in interface codes
// while the port stores engine method numbers, so two tables translate, one for each direction.
// BDD and ZDD reordering share the same recording and status code through a pair of pointers to
// their flag and method. Hooks are kept in lists by type, and one function registered with the
// engine runs the lists around a collection.
const int NOT_MAPPED = -1;
// Both markers are negative so that they cannot clash with an engine method number, which starts
// at 0.
const int REORDERING_OFF = -2;
// The engine's method number enabled by each interface code.
const int method_of_code[] = {4,  12, 0,  2,  3,  5,  6,  7,  NOT_MAPPED, NOT_MAPPED,    21, 8, 9,
                              10, 11, 12, 13, 14, 15, 16, 17, 20,         REORDERING_OFF};
// The 23 entries make 0 to 22 the valid codes. The two tables are not exact inverses: code 1 gives
// method 12, which is reported back as code 15.
const int CODES = (int)(sizeof method_of_code / sizeof method_of_code[0]);
// The interface code reported for each engine method number (0 to 21); the
// linear-sifting methods 18 and 19 report the sifting codes they refine.
const int code_of_method[] = {2,  22, 3,  4,  0,  5,  6,  7, 11, 12, 13,
                              14, 15, 16, 17, 18, 19, 20, 0, 5,  21, 10};
// Code 2 maps here: it switches reordering on and keeps the method already recorded.
const int SAME_METHOD = 0;
const int LAZY_SIFTING = 20;

// Runs the collection hooks of the manager around every collection.
void run_collection_hooks(dd_manager_t* mgr, int after) {
    bdd_port_t* port = bdd_port(mgr);
    // Without a port there are no hook lists to run.
    if (!port)
        return;
    array_t* hooks = port->hook_lists[after ? BDD_POST_GC_HOOK : BDD_PRE_GC_HOOK];
    for (int i = 0; i < array_length(hooks); i++)
        array_item(bdd_hook_fn_t, hooks, i)(mgr, "BDD", nullptr);
}

// Returns the position of the procedure, or -1 when it is not in the list.
int find_hook(array_t* hooks, bdd_hook_fn_t procedure) {
    for (int i = 0; i < array_length(hooks); i++)
        if (array_item(bdd_hook_fn_t, hooks, i) == procedure)
            return i;
    return -1;
}

// A reordering flag and method, of BDDs or of ZDDs.
struct reordering_t {
    int* enabled;
    int* method; // the engine's method number
};

// The pointers lead into the port itself, so writing through them changes the manager's settings.
reordering_t bdd_reordering(bdd_port_t* port) {
    return {&port->reordering_enabled, &port->reordering_method};
}
reordering_t zdd_reordering(bdd_port_t* port) {
    return {&port->settings.zdd_reordering, &port->settings.zdd_method};
}

// Records a method code: 22 turns reordering off, an unmapped code (or the
// one `unmapped` names) is refused with the message; verbosity 1 turns the
// reports off, 2 on.
void record_reordering(bdd_port_t* port, reordering_t reordering, int code, int unmapped,
                       int verbosity) {
    // The range test must come first, as it guards the table lookup. For BDDs code 21 gives method
    // 20; ZDD callers pass the lazy sifting code as `unmapped`, so it is refused there.
    int engine_method =
        code >= 0 && code < CODES && code != unmapped ? method_of_code[code] : NOT_MAPPED;
    if (engine_method == REORDERING_OFF) {
        *reordering.enabled = 0;
    } else if (engine_method == NOT_MAPPED) {
        // A refused code leaves both the flag and the method as they were.
        fprintf(stderr, "CU DD Package: Reordering algorithm not considered\n");
    } else {
        if (engine_method != SAME_METHOD)
            *reordering.method = engine_method;
        *reordering.enabled = 1;
    }
    // Verbosity is handled even when the code was refused, and values other than 1 and 2 change
    // nothing. BDD and ZDD calls share this one reports flag.
    if (verbosity == 1)
        port->reordering_reports = 0;
    if (verbosity == 2)
        port->reordering_reports = 1;
}

// The flag, with the method's code in *code.
int reordering_status(reordering_t reordering, int* code) {
    int engine_method = *reordering.method;
    // The parameter table can record a number without a range check, so one outside 0 to 21 is
    // reported as BDD_REORDER_SAME instead of indexing past the table.
    const int methods = (int)(sizeof code_of_method / sizeof code_of_method[0]);
    *code = engine_method >= 0 && engine_method < methods ? code_of_method[engine_method]
                                                          : BDD_REORDER_SAME;
    return *reordering.enabled;
}

} // namespace

void bdd_dynamic_reordering(bdd_manager_t* mgr, int method, int verbosity) {
    bdd_port_t* port = bdd_port(mgr);
    record_reordering(port, bdd_reordering(port), method, NOT_MAPPED, verbosity);
}

// The method stays recorded, so enabling again with code 2 brings it back.
void bdd_dynamic_reordering_disable(bdd_manager_t* mgr) { bdd_port(mgr)->reordering_enabled = 0; }

void bdd_reorder(bdd_manager_t* mgr) {}

int bdd_reordering_status(bdd_manager_t* mgr, int* method) {
    return reordering_status(bdd_reordering(bdd_port(mgr)), method);
}

void bdd_dynamic_reordering_zdd(bdd_manager_t* mgr, int method, int verbosity) {
    bdd_port_t* port = bdd_port(mgr);
    record_reordering(port, zdd_reordering(port), method, BDD_REORDER_LAZY_SIFT, verbosity);
}

void bdd_dynamic_reordering_zdd_disable(bdd_manager_t* mgr) {
    bdd_port(mgr)->settings.zdd_reordering = 0;
}

int bdd_reordering_zdd_status(bdd_manager_t* mgr, int* method) {
    return reordering_status(zdd_reordering(bdd_port(mgr)), method);
}

void bdd_zdd_realign_enable(bdd_manager_t* mgr) { bdd_port(mgr)->settings.zdd_realignment = 1; }
void bdd_zdd_realign_disable(bdd_manager_t* mgr) { bdd_port(mgr)->settings.zdd_realignment = 0; }
int bdd_zdd_realignment_enabled(bdd_manager_t* mgr) {
    return bdd_port(mgr)->settings.zdd_realignment;
}
void bdd_realign_enable(bdd_manager_t* mgr) { bdd_port(mgr)->realignment = 1; }
void bdd_realign_disable(bdd_manager_t* mgr) { bdd_port(mgr)->realignment = 0; }
int bdd_realignment_enabled(bdd_manager_t* mgr) { return bdd_port(mgr)->realignment; }

// Looks at the recorded method alone; the answer can be 1 while reordering is switched off.
int bdd_is_lazy_sift(bdd_manager_t* mgr) {
    return bdd_port(mgr)->reordering_method == LAZY_SIFTING;
}

void bdd_enable_reordering_reporting(bdd_manager_t* mgr) { bdd_port(mgr)->reordering_reports = 1; }

void bdd_disable_reordering_reporting(bdd_manager_t* mgr) { bdd_port(mgr)->reordering_reports = 0; }

// Answers in the verbosity codes that record_reordering accepts: 2 for on, 1 for off.
int bdd_reordering_reporting(bdd_manager_t* mgr) {
    return bdd_port(mgr)->reordering_reports ? 2 : 1;
}

// The sense is inverted for the engine: a nonzero no_gc turns collection off.
void bdd_set_gc_mode(bdd_manager_t* mgr, int no_gc) { dd_set_garbage_collection(mgr, !no_gc); }

void bdd_set_node_limit(bdd_manager_t* mgr, long limit) { dd_set_live_node_limit(mgr, limit); }

// Returns 1 when the hook was added, 2 when that list already held it, and 0 for a type outside 0
// to 3. A procedure therefore appears at most once in a list.
int bdd_add_hook(bdd_manager_t* mgr, bdd_hook_fn_t procedure, int type) {
    if (type < 0 || type > 3) {
        fprintf(stderr, "Dont know which hook");
        return 0;
    }
    array_t* hooks = bdd_port(mgr)->hook_lists[type];
    if (find_hook(hooks, procedure) >= 0)
        return 2;
    array_store_last(bdd_hook_fn_t, hooks, procedure);
    dd_set_collection_hook(mgr, run_collection_hooks);
    return 1;
}

int bdd_remove_hook(bdd_manager_t* mgr, bdd_hook_fn_t procedure, int type) {
    if (type < 0 || type > 3) {
        fprintf(stderr, "Dont know which hook");
        return 0;
    }
    // The address of the slot is taken because the list is replaced below, not edited in place.
    array_t** hooks = &bdd_port(mgr)->hook_lists[type];
    int at = find_hook(*hooks, procedure);
    if (at < 0)
        return 0;
    /* the others stay in their order */
    array_t* kept = array_make(bdd_hook_fn_t, array_length(*hooks));
    for (int i = 0; i < array_length(*hooks); i++)
        if (i != at)
            array_store_last(bdd_hook_fn_t, kept, array_item(bdd_hook_fn_t, *hooks, i));
    // The old list can go only after the remaining hooks have been copied out of it.
    array_free(*hooks);
    *hooks = kept;
    return 1;
}

bdd_block_t* bdd_new_var_block(bdd_t* f, long n) {
    // A constant has no variable whose index could start the block.
    if (dd_is_constant(bdd_edge(f)))
        return nullptr;
    bdd_block_t* block = ALLOC(bdd_block_t, 1);
    block->low = dd_index(f->mgr, bdd_edge(f));
    block->size = n;
    // The port's list keeps the same pointer that the caller receives. bdd_discard_all_var_groups
    // frees it, so the caller must not free it or use it after that.
    array_store_last(bdd_block_t*, bdd_port(f->mgr)->blocks, block);
    return block;
}

void bdd_discard_all_var_groups(bdd_manager_t* mgr) {
    array_t** blocks = &bdd_port(mgr)->blocks;
    for (int i = 0; i < array_length(*blocks); i++) {
        bdd_block_t* block = array_item(bdd_block_t*, *blocks, i);
        FREE(block);
    }
    // A fresh empty list takes the old one's place so that bdd_new_var_block can go on appending.
    array_free(*blocks);
    *blocks = array_make(bdd_block_t*, 0);
}
