// The `.call` statement of SLIF: an instance of another model whose inputs
// and outputs are connected by position, recorded for the expansion that
// follows the read.
#include <cstring>
#include <string>
#include <vector>

#include "io/io_internal.h"
#include "network/network.h"
#include "util/util.h"

namespace {

// 1 when the statement names something before its ";".
int names_something(const char* statement) {
    for (const std::string& word : slif_words(statement))
        if (word != ";")
            return 1;
    return 0;
}

// The next statement of the call, which must be there; 0 after an error.
int next_part(FILE* file, char* buffer) {
    int status = read_statement(file, buffer);
    if (status == SLIF_END_OF_FILE)
        read_error("ran out of arguments in .call");
    return status == 0;
}

} // namespace

int read_slif_call(FILE* file, network_t* network, read_model_t* model, st_table_t* models,
                   char* rest) {
    /* the model name is the word before "(": an instance name may precede it */
    std::vector<std::string> words = slif_words(rest ? rest : "");
    if (words.empty() || words[0] == "(") {
        read_error("missing model name for call");
        return 0;
    }
    std::size_t open = 0;
    while (open < words.size() && words[open] != "(")
        open++;
    if (open == words.size()) {
        read_error("missing ( after the model name in .call");
        return 0;
    }
    std::string name = words[open - 1];

    /* the inputs follow "(" in this statement */
    read_patch_t* patch = ALLOC(read_patch_t, 1);
    patch->actuals = array_make(node_t*, 0);
    patch->formals = nullptr;
    patch->caller = network_name(network);
    patch->input_count = read_slif_nodelist(network, strstr(rest, " (") + 2, patch->actuals, 0);

    /* the next statement is the empty inouts part, the one after it the
       outputs */
    char buffer[SLIF_STATEMENT_SIZE];
    int status = next_part(file, buffer);
    if (status && names_something(buffer)) {
        read_error("no inouts allowed");
        status = 0;
    }
    if (status)
        status = next_part(file, buffer);
    if (!status) {
        patch_free(patch);
        return 0;
    }
    read_slif_nodelist(network, buffer, patch->actuals, 1);

    /* the call waits in the called model until it is expanded */
    read_model_t* called = read_find_or_create_model(name.c_str(), models);
    lsNewEnd(called->instances, (lsGeneric)patch, nullptr);
    model->pending++;
    return 1;
}
