// Timing-driven decomposition by kernels: the node is factored by the kernel
// (or quotient) that best keeps late inputs near the output, recursively.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "extract/extract.h"
#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

constexpr const char* KERNEL_FILE = "speed/speed_net";

// A divisor with its delay estimate and literal saving: its node, or, for a
// priced kernel, the kernel it comes from and which side it is.
struct candidate_t {
    node_t* divisor;
    double t;
    double a;
    int kernel = -1;       // index into the priced kernels, or -1
    bool quotient = false; // the kernel's quotient rather than the kernel
};

// A kernel priced on masks, kept as its cubes until its node is needed:
// `count` cubes of `words` words from `start` in the context's store.
struct priced_kernel_t {
    int count, words;
    size_t start;
};

// The state of one kernel search.
struct kernel_context_t {
    node_t* node;
    std::vector<candidate_t> candidates;
    double max_t = -10000.0, min_t = 10000.0;
    double max_a = -10000.0, min_a = 10000.0;
    double limit;
    speed_options_t* options;
    bool priced = false; // kernels priced on masks where they can be
    speed_kernel_pricing_t pricing;
    std::vector<priced_kernel_t> priced_kernels; // the kernels behind priced candidates
    std::vector<uint64_t> priced_bits;           // their cubes, one kernel after another
};

bool is_constant(node_t* node, node_function_t constant) { return node_function(node) == constant; }

void add_candidate(kernel_context_t* context, const candidate_t& candidate) {
    context->candidates.push_back(candidate);
    double t = candidate.t, a = candidate.a;
    if (t < 10000.0 || a < 10000.0) {
        context->max_t = std::max(context->max_t, t);
        context->min_t = std::min(context->min_t, t);
        context->max_a = std::max(context->max_a, a);
        context->min_a = std::min(context->min_a, a);
    }
}

// The kernel reduced to its cubes on early inputs and the node's quotient by
// it, reduced too; false (both freed) when the kernel offers no divisor.
bool reduced_kernel_and_quotient(kernel_context_t* context, node_t* kernel, node_t** quotient) {
    speed_options_t* options = context->options;
    if (options->del_crit_cubes)
        speed_del_critical_cubes(kernel, options, context->limit);
    if (is_constant(kernel, FUNC_ZERO)) {
        node_free(kernel);
        return false;
    }
    node_t* remainder;
    *quotient = node_div(context->node, kernel, &remainder);
    node_free(remainder);
    if (is_constant(*quotient, FUNC_ONE)) {
        node_free(*quotient);
        node_free(kernel);
        return false;
    }
    if (options->del_crit_cubes)
        speed_del_critical_cubes(*quotient, options, context->limit);
    return true;
}

// The node of a priced candidate, built from its kernel as the search
// builds every other candidate (the kernel side needs no quotient).
node_t* candidate_node(kernel_context_t* context, const candidate_t& candidate) {
    const priced_kernel_t& priced = context->priced_kernels[candidate.kernel];
    ex_kernel_cubes_t cubes = {priced.count, priced.words, context->priced_bits.data() + priced.start};
    node_t* built = ex_kernel_cubes_to_node(context->node, &cubes);
    node_t* kernel = node_dup(built);
    node_free(built);
    if (!candidate.quotient) {
        if (context->options->del_crit_cubes)
            speed_del_critical_cubes(kernel, context->options, context->limit);
        return kernel;
    }
    node_t* quotient;
    if (!reduced_kernel_and_quotient(context, kernel, &quotient))
        fail(KERNEL_FILE, 120, "a priced kernel offers no divisor");
    node_free(kernel);
    return quotient;
}

// The candidate of least cost (null when none is usable); the others are freed.
node_t* cheapest_candidate(kernel_context_t* context) {
    speed_options_t* options = context->options;
    double t_spread = context->max_t - context->min_t;
    double a_spread = context->max_a - context->min_a;
    double ts = t_spread > 0 ? 100000.0 / t_spread : 100000.0;
    double as = a_spread > 0 ? 100.0 / a_spread : 100.0;
    if (options->debug)
        fprintf(quorout, "\t    Evaluating the cost of divisors\n");

    const candidate_t* best = nullptr;
    double best_cost = 10000.0;
    for (const candidate_t& candidate : context->candidates) {
        if (candidate.t >= 10000.0 || candidate.a >= 10000.0)
            continue;
        double cost = context->max_t == context->min_t
                          ? -candidate.a
                          : (candidate.t - context->min_t) * ts +
                                (context->min_a - candidate.a) * options->coeff * as;
        if (options->debug) {
            fprintf(quorout, "\t\tt = %-5.2f ,a = %-3d for  ", candidate.t, (int)candidate.a);
            node_print_rhs(quorout, candidate.divisor);
            fprintf(quorout, "\n");
        }
        if (cost < best_cost) {
            best = &candidate;
            best_cost = cost;
        }
    }

    /* the best candidate's node; every other node is released */
    node_t* divisor = nullptr;
    if (best)
        divisor = best->divisor ? best->divisor : candidate_node(context, *best);
    for (const candidate_t& candidate : context->candidates)
        if (candidate.divisor && candidate.divisor != divisor)
            node_free(candidate.divisor);
    /* the search's store is released before the recursion below it */
    std::vector<candidate_t>().swap(context->candidates);
    std::vector<priced_kernel_t>().swap(context->priced_kernels);
    std::vector<uint64_t>().swap(context->priced_bits);
    context->pricing = speed_kernel_pricing_t();
    return divisor;
}

// Offers the kernel and its quotient as candidates, both reduced to their
// cubes on early inputs, through their nodes.
int evaluate_kernel_node(kernel_context_t* context, node_t* kernel) {
    node_t* quotient;
    if (!reduced_kernel_and_quotient(context, kernel, &quotient))
        return 1;
    double t, a;
    node_evaluate(kernel, quotient, context->options, &t, &a);
    add_candidate(context, {kernel, t, a});
    if (is_constant(quotient, FUNC_ZERO))
        t = a = 10000.0;
    else
        node_evaluate(quotient, kernel, context->options, &t, &a);
    add_candidate(context, {quotient, t, a});
    return 1;
}

// The search's callback: a kernel priced on masks where it can be, else
// through its nodes, as evaluate_kernel does.
int evaluate_kernel_cubes(const ex_kernel_cubes_t* kernel, void* arg) {
    kernel_context_t* context = (kernel_context_t*)arg;
    if (kernel_timeout_occured)
        return 0;
    speed_kernel_price_t price;
    if (!context->priced || !speed_kernel_price_cubes(context->pricing, kernel, &price))
        return evaluate_kernel_node(context, ex_kernel_cubes_to_node(context->node, kernel));
    if (price.candidates == 0)
        return 1;
    int index = (int)context->priced_kernels.size();
    context->priced_kernels.push_back({kernel->count, kernel->words, context->priced_bits.size()});
    context->priced_bits.insert(context->priced_bits.end(), kernel->bits,
                                kernel->bits + (size_t)kernel->count * kernel->words);
    add_candidate(context, {nullptr, price.kernel_t, price.kernel_a, index, false});
    add_candidate(context, {nullptr, price.quotient_t, price.quotient_a, index, true});
    return 1;
}

} // namespace

void node_evaluate(node_t* divisor, node_t* quotient, speed_options_t* options, double* t,
                   double* a) {
    double min = 10000.0, max = -10000.0;
    for (int i = 0; i < node_num_fanin(divisor); i++) {
        delay_time_t arrival;
        speed_delay_arrival_time(node_get_fanin(divisor, i), options, &arrival);
        min = std::min(min, std::min(arrival.rise, arrival.fall));
        max = std::max(max, std::max(arrival.rise, arrival.fall));
    }
    *a = 0;
    if (!is_constant(quotient, FUNC_ZERO)) {
        int d_cubes = node_num_cube(divisor), d_literals = node_num_literal(divisor);
        int q_cubes = node_num_cube(quotient), q_literals = node_num_literal(quotient);
        *a = d_cubes * q_literals + q_cubes * d_literals - (q_cubes + d_literals + q_literals);
    }
    if (node_num_fanin(divisor) < 2) {
        *t = *a = 10000.0;
        return;
    }
    *t = 0.1 * min + 0.9 * max;
}

int evaluate_kernel(node_t* kernel, node_t* cokernel, void* arg) {
    kernel_context_t* context = (kernel_context_t*)arg;
    if (kernel_timeout_occured) {
        node_free(kernel);
        node_free(cokernel);
        return 0;
    }
    node_free(cokernel);
    return evaluate_kernel_node(context, kernel);
}

int speed_decomp_network(network_t* network, node_t* node, speed_options_t* options, int attempt) {
    speed_print_decomp_header(node, options);

    /* nothing to factor: AND-OR decomposition */
    node_t* quick = kernel_timeout_occured ? nullptr : ex_find_divisor_quick(node);
    if (!quick) {
        if (options->debug)
            fprintf(quorout, "\tNo divisors -- doing AND_OR decomp\n");
        speed_and_or_fallback(network, node, options, KERNEL_FILE, 229,
                              "Failed to decomp if no kernel ");
        return 1;
    }
    node_free(quick);

    /* the kernels and subkernels with their quotients, priced */
    kernel_context_t context;
    context.node = node;
    context.limit = speed_criticality_limit(node, options, attempt);
    context.options = options;
    context.priced = speed_kernel_pricing_init(node, options, context.limit, &context.pricing);
    ex_kernel_and_subkernel_cubes_gen(node, evaluate_kernel_cubes, &context);
    node_t* divisor = cheapest_candidate(&context);
    if (!divisor) {
        if (options->debug)
            fprintf(quorout, "\tNo divisor appropriate -- AND_OR decomp\n");
        speed_and_or_fallback(network, node, options, KERNEL_FILE, 213,
                              "Failed to decomp if no non_crit kernel ");
        return 1;
    }

    /* the divisor becomes a node of its own; both parts are decomposed */
    network_add_node(network, divisor);
    if (options->debug) {
        fprintf(quorout, "\tBest divisor is  ");
        node_print(quorout, divisor);
    }
    if (!node_substitute(node, divisor, 0))
        fail(KERNEL_FILE, 184, "Error decomposing node during speedup \n");
    if (!speed_decomp_network(network, divisor, options, attempt))
        fail(KERNEL_FILE, 191, "Failed while decomposing kernel  ");
    if (!speed_decomp_network(network, node, options, attempt))
        fail(KERNEL_FILE, 202, "Failed after kernel extraction");
    return 1;
}
