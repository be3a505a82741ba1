// The unbalanced split of a driver's fanouts: the most critical fanouts stay
// at the driver (or its inverter), the others move behind a buffer or
// inverter. Timing of one combination and the search over all of them.
#include <algorithm>
#include <cmath>

#include "speed/speed_internal.h"

namespace {

bool is_inverter(buf_options_t* options, int index) { return index < options->num_inverters; }

// The required time at the input of `unit` driving `load` for `output`.
delay_time_t through(buf_impl_t* unit, double load, delay_time_t output) {
    sp_subtract_delay(unit->phase, unit->block, unit->drive, load, &output);
    return output;
}

// The earliest required time of the first k of `count` entries, and of
// the entries from k on, for k = 0 .. count.
void range_minima(buf_fanout_entry_t* entries, int count, std::vector<delay_time_t>* before,
                  std::vector<delay_time_t>* from) {
    before->assign(count + 1, large_req_time);
    from->assign(count + 1, large_req_time);
    for (int k = 0; k < count; k++)
        (*before)[k + 1] = buf_earlier((*before)[k], entries[k].required);
    for (int k = count - 1; k >= 0; k--)
        (*from)[k] = buf_earlier((*from)[k + 1], entries[k].required);
}

} // namespace

trans3_choice_t buf_trans3_evaluate(const trans3_problem_t& problem, int gI, int t, int b, int s,
                                    int B, int version) {
    buf_options_t* options = problem.options;
    buf_fanout_data_t* data = problem.data;
    buf_impl_t** units = options->buffers;
    int npos = data->npos, nneg = data->nneg;

    trans3_choice_t c;
    c.gI = gI, c.t = t, c.b = b, c.s = s, c.B = B, c.version = version;
    c.inverting = is_inverter(options, b);
    c.has_b = t < npos;
    c.has_B = s < nneg || (c.inverting && c.has_b);
    c.has_gI = !c.inverting || s > 0;
    c.area = problem.areas[version];

    /* b: the positive fanouts from t on */
    if (c.has_b) {
        c.req_b = through(units[b], problem.cum_pos[npos] - problem.cum_pos[t], problem.pos_from[t]);
        c.load_b = options->auto_route + units[b]->load;
        c.area += units[b]->area;
    }
    /* B: the negative fanouts from s on, and b in the inverting shape */
    if (c.has_B) {
        delay_time_t required = problem.neg_from[s];
        double load = problem.cum_neg[nneg] - problem.cum_neg[s];
        if (c.inverting && c.has_b) {
            required = buf_earlier(required, c.req_b);
            load += c.load_b;
        }
        c.req_B = through(units[B], load, required);
        c.load_B = options->auto_route + units[B]->load;
        c.area += units[B]->area;
    }
    /* gI: the negative fanouts before s, and B in the non-inverting shape */
    if (c.has_gI) {
        delay_time_t required = problem.neg_before[s];
        double load = problem.cum_neg[s];
        if (!c.inverting && c.has_B) {
            required = buf_earlier(required, c.req_B);
            load += c.load_B;
        }
        c.req_gI = through(units[gI], load, required);
        c.load_gI = options->auto_route + units[gI]->load;
        c.area += units[gI]->area;
    }

    /* the driver */
    c.output = problem.pos_before[t];
    c.load = problem.cum_pos[t];
    if (c.has_gI) {
        c.output = buf_earlier(c.output, c.req_gI);
        c.load += c.load_gI;
    }
    if (!c.inverting && c.has_b) {
        c.output = buf_earlier(c.output, c.req_b);
        c.load += c.load_b;
    }
    if (c.inverting && c.has_B) {
        c.output = buf_earlier(c.output, c.req_B);
        c.load += c.load_B;
    }
    c.input = buf_version_input_required(problem.versions[version], c.output, c.load,
                                         problem.prev_drive);
    return c;
}

trans3_choice_t buf_trans3_search(trans3_problem_t& problem, bool* met) {
    buf_options_t* options = problem.options;
    buf_fanout_data_t* data = problem.data;
    int inverters = options->num_inverters;
    int npos = data->npos, nneg = data->nneg;

    /* the earliest required times of the kept and moved ranges, once */
    range_minima(data->entries, npos, &problem.pos_before, &problem.pos_from);
    range_minima(data->entries + npos, nneg, &problem.neg_before, &problem.neg_from);

    trans3_choice_t best;
    best.input = {-BUF_LARGE_REQ_TIME, -BUF_LARGE_REQ_TIME};
    best.area = BUF_LARGE_REQ_TIME;
    *met = false;
    auto consider = [&](const trans3_choice_t& c) {
        if (buf_later_by_eps(c.input, problem.target)) {
            if (c.area < BUF_LARGE_REQ_TIME && (!*met || c.area < best.area)) {
                best = c;
                *met = true;
            }
            return;
        }
        if (*met)
            return;
        bool close = std::abs(c.input.rise - best.input.rise) < BUF_EPSILON &&
                     std::abs(c.input.fall - best.input.fall) < BUF_EPSILON;
        if (buf_later_by_eps(c.input, best.input) || (close && c.area < best.area))
            best = c;
    };

    for (int gI = 0; gI < (nneg > 0 ? inverters : 1); gI++)
        for (int t = 0; t <= npos; t++)
            for (int b = 0; b < (npos > 0 ? options->num_buffers : 1); b++)
                for (int s = 0; s <= nneg; s++)
                    for (int B = 0; B < (is_inverter(options, b) ? inverters : options->num_buffers);
                         B++) {
                        if (is_inverter(options, b) != is_inverter(options, B))
                            continue;
                        for (int v = 0; v < problem.num_versions; v++) {
                            if (problem.versions[v].load > data->max_ip_load)
                                continue;
                            consider(buf_trans3_evaluate(problem, gI, t, b, s, B, v));
                        }
                    }
    return best;
}
