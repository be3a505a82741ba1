// The exploration of reachable markings on the incremental token game:
// depth first from the working marking, as flow_state does.
#include <vector>

#include "astg/astg_incremental_game.h"
#include "astg/astg_internal.h"

bool astg_flow_incremental(astg_flow_t* flow, astg_scode code) {
    if (!astg_incremental_game::serves(flow))
        return false;
    astg_incremental_game game(flow);

    /* depth first: the enabled transitions fired from the last to the
       first, each reverse-fired when its exploration ends; a frame's
       transitions are pending[begin..] */
    struct frame {
        size_t begin;
        long next;
        int firing;
    };
    std::vector<int> pending;
    std::vector<frame> stack;
    if (!game.step(code, pending))
        return true;
    stack.push_back({0, (long)pending.size() - 1, -1});
    while (!stack.empty()) {
        frame& top = stack.back();
        if (top.next < (long)top.begin) {
            pending.resize(top.begin);
            stack.pop_back();
            if (!stack.empty())
                game.move(stack.back().firing, false);
            continue;
        }
        int t = pending[(size_t)top.next--];
        top.firing = t;
        size_t begin = pending.size();
        if (game.step(game.move(t, true), pending)) {
            stack.push_back({begin, (long)pending.size() - 1, -1});
            continue;
        }
        game.move(t, false);
    }
    return true;
}
