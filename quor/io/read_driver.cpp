// The driver shared by the BLIF and SLIF readers: runs a parser over a file
// into a table of models, completes and expands the models until only the
// top network is left, and runs the final checks of that network and of its
// don't-care network.
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "io/io_internal.h"
#include "network/network.h"
#include "stg/stg.h"
#include "util/util.h"

namespace {

st_table_t* new_name_table() { return st_init_table(strcmp, st_strhash); }

// Releases a table whose keys are owned copies and whose records need no
// release.
void free_search_files(st_table_t* search_files) {
    st_generator_t* gen = st_init_gen(search_files);
    char *key, *record;
    while (st_gen(gen, &key, &record))
        FREE(key);
    st_free_gen(gen);
    st_free_table(search_files);
}

// Releases every entry left in the model table, with its network unless that
// is the top network, and the table.
void free_models(st_table_t* models, network_t* top) {
    st_generator_t* gen = st_init_gen(models);
    char *name, *entry;
    while (st_gen(gen, &name, &entry))
        read_model_discard(name, (read_model_t*)entry, top);
    st_free_gen(gen);
    st_free_table(models);
}

// Reports the models that could not be resolved, each name as plain text.
int report_unresolved(char* name, char* entry, char* arg) {
    read_error("%s", name);
    return 0;
}

// The models of the table in its walking order.
struct table_order_t {
    std::vector<std::pair<char*, read_model_t*>> entries;
    std::unordered_map<read_model_t*, int> position;
};

int collect_model(char* name, char* entry, char* arg) {
    table_order_t* order = (table_order_t*)arg;
    order->position[(read_model_t*)entry] = (int)order->entries.size();
    order->entries.emplace_back(name, (read_model_t*)entry);
    return 0;
}

// A model that a pass completes: one whose calls are all expanded, or one
// only referenced (a library gate stands for it, or it is reported).
bool is_ready(const read_model_t* model) { return !model->network || model->pending == 0; }

// Resolution passes until every model is completed and expanded; 0 after an
// error (reported in the error buffer). A pass walks the table and completes
// every ready model it meets, so a model that gets ready behind the walk
// waits for the next pass. The passes are played out over the set of ready
// models rather than by walking the whole table each time, so that a chain
// of calls costs time in its length, not its square.
int resolve_models(st_table_t* models, network_t* top) {
    table_order_t order;
    st_foreach(models, collect_model, (char*)&order);
    std::set<int> ready;
    for (int at = 0; at < (int)order.entries.size(); at++)
        if (is_ready(order.entries[at].second))
            ready.insert(at);

    read_patch_context_t context{models, top, 2};
    while (context.status == 2 && models->num_entries > 0) {
        context.status = 0;
        for (auto next = ready.begin(); next != ready.end() && context.status != 1;) {
            /* the next ready model of the walk leaves the table (back on an error) */
            int at = *next;
            ready.erase(next);
            char* name = order.entries[at].first;
            read_model_t* model = order.entries[at].second;
            std::vector<read_model_t*> callers;
            for (lsHandle_t* item = model->instances->first; item; item = item->next) {
                char* caller;
                if (st_lookup(models, ((read_patch_t*)item->data)->caller, &caller))
                    callers.push_back((read_model_t*)caller);
            }
            char* key = name;
            st_delete(models, &key, nullptr);
            if (read_patch_network(name, (char*)model, (char*)&context) != WALK_DELETE) {
                st_insert(models, name, (char*)model);
                break;
            }

            /* callers it made ready join the walk, or the next pass */
            for (read_model_t* caller : callers)
                if (is_ready(caller))
                    ready.insert(order.position[caller]);
            next = ready.upper_bound(at);
        }
        if (context.status == 0) {
            read_error("Cyclic model dependency detected, probably involving:");
            st_foreach(models, report_unresolved, nullptr);
        }
    }
    if (context.status != 2)
        return 0;

    /* the temporary names of fake outputs become fresh made-up names */
    network_replace_io_fake_names(top);
    return 1;
}

// The states "ANY" and "*" of an encoded state graph stand for every state:
// without a code of their own they get one of "2"s, as long as the start
// state's.
void encode_dont_care_states(network_t* network) {
    stg_t* stg = network_stg(network);
    vertex_t* start = stg ? (vertex_t*)g_get_g_slot_static(stg, STG_START_STATE) : nullptr;
    const char* code =
        start ? (const char*)g_get_v_slot_static(start, STG_STATE_ENCODING) : nullptr;
    if (!code)
        return;
    std::string dont_cares(strlen(code), '2');
    for (const char* name : {"ANY", "*"}) {
        vertex_t* state = stg_get_state_by_name(stg, name);
        if (state && !g_get_v_slot_static(state, STG_STATE_ENCODING))
            stg_set_state_encoding(state, dont_cares.c_str());
    }
}

} // namespace

int read_blif_slif(FILE* file, network_t** network, read_parser_t parser) {
    /* parse the file into the model table */
    st_table_t* models = new_name_table();
    st_table_t* search_files = new_name_table();
    network_t* top = nullptr;
    int result = parser(file, models, search_files, &top);
    free_search_files(search_files);

    /* resolve the models; messages from here on carry no file and line */
    int resolved = 0;
    if (result == 1 && top) {
        FREE(read_filename);
        resolved = resolve_models(models, top);
    }
    free_models(models, top);
    if (!resolved) {
        network_free(top);
        top = nullptr;
    }

    /* the final checks of the top network */
    if (top) {
        encode_dont_care_states(top);
        if (!network_check(top)) {
            read_error("network failed network_check");
            network_free(top);
            top = nullptr;
            result = 0;
        } else if (top->dc_network) {
            dc_network_check(top, &result);
            if (result == 0)
                top = nullptr;
        }
    }
    *network = top;
    return result;
}
