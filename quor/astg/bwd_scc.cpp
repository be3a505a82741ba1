// Strongly connected components of a state transition graph (Tarjan's
// depth-first search with low-link numbers), kept on explicit stacks so
// long chains of states need no deep call stack.
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <vector>

#include "astg/astg_internal.h"
#include "astg/bwd_state_table.h"
#include "quor.h"
#include "stg/stg.h"

namespace {

// The next visit number and the stack top, reset by every graph_scc.
int count = 0;
int sp = 0;

const char* state_name(vertex_t* state) {
    const char* name = (const char*)g_get_v_slot_static(state, STG_STATE_NAME);
    return name ? name : "";
}

void debug_line(int depth, const char* format, const char* text, int number) {
    if (astg_debug_flag <= 2)
        return;
    fprintf(quorout, "%*s", depth, "");
    if (text)
        fprintf(quorout, format, text);
    else
        fprintf(quorout, format, number);
}

// A state's visit number (-1 before its visit) and whether it is on the
// stack.
struct visit {
    int number;
    bool on_stack;
};

struct scc_work {
    explicit scc_work(stg_t* stg) : visits(stg, visit{-1, false}) {}
    bwd_state_table_t<visit> visits;
    array_t* components;
    array_t* stack;
};

// A state being visited: its next outgoing transition, its number and its
// low-link so far.
struct frame {
    vertex_t* v;
    lsHandle_t* next;
    int number;
    int low;
    int depth;
};

// Numbers v, puts it on the stack and returns its frame.
frame enter(scc_work& work, vertex_t* v, int depth) {
    int number = count++;
    *work.visits.find(v) = visit{number, true};
    array_store(vertex_t*, work.stack, sp++, v);
    debug_line(depth, "v %s\n", state_name(v), 0);
    return {v, g_get_out_edges(v)->first, number, number, depth};
}

// v closes a component when its low-link is its own number.
void close_component(scc_work& work, const frame& f) {
    if (f.low != f.number)
        return;
    array_t* component = array_make(vertex_t*, 0);
    array_store_last(array_t*, work.components, component);
    vertex_t* popped;
    do {
        popped = array_item(vertex_t*, work.stack, --sp);
        work.visits.find(popped)->on_stack = false;
        array_store_last(vertex_t*, component, popped);
        debug_line(f.depth, "c %s\n", state_name(popped), 0);
    } while (popped != f.v);
}

// Visits the root and everything reachable from it not yet visited; the
// root's low-link.
int scc_search(vertex_t* root, scc_work& work) {
    std::vector<frame> frames;
    frames.push_back(enter(work, root, 0));
    int returned = -1; // the low-link of the visit that just ended
    while (true) {
        frame& f = frames.back();
        if (returned >= 0) {
            /* back from visiting the current destination */
            f.low = std::min(f.low, returned);
            returned = -1;
            debug_line(f.depth, "low_v %d\n", nullptr, f.low);
            f.next = f.next->next;
        }
        if (f.next) {
            vertex_t* w = g_e_dest((edge_t*)f.next->data);
            debug_line(f.depth, "w %s\n", state_name(w), 0);
            const visit& seen = *work.visits.find(w);
            if (seen.number < 0) {
                int depth = f.depth + 1;
                frames.push_back(enter(work, w, depth));
                continue;
            }
            if (seen.number < f.number && seen.on_stack)
                f.low = std::min(f.low, seen.number);
            debug_line(f.depth, "low_v %d\n", nullptr, f.low);
            f.next = f.next->next;
            continue;
        }
        close_component(work, f);
        int low = f.low;
        frames.pop_back();
        if (frames.empty())
            return low;
        returned = low;
    }
}

} // namespace

array_t* graph_scc(stg_t* stg) {
    count = 0;
    sp = 0;
    scc_work work(stg);
    work.components = array_make(array_t*, 0);
    work.stack = array_make(vertex_t*, 0);
    lsGen_t* gen = lsStart(g_get_vertices(stg));
    lsGeneric state;
    while (lsNext(gen, &state, nullptr) == LS_OK)
        if (work.visits.find((vertex_t*)state)->number < 0)
            scc_search((vertex_t*)state, work);
    lsFinish(gen);
    array_free(work.stack);
    return work.components;
}
