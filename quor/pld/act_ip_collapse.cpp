// The collapse step of act_map through the outside 0-1 integer-programming
// solver: candidate collapses costed on network copies, the set-packing
// program written and solved, and the chosen collapses applied.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "pld/act_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// A candidate collapse of the node at `position` into all its fanouts:
// the fanouts' new records, each owned while `used`.
struct candidate_t {
    int position;
    int gain;
    std::vector<act_cost_t*> records;
    std::vector<bool> used;
};

// The node's collapse costed on a copy of the network; the candidate has
// no records when it gains nothing.
candidate_t cost_candidate(network_t* network, node_t* node, int position,
                           st_table_t* cost_table, act_map_options_t* options) {
    candidate_t candidate{position, cost_of_node(node, cost_table), {}, {}};
    network_t* copy = network_dup(network);
    node_t* twin = network_find_node(copy, node_long_name(node));
    if (!twin) {
        printf("Error:dup_node not there %s\n", node_long_name(node));
        exit(1);
    }
    for (node_t* fanout : node_fanouts(twin)) {
        node_collapse(fanout, twin);
        act_cost_t* record = act_evaluate_map_cost(fanout, options, nullptr, nullptr, nullptr);
        act_partial_collapse_update_act_fields(network, fanout, record);
        candidate.gain += cost_of_node(record->node, cost_table) - record->cost;
        candidate.records.push_back(record);
        candidate.used.push_back(true);
    }
    if (candidate.gain <= 0) {
        for (act_cost_t* record : candidate.records)
            free_cost_struct(record);
        candidate.records.clear();
        candidate.used.clear();
    }
    network_delete_node(copy, twin);
    network_free(copy);
    return candidate;
}

// A temporary file of the run, registered for removal; a name the
// directory refused ends the process.
char* solver_file(const char* kind, int iteration) {
    char prefix[64];
    snprintf(prefix, sizeof prefix, "actel.lindo.%s%d.", kind, iteration);
    char* name = util_tempnam(nullptr, prefix);
    if (access(name, F_OK) != 0) {
        fprintf(quorerr, "No space on disk for ILP formulation\n");
        exit(1);
    }
    util_temp_register(name);
    return name;
}

// Writes text into an existing file (never creating one); 0 on success.
int write_existing(const char* name, const std::string& text) {
    int fd = open(name, O_WRONLY | O_TRUNC);
    FILE* file = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!file)
        return 1;
    fwrite(text.data(), 1, text.size(), file);
    return fclose(file) != 0;
}

std::string read_whole(const char* name) {
    std::string text;
    FILE* file = fopen(name, "r");
    if (!file)
        return text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    fclose(file);
    return text;
}

// Runs the solver on the program; its answer, or empty after the
// "continuing without it" message.
std::string run_solver(const std::string& program, int iteration) {
    char* in_name = solver_file("in", iteration);
    char* out_name = solver_file("out", iteration);
    std::string answer;
    char* failure = nullptr;
    if (write_existing(in_name, program) != 0) {
        failure = util_strsav("cannot write its program");
    } else {
        char* argv[] = {(char*)"lindo", nullptr};
        if (util_run_program("./lindo", argv, in_name, out_name, &failure) == 0) {
            answer = read_whole(out_name);
            if (answer.find_first_not_of(" \t\r\n") == std::string::npos) {
                answer.clear();
                failure = util_strsav("no answer");
            }
        }
    }
    if (failure) {
        fprintf(quorerr, "lindo: %s; continuing without it\n", failure);
        FREE(failure);
    }

    /* the files go once the answer is read, unless traced */
    if (ACT_DEBUG)
        printf("solver files kept: %s %s\n", in_name, out_name);
    for (char* name : {in_name, out_name}) {
        util_temp_release(name, ACT_DEBUG ? 0 : 1);
        FREE(name);
    }
    return answer;
}

} // namespace

int act_ip_solver_present() {
    char* found = util_path_search("lindo");
    int present = found && access(found, X_OK) == 0;
    FREE(found);
    return present;
}

int act_ip_collapse(network_t* network, st_table_t* cost_table, act_map_options_t* options,
                    int iteration) {
    /* the candidates, numbered as accepted, and the nodes each touches */
    array_t* order = network_dfs(network);
    std::unordered_map<node_t*, int> position;
    for (int i = 0; i < array_length(order); i++)
        position[array_item(node_t*, order, i)] = i;
    std::vector<candidate_t> candidates;
    std::vector<std::vector<int>> touching(array_length(order));
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        node_function_t function = node_function(node);
        if (function == FUNC_PI || function == FUNC_PO ||
            node_num_fanin(node) > options->collapse_fanin || is_anyfo_PO(node))
            continue;
        candidate_t candidate = cost_candidate(network, node, i, cost_table, options);
        if (candidate.gain <= 0)
            continue;
        int k = candidates.size();
        touching[i].push_back(k);
        for (node_t* fanout : node_fanouts(node))
            touching[position[fanout]].push_back(k);
        candidates.push_back(candidate);
    }
    if (candidates.empty()) {
        array_free(order);
        if (ACT_DEBUG)
            printf("***no improvement in collapse***\n");
        return 0;
    }

    /* the program, solved */
    if (ACT_DEBUG)
        printf("formulating IP - creating lindo file *****\n");
    std::vector<int> gains;
    for (const candidate_t& candidate : candidates)
        gains.push_back(candidate.gain);
    std::vector<std::vector<int>> rows;
    for (const std::vector<int>& row : touching)
        if (row.size() >= 2)
            rows.push_back(row);
    std::string answer = run_solver(act_ip_program_text(gains, rows), iteration);
    int gain = -1;
    std::vector<int> solution(candidates.size(), 0);
    if (!answer.empty()) {
        std::string message;
        if (act_ip_read_answer(answer, candidates.size(), &gain, &solution, &message)) {
            printf("%s", message.c_str());
            exit(1);
        }
        if (ACT_DEBUG)
            printf("total gain in IP = %d\n", gain);
    }

    /* the chosen collapses applied */
    for (std::size_t k = 0; k < candidates.size() && gain >= 0; k++) {
        if (!solution[k])
            continue;
        candidate_t& chosen = candidates[k];
        node_t* node = array_item(node_t*, order, chosen.position);
        for (node_t* fanout : node_fanouts(node)) {
            node_collapse(fanout, node);
            std::size_t j = 0;
            while (j < chosen.records.size() && chosen.records[j]->node != fanout)
                j++;
            if (j == chosen.records.size()) {
                printf("Error:improve_names---\n");
                exit(1);
            }
            act_replace_cost_record(cost_table, fanout, chosen.records[j]);
            chosen.used[j] = false;
        }
        act_replace_cost_record(cost_table, node, nullptr);
        network_delete_node(network, node);
    }
    for (candidate_t& candidate : candidates)
        for (std::size_t j = 0; j < candidate.records.size(); j++)
            if (candidate.used[j])
                free_cost_struct(candidate.records[j]);
    array_free(order);
    return gain;
}
