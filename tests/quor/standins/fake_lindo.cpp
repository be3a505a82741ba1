// Test stand-in of the outside 0-1 integer-programming solver `lindo`: reads
// a program ("MAX" objective of "[+] [weight] xK" terms, optional "ST" rows
// of "[+] xK" terms ending "<= 1", "END", "INTEGER xK" lines, "GO", "QUIT")
// on standard input, solves it exactly by enumeration and prints an answer
// in the solver's layout on standard output.
//
//   FAKE_LINDO_COPY=NAME  the program read is copied to the file NAME
//   FAKE_LINDO_MODE=      infeasible | no_other | new_bad | ip_bad |
//                         truncated | early | drop | empty | status3 | signal
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>


namespace {

struct program_t {
    std::vector<long> weights;            // by variable number
    std::vector<std::vector<int>> rows;   // variables of each "<= 1" row
};

// The number of a word "xK", or -1.
int variable_of(const std::string& word) {
    if (word.size() < 2 || (word[0] != 'x' && word[0] != 'X'))
        return -1;
    return atoi(word.c_str() + 1);
}

void use_variable(program_t& program, int k) {
    if ((int)program.weights.size() <= k)
        program.weights.resize(k + 1, 0);
}

program_t parse(const std::string& text) {
    program_t program;
    std::istringstream words(text);
    std::string word;
    enum { NONE, OBJECTIVE, ROWS, DONE } part = NONE;
    long weight = 1;
    std::vector<int> row;
    while (part != DONE && words >> word) {
        if (word == "MAX") {
            part = OBJECTIVE;
        } else if (word == "ST") {
            part = ROWS;
        } else if (word == "END") {
            part = DONE;
        } else if (word == "+") {
            continue;
        } else if (int k = variable_of(word); k >= 0) {
            use_variable(program, k);
            if (part == OBJECTIVE)
                program.weights[k] += weight;
            else if (part == ROWS)
                row.push_back(k);
            weight = 1;
        } else if (word == "<=") {
            words >> word;
            program.rows.push_back(row);
            row.clear();
        } else if (part == OBJECTIVE) {
            weight = atol(word.c_str());
        }
    }
    return program;
}

// The best value and assignment by enumeration; false when infeasible.
bool solve(const program_t& program, long* best, unsigned long* choice) {
    int n = program.weights.size();
    bool found = false;
    for (unsigned long m = 0; m < (1ul << n); m++) {
        bool feasible = true;
        for (const std::vector<int>& row : program.rows) {
            int ones = 0;
            for (int k : row)
                ones += (m >> k) & 1;
            feasible = feasible && ones <= 1;
        }
        if (!feasible)
            continue;
        long value = 0;
        for (int k = 0; k < n; k++)
            value += ((m >> k) & 1) ? program.weights[k] : 0;
        if (!found || value > *best) {
            *best = value;
            *choice = m;
            found = true;
        }
    }
    return found;
}

void print_answer(const program_t& program, long best, unsigned long choice, bool optimum,
                  bool drop_first) {
    printf(" LP OPTIMUM FOUND AT STEP 0\n\n");
    printf(" NEW INTEGER SOLUTION OF %f AT BRANCH 0 PIVOT 0\n\n", (double)best);
    if (optimum)
        printf(" IP OPTIMUM FOUND\n\n");
    printf("        OBJECTIVE FUNCTION VALUE\n\n        1)  %f\n\n", (double)best);
    printf("  VARIABLE        VALUE          REDUCED COST\n");
    for (std::size_t k = drop_first ? 1 : 0; k < program.weights.size(); k++)
        printf("        X%zu        %f        %f\n", k, ((choice >> k) & 1) ? 1.0 : 0.0,
               -(double)program.weights[k]);
    printf("\n       ROW   SLACK OR SURPLUS     DUAL PRICES\n");
}

} // namespace

int main(int, char**) {
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, stdin)) > 0;)
        text.append(buffer, n);
    if (const char* copy = getenv("FAKE_LINDO_COPY")) {
        if (FILE* file = fopen(copy, "w")) {
            fwrite(text.data(), 1, text.size(), file);
            fclose(file);
        }
    }
    std::string mode = getenv("FAKE_LINDO_MODE") ? getenv("FAKE_LINDO_MODE") : "";
    if (mode == "empty")
        return 0;
    if (mode == "signal") {
        fflush(stdout);
        raise(SIGTERM);
    }
    const char* fixed[][2] = {{"infeasible", " NO FEASIBLE SOLUTION FOUND\n"},
                              {"no_other", " NO ANSWER\n"},
                              {"new_bad", " NEW BOUND\n"},
                              {"ip_bad", " IP ENDED\n"},
                              {"truncated", "        OBJECTIVE FUNCTION VALUE\n"}};
    for (const auto& answer : fixed)
        if (mode == answer[0]) {
            printf("%s", answer[1]);
            return 0;
        }

    program_t program = parse(text);
    if (program.weights.size() > 24) {
        fprintf(stderr, "lindo: too many variables for the stand-in\n");
        return 2;
    }
    long best = 0;
    unsigned long choice = 0;
    if (!solve(program, &best, &choice)) {
        printf(" NO FEASIBLE SOLUTION FOUND\n");
        return 0;
    }
    print_answer(program, best, choice, mode != "early", mode == "drop");
    return mode == "status3" ? 3 : 0;
}
