// Initial markings: one token per state-machine component placed greedily,
// a given marking checked, the initial state code, and the marking set
// from a state code or from signal values.
#include <cstdint>
#include <cstdio>

#include "astg/astg_internal.h"

namespace {

// Tokens are placed by astg_one_sm_token, which takes components from a work list and lets
// mark_component and remove_marked_smc act on each. These two share the ASTG_AVAILABLE bit and the
// token counts, so a place ruled out by one component stays ruled out for later ones. The
// functions that deal in state codes run astg_token_flow first, accept its statuses 0 and 4, and
// then read the initial code or search the state table. They return 0 on success and otherwise the
// flow's status, 7 when no state or marking fits, or 8 for an unknown signal name.
bool available(astg_vertex_t* v) { return (v->mark_flags & ASTG_AVAILABLE) != 0; }

void make_unavailable(array_t* component) {
    for (int i = 0; i < array_length(component); i++)
        array_item(astg_vertex_t*, component, i)->mark_flags &= ~ASTG_AVAILABLE;
}

// The first available place of the component gets the token; every place
// of it becomes unavailable. The place, or null.
astg_vertex_t* mark_component(array_t* component) {
    astg_vertex_t* marked = nullptr;
    for (int i = 0; i < array_length(component); i++) {
        astg_vertex_t* v = array_item(astg_vertex_t*, component, i);
        if (v->kind != ASTG_PLACE)
            continue;
        // Only the first available place is marked, but the loop goes on, because the remaining
        // places must lose the bit too. Otherwise a later component sharing one of them could put
        // a second token into this component.
        if (!marked && available(v)) {
            marked = v;
            v->tokens = 1;
        }
        v->mark_flags &= ~ASTG_AVAILABLE;
    }
    return marked;
}

} // namespace

// Callback for lsForeach, where LS_DELETE takes the component off the work list. If {p1,p2} was
// marked at p1, then {p1,p3} is dropped here and p3 becomes unavailable, so a later {p3,p4} gets
// its token on p4.
int remove_marked_smc(lsGeneric component, lsGeneric place) {
    array_t* vertices = (array_t*)component;
    for (int i = 0; i < array_length(vertices); i++) {
        astg_vertex_t* v = array_item(astg_vertex_t*, vertices, i);
        if (v->kind == ASTG_PLACE && v->tokens > 0) {
            if (astg_debug_flag > 1)
                printf("deleting smc\n");
            make_unavailable(vertices);
            return LS_DELETE;
        }
    }
    return 0;
}

// Returns 1 when each component holds exactly one token, and also when the graph has no component
// family. The marking itself is left as it is.
int valid_marking(astg_graph_t* graph) {
    if (astg_debug_flag > 0) {
        int tokens = 0;
        for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
            if (v->kind == ASTG_PLACE)
                tokens += v->tokens;
        printf("checking marking of %d tokens\n", tokens);
    }
    int valid = 1, printed = 0;
    array_t* family = graph->sm_components;
    for (int i = 1; family && i <= array_length(family); i++) {
        array_t* component = array_item(array_t*, family, i - 1);
        int tokens = 0;
        for (int j = 0; j < array_length(component); j++) {
            astg_vertex_t* v = array_item(astg_vertex_t*, component, j);
            if (v->kind == ASTG_PLACE)
                tokens += v->tokens;
        }
        // Zero tokens fail as well as two. The loop continues after a failure, so one call reports
        // all the bad components.
        if (tokens != 1) {
            printf("warning: SM component %d has %d tokens:\n", i, tokens);
            astg_print_component(printed++, component, stdout);
            valid = 0;
        }
    }
    return valid;
}

int astg_one_sm_token(astg_graph_t* graph) {
    // A nonzero result from either call ends the attempt before a token is touched, and the second
    // call is skipped when the first fails.
    if (get_sm_comp(graph, 1) || get_mg_comp(graph, 1)) {
        printf("No initial marking; STG is not even live/safe.\n");
        return 0;
    }
    // An existing marking is only checked here and is not replaced, even when the check fails.
    if (graph->has_marking)
        return valid_marking(graph);

    /* every vertex available, no token anywhere */
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next) {
        v->mark_flags |= ASTG_AVAILABLE;
        if (v->kind == ASTG_PLACE)
            v->tokens = 0;
    }
    // The flag stays 0 until all components are served. After a failure some places may hold
    // tokens, yet the graph counts as unmarked and the next attempt clears them first.
    graph->has_marking = 0;
    graph->change_count++;

    /* the components from the last to the first, one token each; the
       components it marks too leave the list */
    lsList_t* work = lsCreate();
    for (int i = 0; i < array_length(graph->sm_components); i++)
        lsNewBegin(work, array_item(array_t*, graph->sm_components, i), nullptr);
    lsGeneric component;
    while (lsDelBegin(work, &component) == LS_OK) {
        astg_vertex_t* marked = mark_component((array_t*)component);
        if (!marked) {
            printf("error: no 1-token state machine marking.\n");
            // The null argument releases the list alone, since the component arrays still belong
            // to graph->sm_components.
            lsDestroy(work, nullptr);
            return 0;
        }
        if (astg_debug_flag > 0)
            printf("marking %s\n", astg_place_name(marked));
        // The new token may lie in other components as well. They must leave the list now, or
        // their own turn would find no available place or add a second token.
        lsForeach(work, remove_marked_smc, nullptr);
    }
    lsDestroy(work, nullptr);

    graph->has_marking = 1;
    if (astg_debug_flag >= 2) {
        printf("Valid initial marking:\n");
        for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
            if (v->kind == ASTG_PLACE && v->tokens > 0)
                printf(" %s", astg_v_name(v));
        printf("\n");
    }
    return 1;
}

// Makes a marking first if there is none. *code is written only when 0 is returned.
int astg_initial_state(astg_graph_t* graph, astg_scode* code) {
    if (!graph->has_marking && !astg_one_sm_token(graph))
        return 7;
    int status = astg_token_flow(graph, 0);
    if (status != 0 && status != 4)
        return status;
    *code = astg_adjusted_code(graph, graph->initial_code);
    return 0;
}

int astg_unique_state(astg_graph_t* graph, astg_scode* code) {
    int status = astg_token_flow(graph, 0);
    if (status == 0) {
        *code = astg_adjusted_code(graph, graph->initial_code);
        return 0;
    }
    if (status != 4)
        return status;
    astg_generator gen;
    astg_state_t* state;
    // With status 4, the first state visited that has a single marking supplies the code, whether
    // or not it is the initial state.
    astg_foreach_state(graph, gen, state) {
        if (astg_state_n_marking(state) == 1) {
            *code = astg_state_code(state);
            // astg_state_iter releases its table generator only at the end of the walk, so an
            // early exit has to do it.
            st_free_gen(gen.state_gen);
            return 0;
        }
    }
    printf("No unique state code was found.\n");
    return 7;
}

int astg_set_marking_by_code(astg_graph_t* graph, astg_scode code, astg_scode mask) {
    int status = astg_token_flow(graph, 0);
    if (status != 0 && status != 4)
        return status;
    int result = 7;
    astg_generator gen;
    astg_state_t* state;
    astg_foreach_state(graph, gen, state) {
        // XOR leaves the differing bits and the mask keeps those that matter. With code 101 and
        // mask 100, state 110 differs in 011, which masks to 0, so it matches. A zero mask accepts
        // the first state visited.
        if (((astg_state_code(state) ^ code) & mask) == 0) {
            // A state may hold several markings, and the first one stands for it.
            astg_marking_t* first = array_item(astg_marking_t*, state->markings, 0);
            st_free_gen(gen.state_gen);
            astg_set_marking(graph, first);
            result = 0;
            break;
        }
    }
    if (astg_debug_flag > 0)
        printf("set_marking %d\n", result);
    return result;
}

// A zero value means the signal is low and any other value high, while signals absent from the
// table are left free. With a at bit 1 set to 1 and b at bit 4 set to 0, code is 1 and mask is 5.
int astg_set_marking_by_name(astg_graph_t* graph, st_table_t* values) {
    int status = astg_token_flow(graph, 0);
    if (status != 0 && status != 4)
        return status;
    astg_scode code = 0, mask = 0;
    int result = 0;
    st_generator_t* gen = st_init_gen(values);
    char* name;
    char* value;
    while (st_gen(gen, &name, &value)) {
        astg_signal_t* signal = astg_find_named_signal(graph, name);
        if (!signal) {
            printf("No signal '%s'\n", name);
            // The loop goes on so that each unknown name is printed. The result 8 then keeps the
            // marking from being changed.
            result = 8;
            continue;
        }
        mask |= signal->state_bit;
        if ((intptr_t)value != 0)
            code |= signal->state_bit;
    }
    st_free_gen(gen);
    return result != 0 ? result : astg_set_marking_by_code(graph, code, mask);
}
