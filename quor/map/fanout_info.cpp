// The records of a fanout problem: the sink sets with their order and
// running sums, the cost rule every choice among fanout trees follows, and
// the sources of the current signal.
#include <cmath>

#include "map/map_delay_internal.h"
#include "util/util.h"

node_t* current_root_node = nullptr;

namespace {

constexpr double COST_EPSILON = 0.0001;

double smaller_time(delay_time_t t) { return t.rise < t.fall ? t.rise : t.fall; }

double snap(double v) { return fabs(v) < COST_EPSILON ? 0.0 : v; }

} // namespace

int compare_gate_links(const void* first, const void* second) {
    const gate_link_t* a = *(gate_link_t* const*)first;
    const gate_link_t* b = *(gate_link_t* const*)second;
    double ra = smaller_time(a->required), rb = smaller_time(b->required);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (a->load != b->load)
        return a->load > b->load ? -1 : 1;
    if (a->pin != b->pin)
        return a->pin < b->pin ? -1 : 1;
    /* the sink nodes' ids: an order that does not depend on addresses */
    int ia = a->sink ? a->sink->id : -1, ib = b->sink ? b->sink->id : -1;
    return ia < ib ? -1 : ia > ib ? 1 : 0;
}

void fanout_info_preprocess(fanout_info_t* info) {
    info->n_sinks = info->sinks ? info->sinks->num_entries : 0;
    info->sorted = nullptr;
    info->cumulative_load = nullptr;
    info->min_required = nullptr;
    info->total_load = 0.0;
    int n = info->n_sinks;
    if (n == 0)
        return;

    /* the sinks in sink order */
    info->sorted = array_make(gate_link_t*, n);
    st_generator_t* gen = st_init_gen(info->sinks);
    char *key, *record;
    while (st_gen(gen, &key, &record))
        array_store_last(gate_link_t*, info->sorted, (gate_link_t*)key);
    st_free_gen(gen);
    array_sort(info->sorted, compare_gate_links);

    /* loads summed from the front, required times minimised from the back */
    info->cumulative_load = ALLOC(double, n + 1);
    info->cumulative_load[0] = 0.0;
    for (int i = 0; i < n; i++)
        info->cumulative_load[i + 1] =
            info->cumulative_load[i] + array_item(gate_link_t*, info->sorted, i)->load;
    info->total_load = info->cumulative_load[n];
    info->min_required = ALLOC(delay_time_t, n);
    delay_time_t minimum = PLUS_INFINITY;
    for (int i = n - 1; i >= 0; i--) {
        delay_time_t required = array_item(gate_link_t*, info->sorted, i)->required;
        minimum.rise = fmin(minimum.rise, required.rise);
        minimum.fall = fmin(minimum.fall, required.fall);
        info->min_required[i] = minimum;
    }
}

void fanout_info_free(fanout_info_t* info, int free_sinks) {
    if (info->sinks) {
        if (free_sinks) {
            st_generator_t* gen = st_init_gen(info->sinks);
            char *key, *record;
            while (st_gen(gen, &key, &record))
                FREE(key);
            st_free_gen(gen);
        }
        st_free_table(info->sinks);
        info->sinks = nullptr;
    }
    if (info->n_sinks > 0) {
        array_free(info->sorted);
        FREE(info->cumulative_load);
        FREE(info->min_required);
    }
    info->sorted = nullptr;
    info->n_sinks = 0;
}

int fanout_opt_is_better_cost(fanout_cost_t* a, fanout_cost_t* b) {
    double min_a = smaller_time(a->slack), min_b = smaller_time(b->slack);
    /* against a violating incumbent, only the worst required time counts */
    if (fabs(min_b) >= COST_EPSILON && min_b < 0.0)
        return snap(min_a - min_b) > 0.0;
    /* a violating candidate never replaces one that meets its times */
    if (snap(min_a) < 0.0)
        return 0;
    return a->area < b->area;
}

int fanout_opt_is_usable_source(node_t* node) {
    if (!node)
        return 0;
    if (node->type == NODE_PI)
        return 1;
    lib_gate_t* gate = lib_gate_of(node);
    return gate && lib_gate_num_in(gate) >= 2;
}

node_t* fanout_opt_get_root() {
    node_t* p = current_root_node;
    node_t* q = p ? map_record_of(p)->complement_node : nullptr;
    if (fanout_opt_is_usable_source(p))
        return p;
    if (!q || q->type == NODE_PI || fanout_opt_is_usable_source(q))
        return q;
    return nullptr;
}

node_t* fanout_opt_get_root_inv() {
    node_t* p = current_root_node;
    node_t* q = p ? map_record_of(p)->complement_node : nullptr;
    if (fanout_opt_is_usable_source(p))
        return q;
    if (q && q->type != NODE_PI && !fanout_opt_is_usable_source(q))
        return nullptr;
    return p;
}
