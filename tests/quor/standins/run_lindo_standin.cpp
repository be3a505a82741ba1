// Test stand-in of the linear-programming solver run_lindo: reads a program
// ("MIN", " xK" lines with " +", "ST", constraint lines such as
// "1 x7 -1 x3 >=2.500000", "END") on standard input, solves it with the
// built-in simplex and prints the objective's value and each objective
// variable's value in the solver's layout.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "array/array.h"
#include "astg/astg.h"
#include "quor.h"
#include "standin_common.h"

// Reads the program word by word, gathering the objective's variables and turning each constraint
// line into an lp_constraint_t, then hands both to solve_lp and prints its answer. ST and END
// switch whether an x word counts for a constraint or for the objective. init_quor runs before the
// first array is made and end_quor after the last is freed. An infeasible program still exits with
// status 0.
int main(int argc, char** argv) {
    standin::start(argc, argv);
    init_quor(0);
    array_t* constraints = array_make(lp_constraint_t*, 0);
    array_t* objective = array_make(int, 0);
    int variables = 0;
    std::string line;
    bool in_constraints = false;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string word;
        std::vector<int> vars, coefs;
        int coef = 0;
        while (words >> word) {
            if (word == "MIN" || word == "+")
                continue;
            if (word == "ST") {
                in_constraints = true;
                continue;
            }
            if (word == "END")
                in_constraints = false;
            // Drops the rest of this line only; the outer loop reads on to the end of the input.
            if (word == "END" || word == "GO" || word == "n" || word == "QUIT")
                break;
            if (word[0] == 'x') {
                int k = atoi(word.c_str() + 1);
                // Numbers start at 0, so x7 as the largest needs 8 names, x0 to x7.
                variables = std::max(variables, k + 1);
                if (in_constraints) {
                    vars.push_back(k);
                    coefs.push_back(coef);
                } else {
                    array_store_last(int, objective, k);
                }
            } else if (word[0] == '>' || word[0] == '<' || word[0] == '=') {
                int type = word[0] == '>' ? 1 : word[0] == '<' ? 2 : 0;
                // Skips two characters for >= and <= but one for =, so >=2.500000 gives type 1 and
                // 2.5, while =3 gives type 0 and 3.
                double rhs = atof(word.c_str() + (type ? 2 : 1));
                add_constr(constraints, lp_new_constr((int)vars.size(), vars.data(), coefs.data(),
                                                      rhs, type, -1));
            } else {
                coef = atoi(word.c_str());
            }
        }
    }
    std::vector<std::string> texts(variables);
    array_t* names = array_make(char*, 0);
    for (int i = 0; i < variables; i++) {
        texts[i] = "x" + std::to_string(i);
        // These pointers lead into texts, which must keep its size and outlive the solve_lp call.
        array_store_last(char*, names, &texts[i][0]);
    }
    std::vector<double> values(array_length(objective) + 1, 0.0);
    int evaluations = 0;
    double cost = solve_lp(constraints, objective, names, values.data(), &evaluations, 0);
    if (cost < -1) {
        printf(" NO FEASIBLE SOLUTION\n");
    } else {
        printf(" OBJECTIVE FUNCTION VALUE\n\n 1)  %f\n\n VARIABLE VALUE\n", cost);
        // The values follow the objective's order, not the variable numbers: for x7 + x3,
        // values[0] belongs to x7.
        for (int i = 0; i < array_length(objective); i++)
            printf(" x%d %f\n", array_item(int, objective, i), values[i]);
    }
    for (int i = 0; i < array_length(constraints); i++)
        lp_free_constr(array_item(lp_constraint_t*, constraints, i));
    array_free(constraints);
    array_free(objective);
    array_free(names);
    end_quor();
    return 0;
}
