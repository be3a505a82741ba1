// The 0-1 program of act_map's collapse step as solver input text, and the
// reader of the solver's answer.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "pld/act_internal.h"

// Puts the collapse choice into the solver's input language and reads its printed answer back. The
// two directions share only the numbering: gains[k] becomes variable xk, and a word Xk in the
// answer fills solution[k]. For gains {4, 7} and one row {0, 1} the text asks for the maximum of 4
// x0 + 7 x1 under x0 + x1 <= 1, with both variables declared INTEGER.
std::string act_ip_program_text(const std::vector<int>& gains,
                                const std::vector<std::vector<int>>& rows) {
    char term[64];
    std::string text = "MAX ";
    for (std::size_t k = 0; k < gains.size(); k++) {
        if (k == 0)
            snprintf(term, sizeof term, "%d x0 ", gains[0]);
        else
            snprintf(term, sizeof term, "%s+ %d x%zu ", k % 5 == 0 ? "\n " : "", gains[k], k);
        text += term;
    }
    text += "\n";
    // Each row lets at most one of its candidates be chosen. ST is written with the first row, so
    // a program without rows has no constraint section.
    for (std::size_t r = 0; r < rows.size(); r++) {
        if (r == 0)
            text += "ST\n";
        for (std::size_t t = 0; t < rows[r].size(); t++) {
            if (t == 0)
                snprintf(term, sizeof term, "x%d ", rows[r][0]);
            else
                snprintf(term, sizeof term, "%s+ x%d ", t % 5 == 0 ? "\n " : "", rows[r][t]);
            text += term;
        }
        text += "<= 1\n";
    }
    text += "END\n";
    for (std::size_t k = 0; k < gains.size(); k++)
        text += "INTEGER x" + std::to_string(k) + "\n";
    text += "GO\nQUIT\n";
    return text;
}

int act_ip_read_answer(const std::string& text, int num_candidates, int* gain,
                       std::vector<int>* solution, std::string* message) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    std::size_t n = words.size();
    // Past the last word this yields an empty string, so a keyword that ends the text fails the
    // comparisons below without reading out of range.
    auto next = [&](std::size_t i) { return i + 1 < n ? words[i + 1] : std::string(); };

    /* the point the answer is read from */
    std::size_t start = n, first_new = n;
    // IP OPTIMUM ends the scan at once. The first NEW INTEGER is only remembered, as the fallback
    // start when no optimum line follows.
    for (std::size_t i = 0; i < n && start == n; i++) {
        if (words[i] == "NO") {
            *message = next(i) == "FEASIBLE" ? " NO FEASIBLE SOLUTION OBTAINED\n"
                                             : "Error:NO " + next(i) + " in lindo.out\n";
            return 1;
        }
        if (words[i] == "NEW") {
            if (next(i) != "INTEGER") {
                *message = "Error:NEW " + next(i) + " in lindo.out\n";
                return 1;
            }
            if (first_new == n)
                first_new = i;
            i++;
        } else if (words[i] == "IP") {
            if (next(i) != "OPTIMUM") {
                *message = "Error:unaccounted apperance of IP in lindo file\n";
                return 1;
            }
            start = i + 2;
        }
    }
    if (start == n && first_new != n)
        start = first_new + 2;
    if (start >= n && first_new == n) {
        *message = " sudden end of file lindo.out\n";
        return 1;
    }

    /* the objective value, then the variables' values */
    std::size_t i = start;
    while (i < n && words[i] != "1)")
        i++;
    *gain = i + 1 < n ? (int)atof(words[i + 1].c_str()) : 0;
    while (i < n && words[i] != "REDUCED")
        i++;
    solution->assign(num_candidates, 0);
    // Skips REDUCED and the word after it, then reads up to ROW. In "X1 1.000 0.000" the value
    // after X1 is consumed with it, and the last number is passed over because it is no variable
    // name.
    for (i += 2; i < n && words[i] != "ROW"; i++) {
        const std::string& word = words[i];
        bool variable = word.size() >= 2 && word[0] == 'X' &&
                        strspn(word.c_str() + 1, "0123456789") == word.size() - 1;
        if (!variable)
            continue;
        int k = atoi(word.c_str() + 1);
        if (i + 1 < n && k < num_candidates)
            (*solution)[k] = (int)atof(words[++i].c_str());
    }
    return 0;
}
