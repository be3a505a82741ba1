// Simplification of one node against a don't-care set from the network.
#include <cstdio>
#include <string>

#include "factor/factor.h"
#include "node/node.h"
#include "quor.h"
#include "simplify/simplify_internal.h"
#include "util/util.h"

namespace {

const char* const simp_source = "simplify/simp";

// The don't-care node for a type code.
node_t* simp_dc_of(node_t* node, int dctype, st_table_t* levels) {
    // The codes differ only in which builder makes the set; the caller hands the result on to the
    // filter. The constant 0 is the empty set, which leaves the minimiser no freedom.
    switch (dctype) {
    case SIM_DCTYPE_NONE:
        return node_constant(0);
    case SIM_DCTYPE_FANIN:
        return simp_tfanin_dc(node, simp_fanin_level, simp_fanin_fanout_level);
    case SIM_DCTYPE_FANOUT:
        return simp_fanout_dc(node);
    case SIM_DCTYPE_INOUT:
        return simp_inout_dc(node, simp_fanin_level, simp_fanin_fanout_level);
    case SIM_DCTYPE_ALL:
        return simp_all_dc(node);
    case SIM_DCTYPE_SUB_FANIN:
        return simp_sub_fanin_dc(node);
    case SIM_DCTYPE_LEVEL:
        // The level table is read for this code alone.
        return simp_level_dc(node, levels);
    default:
        fail(simp_source, __LINE__, "Error: unknown dctype");
    }
}

void simp_debug_dc(const char* format, node_t* node, node_t* dc) {
    fprintf(quorout, format, node_name(node));
    node_print_rhs(quorout, dc);
    fprintf(quorout, "\n");
    fflush(quorout);
}

} // namespace

// "DCb=(fanins,cubes,literals)" padded to 24 characters, at any length.
void simp_trace_dc(const char* tag, node_t* dc) {
    // The field is built whole so that the padding covers all of it: tag DCb with 3 fanins, 2
    // cubes and 5 literals gives "DCb=(3,2,5)", 11 characters and 13 blanks.
    std::string field = std::string(tag) + "=(" + std::to_string(node_num_fanin(dc)) + "," +
                        std::to_string(node_num_cube(dc)) + "," +
                        std::to_string(node_num_literal(dc)) + ")";
    fprintf(quorout, "%-24s", field.c_str());
    fflush(quorout);
}

// Takes over the candidate: it goes to node_replace or to node_free, so the caller must not use it
// afterwards. Except under SIM_ACCEPT_ALWAYS, the candidate must be strictly smaller by the chosen
// measure, and a tie keeps the node as it is.
void simp_accept(node_t* node, node_t* candidate, int accept) {
    // Step 1: compare by the accept code.
    bool take = false;
    // The count for the trace line only; it plays no part in the replacement below.
    int shown = 0;
    switch (accept) {
    case SIM_ACCEPT_FCT_LITS: {
        int old_fct = factor_num_literal(node);
        int new_fct = factor_num_literal(candidate);
        shown = new_fct;
        if (old_fct > new_fct) {
            take = true;
        } else if (old_fct == new_fct) {
            // Equal factored counts are decided by the sum-of-products literals: with 7 factored
            // literals each and 9 against 8 in the covers, the candidate is taken and 8 is shown.
            shown = node_num_literal(candidate);
            take = node_num_literal(node) > shown;
        }
        break;
    }
    case SIM_ACCEPT_CUBES:
        shown = node_num_cube(candidate);
        take = node_num_cube(node) > shown;
        break;
    case SIM_ACCEPT_SOP_LITS:
        shown = node_num_literal(candidate);
        take = node_num_literal(node) > shown;
        break;
    case SIM_ACCEPT_ALWAYS:
        // Counted just for the trace, since the candidate is taken even when it is larger.
        shown = factor_num_literal(candidate);
        take = true;
        break;
    default:
        fail(simp_source, __LINE__, "Error: unknown acceptance criteria.");
    }

    // Step 2: replace or free.
    if (take) {
        if (simp_trace) {
            fprintf(quorout, "simplified ");
            fprintf(quorout, "(%d)\n", shown);
            fflush(quorout);
        }
        node_replace(node, candidate);
    } else {
        if (simp_trace) {
            fprintf(quorout, "not simplified\n");
            fflush(quorout);
        }
        node_free(candidate);
    }
}

// Changes the node in place. The don't-care set passes from its builder through the filter to
// simp_minimise, which frees it.
void simplify_node(node_t* node, int method, int dctype, int accept, int filter,
                   st_table_t* levels) {
    // Step 1: trace the node.
    if (simp_trace) {
        fprintf(quorout, "%-6s ", node_name(node));
        // The factored literal count before the change. The line stays open here, and simp_accept
        // ends it with the outcome.
        fprintf(quorout, "(%3d): ", factor_num_literal(node));
        fflush(quorout);
    }

    // Step 2: the don't-care set.
    node_t* dc = simp_dc_of(node, dctype, levels);
    if (simp_trace)
        simp_trace_dc("DCb", dc);
    if (simp_debug)
        simp_debug_dc("DC(%s) = ", node, dc);

    // Step 3: filter it.
    node_t* filtered = simp_dc_filter(node, dc, filter);
    if (simp_trace)
        simp_trace_dc("DCa", filtered);
    if (simp_debug)
        simp_debug_dc("simp_dc_filtered(%s) = ", node, filtered);

    // Steps 4 and 5: minimise, accept or refuse, record the codes.
    node_t* candidate = simp_minimise(node, filtered, method);
    simp_accept_and_record(node, candidate, method, accept, dctype);
}

// Consumes dc on both paths, also before failing on a method outside 0 to 6. The node itself is
// left alone, and the result is a separate candidate for the caller to accept or free.
node_t* simp_minimise(node_t* node, node_t* dc, int method) {
    if (method < 0 || method > 6) {
        node_free(dc);
        fail(simp_source, __LINE__, "Error: unknown simplication method");
    }
    // The method codes here start at 0 and those passed to node_simplify at 1, so 0 becomes 1 and
    // 6 becomes 7.
    node_t* candidate = node_simplify(node, dc, method + 1);
    node_free(dc);
    return candidate;
}

void simp_accept_and_record(node_t* node, node_t* candidate, int method, int accept,
                            int dctype) {
    simp_accept(node, candidate, accept);
    // The codes are stored whether the candidate was taken or refused, so they tell what was last
    // tried and not that the node changed. A node without a record is simplified all the same.
    simp_record_t* record = SIMP_RECORD(node);
    if (record) {
        record->method = method;
        record->accept = accept;
        record->dctype = dctype;
    }
}
