// The hazard-removal linear program solved by the outside LINDO solver, run
// locally or on a named machine through a remote shell, without a shell of
// our own; its listing is read back through awk with a built-in script.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "array/array.h"
#include "astg/astg.h"
#include "astg/astg_internal.h"
#include "command/command.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Turns the upper-cased listing into result lines: "total" with the
// objective's minimum, then each variable's name and value.
const char* const lindo_script =
    "/^VARIABLE NAMES/ { names = 1; next }\n"
    "names && NF == 2 && $2 ~ /^X[0-9]+$/ { name[$2] = $1; next }\n"
    "{ names = 0 }\n"
    "objective && $1 == \"1)\" { print \"total \" $2; objective = 0; next }\n"
    "/OBJECTIVE FUNCTION VALUE/ { objective = 1; next }\n"
    "($1 in name) && NF >= 2 { print name[$1] \" \" $2 }\n";

// The temporary files of one run, registered while they exist and removed
// on every path.
struct temp_files {
    std::vector<char*> names;
    const char* make() {
        char* name = util_tempnam(nullptr, "lp");
        util_temp_register(name);
        names.push_back(name);
        return name;
    }
    ~temp_files() {
        for (char* name : names) {
            util_temp_release(name, 1);
            FREE(name);
        }
    }
};

// Writes the text to a file; false (reported) when the file cannot be written.
bool write_text(const char* file_name, const std::string& text) {
    FILE* file = fopen(file_name, "w");
    if (!file) {
        perror(file_name);
        return false;
    }
    fputs(text.c_str(), file);
    fclose(file);
    return true;
}

bool read_text(const char* file_name, std::string* text) {
    FILE* file = fopen(file_name, "r");
    if (!file) {
        perror(file_name);
        return false;
    }
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        text->append(buffer, n);
    fclose(file);
    return true;
}

std::string program_text(array_t* constraints, array_t* objective) {
    std::string text = "MIN";
    for (int i = 0; i < array_length(objective); i++)
        text += std::string(i > 0 ? " +" : "") + " x" +
                std::to_string(array_item(int, objective, i)) + "\n";
    text += "ST\n";
    for (int i = 0; i < array_length(constraints); i++)
        text += lp_constraint_text(array_item(lp_constraint_t*, constraints, i));
    return text + "END\nGO\nn\nQUIT\n";
}

std::string listing_text(array_t* names) {
    std::string text = "variable names\n";
    for (int i = 0; i < array_length(names); i++)
        text += std::string(array_item(char*, names, i)) + " x" + std::to_string(i) + "\n";
    return text;
}

// Runs the words with the input and output files: true on success; otherwise
// the failure is reported with the command's text.
bool run_words(const std::vector<std::string>& words, const char* in_path, const char* out_path,
               const std::string& text) {
    char* path = util_find_program(words[0].c_str());
    char* failure = nullptr;
    int status = -1;
    if (path) {
        std::vector<char*> argv;
        for (const std::string& word : words)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        status = util_run_program(path, argv.data(), in_path, out_path, &failure);
        FREE(path);
    }
    if (status != 0)
        fprintf(quorerr, "astg_slow: LINDO run failed (%s):\n%s\n", failure ? failure : "not found",
                text.c_str());
    FREE(failure);
    return status == 0;
}

// The solver's command: run_lindo here, or through the remote shell.
std::vector<std::string> solver_words() {
    const char* host = com_get_flag("lindo_host");
    if (!host || strcmp(host, "local") == 0)
        return {"run_lindo"};
    const char* rsh = com_get_flag("lindo_rsh");
    std::vector<std::string> words;
    std::string word;
    for (const char* c = rsh ? rsh : "rsh";; c++) {
        if (*c && !isspace((unsigned char)*c)) {
            word += *c;
            continue;
        }
        if (!word.empty())
            words.push_back(word);
        word.clear();
        if (!*c)
            break;
    }
    if (words.empty())
        words.push_back("rsh");
    words.push_back(host);
    words.push_back("run_lindo");
    return words;
}

std::string words_text(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

} // namespace

double solve_by_lindo(array_t* constraints, array_t* objective, array_t* names) {
    temp_files temps;
    const char* result = temps.make();
    const char* listing = temps.make();
    const char* program = temps.make();

    /* the program and the names of its variables */
    std::string program_file = program_text(constraints, objective);
    std::string listing_file = listing_text(names);
    if (astg_debug_flag > 1)
        fprintf(quorout, "%s%s", program_file.c_str(), listing_file.c_str());
    if (!write_text(program, program_file) || !write_text(listing, listing_file))
        return NAN;

    /* the solver, its report appended to the listing */
    std::vector<std::string> solver = solver_words();
    std::string solver_text = words_text(solver) + " < " + program + " >> " + listing;
    if (astg_debug_flag > 1)
        fprintf(quorout, "%s\n", solver_text.c_str());
    const char* report = temps.make();
    fprintf(quorout, "running lindo...");
    fflush(quorout);
    bool solved = run_words(solver, program, report, solver_text);
    fprintf(quorout, " done\n");
    std::string report_text;
    if (solved && read_text(report, &report_text)) {
        FILE* file = fopen(listing, "a");
        if (file) {
            fputs(report_text.c_str(), file);
            fclose(file);
        }
    }

    /* the listing upper-cased, read by the built-in script */
    std::string listing_read;
    if (!read_text(listing, &listing_read))
        return NAN;
    if (astg_debug_flag > 1)
        fputs(listing_read.c_str(), quorout);
    for (char& c : listing_read)
        c = (char)toupper((unsigned char)c);
    const char* upper = temps.make();
    const char* script = temps.make();
    if (!write_text(upper, listing_read) || !write_text(script, lindo_script))
        return NAN;
    std::vector<std::string> awk = {"awk", "-f", script};
    std::string awk_text =
        std::string("tr a-z A-Z < ") + listing + " | awk -f lindo.awk > " + result;
    if (!solved || !run_words(awk, upper, result, awk_text))
        return -2.0;

    /* the result lines, "total" giving the cost */
    std::string lines;
    if (!read_text(result, &lines))
        return NAN;
    double cost = -2.0;
    size_t start = 0;
    while (start < lines.size()) {
        size_t end = lines.find('\n', start);
        std::string line = lines.substr(start, end == std::string::npos ? end : end - start + 1);
        fputs(line.c_str(), quorout);
        if (line.compare(0, 5, "total") == 0)
            sscanf(line.c_str(), "total %lf", &cost);
        start = end == std::string::npos ? lines.size() : end + 1;
    }
    return cost;
}
