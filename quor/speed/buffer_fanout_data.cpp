// The fanout entries of a buffering problem: their order, their listing,
// their cumulative loads and the earliest required time over a range.
#include <algorithm>
#include <vector>

#include "speed/speed_internal.h"

namespace {

double criticality(const buf_fanout_entry_t& entry) {
    // The transition that must arrive first counts, so 3.0:5.0 gives 3.0 and ranks ahead of
    // 4.0:4.0.
    return std::min(entry.required.rise, entry.required.fall);
}

} // namespace

// Non-inverting entries come first, then the rest, each phase by rising criticality. Sorting
// therefore keeps the layout of npos positive entries followed by nneg negative ones.
int buf_compare_fanout(const void* a, const void* b) {
    const buf_fanout_entry_t* first = (const buf_fanout_entry_t*)a;
    const buf_fanout_entry_t* second = (const buf_fanout_entry_t*)b;
    if (first->phase != second->phase)
        return first->phase == DELAY_PHASE_NONINVERTING ? -1 : 1;
    double x = criticality(*first);
    double y = criticality(*second);
    return x < y ? -1 : (x > y ? 1 : 0);
}

void buf_sort_fanouts(buf_fanout_data_t* data) {
    // Entries of equal phase and criticality keep their previous order, so the result is
    // repeatable.
    std::stable_sort(data->entries, data->entries + data->npos + data->nneg,
                     [](const buf_fanout_entry_t& a, const buf_fanout_entry_t& b) {
                         return buf_compare_fanout(&a, &b) < 0;
                     });
}

void buf_dump_fanout_data(FILE* stream, buf_fanout_entry_t* entries, int count) {
    for (int i = 0; i < count; i++) {
        fprintf(stream, "%6.3f:%-6.3f @ (%s)%6.3f   ", entries[i].required.rise,
                entries[i].required.fall, entries[i].phase == DELAY_PHASE_INVERTING ? "-" : "+",
                entries[i].load);
        // Two entries go on a line. The last entry is left out because the newline after the loop
        // ends its line.
        if (i % 2 == 1 && i != count - 1)
            fprintf(stream, "\n");
    }
    fprintf(stream, "\n");
}

// Element k is the sum of the first k loads: 1, 2, 4 give 0, 1, 3, 7. The load of entries
// from..to-1 is then element to minus element from, here 7 - 1 = 6 for 1..2.
std::vector<double> buf_cumulative_loads(buf_fanout_entry_t* entries, int count) {
    std::vector<double> cumulative(count + 1, 0.0);
    for (int i = 0; i < count; i++)
        cumulative[i + 1] = cumulative[i] + entries[i].load;
    return cumulative;
}

// The range excludes `to`; an empty one yields large_req_time.
delay_time_t buf_earliest_required(buf_fanout_entry_t* entries, int from, int to) {
    delay_time_t earliest = large_req_time;
    for (int i = from; i < to; i++)
        earliest = buf_earlier(earliest, entries[i].required);
    return earliest;
}
