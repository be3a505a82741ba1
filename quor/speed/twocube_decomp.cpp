// Timing-driven decomposition by double-cube divisors: the divisor (or its
// quotient) of earliest estimated arrival is extracted, recursively.
#include "extract/extract.h"
#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

constexpr const char* TWOCUBE_FILE = "speed/speed_2c";

// The state of one double-cube search: the side chosen (-1 none, 0 the
// divisor, 1 its quotient) and the best values so far.
struct twocube_context_t {
    node_t* node;
    int side = -1;
    double best_t = 10000.0;
    double best_a = -10000.0;
    double limit;
    speed_options_t* options;
    bool priced = false; // divisors priced on masks where they can be
    speed_kernel_pricing_t pricing;
};

bool is_constant(node_t* node, node_function_t constant) { return node_function(node) == constant; }

// Takes (t, a) for the side when it arrives earlier, or as early with a
// larger saving.
void consider(twocube_context_t* context, void* divisor, void** chosen, int side, double t,
              double a) {
    if (t < context->best_t || (t == context->best_t && a > context->best_a)) {
        *chosen = divisor;
        context->side = side;
        context->best_t = t;
        context->best_a = a;
    }
}

// Both sides of an offered divisor considered, the divisor's first.
void take_price(twocube_context_t* context, void* divisor, void** chosen,
                const speed_2c_price_t& price) {
    if (!price.offered)
        return;
    consider(context, divisor, chosen, 0, price.divisor_t, price.divisor_a);
    consider(context, divisor, chosen, 1, price.quotient_t, price.quotient_a);
}

} // namespace

void speed_2c_price_by_nodes(node_t* node, node_t* divisor_node, speed_options_t* options,
                             double limit, speed_2c_price_t* price) {
    price->offered = false;
    if (options->debug) {
        fprintf(quorout, "2c_kernel ");
        node_print_rhs(quorout, divisor_node);
    }
    if (options->del_crit_cubes)
        speed_del_critical_cubes(divisor_node, options, limit);
    if (is_constant(divisor_node, FUNC_ZERO) || node_num_fanin(divisor_node) == 1)
        return;

    node_t* remainder;
    node_t* quotient = node_div(node, divisor_node, &remainder);
    node_free(remainder);
    if (is_constant(quotient, FUNC_ONE)) {
        node_free(quotient);
        return;
    }
    if (options->del_crit_cubes)
        speed_del_critical_cubes(quotient, options, limit);

    price->offered = true;
    price->quotient_t = 10000.0;
    price->quotient_a = -10000.0;
    node_evaluate(divisor_node, quotient, options, &price->divisor_t, &price->divisor_a);
    if (!is_constant(quotient, FUNC_ZERO) && node_num_fanin(quotient) >= 2)
        node_evaluate(quotient, divisor_node, options, &price->quotient_t, &price->quotient_a);
    if (options->debug) {
        fprintf(quorout, "  RESULTS IN ");
        node_print_rhs(quorout, divisor_node);
        fprintf(quorout, " AND ");
        node_print_rhs(quorout, quotient);
        fprintf(quorout, "\n");
    }
    node_free(quotient);
}

int sp_eval_2c_kernel(void* divisor, node_t* divisor_node, void** chosen, void* arg) {
    twocube_context_t* context = (twocube_context_t*)arg;
    if (twocube_timeout_occured)
        return 0;
    speed_2c_price_t price;
    if (!context->priced || !speed_2c_price(context->pricing, divisor_node, &price))
        speed_2c_price_by_nodes(context->node, divisor_node, context->options, context->limit,
                                &price);
    take_price(context, divisor, chosen, price);
    return 1;
}

namespace {

// The search's callback on offers: a divisor priced on masks where it can
// be, else through its node, as sp_eval_2c_kernel does.
int evaluate_2c_offer(const fx_2c_offer_t* offer, void** chosen, void* arg) {
    twocube_context_t* context = (twocube_context_t*)arg;
    if (twocube_timeout_occured)
        return 0;
    speed_2c_price_t price;
    if (!context->priced || !speed_2c_price_cubes(context->pricing, &offer->cubes, &price)) {
        node_t* divisor_node = fx_2c_offer_node(offer);
        speed_2c_price_by_nodes(context->node, divisor_node, context->options, context->limit,
                                &price);
        node_free(divisor_node);
    }
    take_price(context, offer->divisor, chosen, price);
    return 1;
}

} // namespace

int speed_2c_decomp(network_t* network, node_t* node, speed_options_t* options, int attempt) {
    speed_print_decomp_header(node, options);

    /* nothing to factor: AND-OR decomposition */
    node_t* quick = twocube_timeout_occured ? nullptr : ex_find_divisor_quick(node);
    if (!quick) {
        if (options->debug)
            fprintf(quorout, "\tNo 2-cube div -- doing AND_OR decomp\n");
        speed_and_or_fallback(network, node, options, TWOCUBE_FILE, 182,
                              "Failed to decomp 2-cube free node into AND gates");
        return 1;
    }
    node_free(quick);

    twocube_context_t context;
    context.node = node;
    context.limit = speed_criticality_limit(node, options, attempt);
    context.options = options;
    context.priced = speed_kernel_pricing_init(node, options, context.limit, &context.pricing);
    node_t* best = fx_2c_kernel_best_of_offers(node, evaluate_2c_offer, &context);
    context.pricing = speed_kernel_pricing_t();
    if (!best) {
        if (options->debug)
            fprintf(quorout, "\tNo 2c-kernel appropriate -- AND_OR decomp\n");
        if (!speed_and_or_decomp(network, node, options))
            fail(TWOCUBE_FILE, 161, "Failed AND_OR decomp of kernel-free function ");
        return 1;
    }

    /* the quotient takes the divisor's place when it was the better side */
    if (context.side == 1) {
        if (options->del_crit_cubes)
            speed_del_critical_cubes(best, options, context.limit);
        node_t* remainder;
        node_t* quotient = node_div(node, best, &remainder);
        node_free(best);
        node_free(remainder);
        best = quotient;
    }
    if (options->del_crit_cubes)
        speed_del_critical_cubes(best, options, context.limit);
    network_add_node(network, best);
    if (options->debug) {
        fprintf(quorout, "\tBest 2c-kernel is  ");
        node_print(quorout, best);
    }

    /* the divisor becomes a node of its own; both parts are decomposed */
    if (!node_substitute(node, best, 1))
        fail(TWOCUBE_FILE, 134, "Error substituting node during 2c_kernel decomp \n");
    if (!speed_2c_decomp(network, best, options, attempt))
        fail(TWOCUBE_FILE, 141, "Failed while decomposing extracted kernel");
    if (!speed_2c_decomp(network, node, options, attempt))
        fail(TWOCUBE_FILE, 152, "Failed while decomposing extracted kernel");
    return 1;
}
