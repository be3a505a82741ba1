// Levelling of the extraction's working copy: one simulation record per
// node, the latch and input arrays, levels assigned in waves from the
// inputs, and every gate's fanins sorted by level.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "latch/latch.h"
#include "network/network.h"
#include "node/node.h"
#include "stg/stg_internal.h"
#include "util/util.h"

namespace stg_internal {

namespace {

// The phase bit of fanin position i (gates of the copy have at most 16).
inline int barray(int i) { return 1 << i; }

// Bit i set when fanin i is a positive literal of the node's first cube; 1
// for a node without cubes.
int first_cube_phase_bits(node_t* node) {
    if (node->type != NODE_INTERNAL || !node->F || node_num_cube(node) == 0)
        return 1;
    set_t cube = node_get_cube(node, 0);
    int bits = 0;
    for (int i = 0; i < node->nin; i++)
        if (node_get_literal(cube, i) == 1)
            bits |= barray(i);
    return bits;
}

// The levelling queue, linked through the records.
struct queue_t {
    stg_node_data_t* head = nullptr;
    stg_node_data_t* tail = nullptr;
};

void enqueue(queue_t& queue, stg_node_data_t* data) {
    data->queue_next = nullptr;
    if (queue.tail)
        queue.tail->queue_next = data;
    else
        queue.head = data;
    queue.tail = data;
}

stg_node_data_t* dequeue(queue_t& queue) {
    stg_node_data_t* data = queue.head;
    queue.head = data->queue_next;
    if (!queue.head)
        queue.tail = nullptr;
    data->queue_next = nullptr;
    return data;
}

// Puts every fanout of the node that was never queued into the queue.
void queue_fanouts(stg_extraction_t* x, queue_t& queue, node_t* node) {
    lsGen_t* gen;
    node_t* fanout;
    foreach_fanout(node, gen, fanout) {
        stg_node_data_t* data = nptr(x, fanout);
        if (!(data->flags[0] & STG_QUEUED)) {
            data->flags[0] |= STG_QUEUED;
            enqueue(queue, data);
        }
    }
}

int all_fanins_levelled(stg_extraction_t* x, node_t* node) {
    for (int i = 0; i < node->nin; i++)
        if (!(nptr(x, node->fanin[i])->flags[0] & STG_LEVELLED))
            return 0;
    return 1;
}

void mark_levelled(stg_node_data_t* data, int level) {
    data->level = level;
    data->flags[0] |= STG_LEVELLED;
}

// The counts and the work arrays of the copy.
void make_arrays(stg_extraction_t* x) {
    x->nlatch = lsLength(x->copy->latch);
    x->npi = network_num_pi(x->copy) - x->nlatch;
    x->npo = network_num_po(x->copy) - x->nlatch;
    x->varying_node = array_make(stg_node_data_t*, 0);
    x->real_po = array_make(stg_node_data_t*, 0);
    x->pi_data = array_make(stg_node_data_t*, 0);
    x->po_driver = array_make(stg_node_data_t*, 0);
    x->stg_pstate = ALLOC(stg_node_data_t*, x->nlatch);
    x->stg_estate = ALLOC(int, x->nlatch);
    x->stg_nstate = ALLOC(stg_node_data_t*, x->nlatch);
}

/* step 1: a zero-filled record per node */
void make_records(stg_extraction_t* x) {
    x->node_to_ndata_table = st_init_table(st_ptrcmp, st_ptrhash);
    lsGen_t* gen;
    node_t* node;
    foreach_node(x->copy, gen, node) {
        stg_node_data_t* data = ALLOC(stg_node_data_t, 1);
        memset(data, 0, sizeof *data);
        data->node = node;
        data->phase_bits = first_cube_phase_bits(node);
        setnptr(x, node, data);
    }
}

/* step 2: the inputs at level 0, latch outputs numbered, their fanouts queued */
void level_inputs(stg_extraction_t* x, queue_t& queue) {
    lsGen_t* gen;
    node_t* node;
    int k = 0;
    foreach_primary_input(x->copy, gen, node) {
        stg_node_data_t* data = nptr(x, node);
        array_store_last(stg_node_data_t*, x->pi_data, data);
        latch_t* latch = latch_from_node(node);
        if (latch && latch->latch_output == node) {
            x->stg_pstate[k] = data;
            x->stg_estate[k] = latch->initial_value;
            x->stg_nstate[k] = nptr(x, node_get_fanin(latch->latch_input, 0));
            k++;
        } else {
            array_store_last(stg_node_data_t*, x->varying_node, data);
        }
        mark_levelled(data, 0);
        queue_fanouts(x, queue, node);
    }
}

/* step 3: constants that drive outputs at level 0; the drivers of the real outputs */
void level_outputs(stg_extraction_t* x) {
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(x->copy, gen, output) {
        node_t* driver = node_get_fanin(output, 0);
        stg_node_data_t* data = nptr(x, driver);
        array_store_last(stg_node_data_t*, x->po_driver, data);
        if (driver->type == NODE_INTERNAL && driver->nin == 0) {
            mark_levelled(data, 0);
            memset(data->values, node_function(driver) == FUNC_ONE ? 1 : 0, STG_DEPTHS);
        }
        if (!latch_from_node(output))
            array_store_last(stg_node_data_t*, x->real_po, data);
    }
}

/* step 4: waves over the queue; 0 when a wave levels nothing */
int level_in_waves(stg_extraction_t* x, queue_t& queue, int* level_out) {
    int level = 0;
    while (queue.head) {
        stg_node_data_t* last = queue.tail;
        stg_node_data_t* wave = nullptr;
        int levelled = 0;
        for (int done = 0; !done;) {
            stg_node_data_t* data = dequeue(queue);
            done = data == last;
            node_t* node = data->node;
            if (!all_fanins_levelled(x, node)) {
                enqueue(queue, data);
                continue;
            }
            if (node->type == NODE_INTERNAL)
                array_store_last(stg_node_data_t*, x->varying_node, data);
            data->wave_next = wave;
            wave = data;
            levelled++;
            queue_fanouts(x, queue, node);
        }
        if (levelled == 0) {
            *level_out = level;
            return 0;
        }
        level++;
        for (stg_node_data_t* data = wave; data; data = data->wave_next)
            mark_levelled(data, level);
    }
    *level_out = level;
    return 1;
}

// The fanins of every record in node order, and its fanouts that are no
// outputs.
void link_records(stg_extraction_t* x) {
    lsGen_t* gen;
    node_t* node;
    foreach_node(x->copy, gen, node) {
        stg_node_data_t* data = nptr(x, node);
        data->num_fanin = node->nin;
        data->fanins = ALLOC(stg_node_data_t*, node->nin);
        for (int i = 0; i < node->nin; i++)
            data->fanins[i] = nptr(x, node->fanin[i]);
        data->fanouts = ALLOC(stg_node_data_t*, node_num_fanout(node));
        lsGen_t* fanout_gen;
        node_t* fanout;
        foreach_fanout(node, fanout_gen, fanout) {
            if (fanout->type != NODE_PO)
                data->fanouts[data->num_fanout++] = nptr(x, fanout);
        }
    }
}

// Room for the gates of every level waiting for evaluation.
void make_pending_lists(stg_extraction_t* x) {
    for (int i = x->npi; i < array_length(x->varying_node); i++) {
        int level = array_item(stg_node_data_t*, x->varying_node, i)->level;
        x->max_level = level > x->max_level ? level : x->max_level;
    }
    x->pending_count = ALLOC(int, x->max_level + 1);
    memset(x->pending_count, 0, sizeof(int) * (x->max_level + 1));
    for (int i = x->npi; i < array_length(x->varying_node); i++)
        x->pending_count[array_item(stg_node_data_t*, x->varying_node, i)->level]++;
    x->pending = ALLOC(stg_node_data_t**, x->max_level + 1);
    for (int level = 0; level <= x->max_level; level++) {
        x->pending[level] = ALLOC(stg_node_data_t*, x->pending_count[level]);
        x->pending_count[level] = 0;
    }
}

void free_record(stg_node_data_t* data) {
    FREE(data->fanins);
    FREE(data->fanouts);
    FREE(data);
}

} // namespace

stg_node_data_t* nptr(stg_extraction_t* x, node_t* node) {
    char* data;
    return st_lookup(x->node_to_ndata_table, (const char*)node, &data) ? (stg_node_data_t*)data
                                                                       : nullptr;
}

void setnptr(stg_extraction_t* x, node_t* node, stg_node_data_t* data) {
    st_insert(x->node_to_ndata_table, (const char*)node, (char*)data);
}

int level_circuit(stg_extraction_t* x) {
    make_arrays(x);
    make_records(x);
    link_records(x);
    queue_t queue;
    level_inputs(x, queue);
    level_outputs(x);
    int level = 0;
    if (!level_in_waves(x, queue, &level)) {
        /* step 5: a loop, or a node no input reaches */
        fprintf(stderr, "There are errors in the circuit\n!");
        fprintf(stderr, "levelling stop at level %d\n", level);
        return 0;
    }

    /* step 6 */
    lsGen_t* gen;
    node_t* node;
    foreach_node(x->copy, gen, node) { nptr(x, node)->flags[0] = 0; }
    make_pending_lists(x);
    return 1;
}

void rearrange_gate_inputs(stg_extraction_t* x) {
    for (int n = x->npi; n < array_length(x->varying_node); n++) {
        stg_node_data_t* data = array_item(stg_node_data_t*, x->varying_node, n);
        for (int i = 0; i < data->num_fanin; i++)
            for (int j = i + 1; j < data->num_fanin; j++) {
                if (data->fanins[j]->level >= data->fanins[i]->level)
                    continue;
                /* the fanins and their phase bits change places */
                stg_node_data_t* swap = data->fanins[i];
                data->fanins[i] = data->fanins[j];
                data->fanins[j] = swap;
                int bit_i = (data->phase_bits & barray(i)) != 0;
                int bit_j = (data->phase_bits & barray(j)) != 0;
                data->phase_bits &= ~(barray(i) | barray(j));
                data->phase_bits |= (bit_i ? barray(j) : 0) | (bit_j ? barray(i) : 0);
            }
    }
}

void free_node_data(stg_extraction_t* x) {
    /* the work arrays */
    for (array_t** array : {&x->varying_node, &x->real_po, &x->pi_data, &x->po_driver}) {
        if (*array)
            array_free(*array);
        *array = nullptr;
    }
    FREE(x->stg_pstate);
    FREE(x->stg_estate);
    FREE(x->stg_nstate);
    if (x->pending)
        for (int level = 0; level <= x->max_level; level++)
            FREE(x->pending[level]);
    FREE(x->pending);
    FREE(x->pending_count);

    /* the records */
    if (!x->node_to_ndata_table)
        return;
    st_generator_t* gen = st_init_gen(x->node_to_ndata_table);
    char *key, *data;
    while (st_gen(gen, &key, &data))
        free_record((stg_node_data_t*)data);
    st_free_gen(gen);
    st_free_table(x->node_to_ndata_table);
    x->node_to_ndata_table = nullptr;
}

} // namespace stg_internal
