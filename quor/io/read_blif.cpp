// The BLIF reader: the directive loop that parses one file into the model
// table, the opening of models, the inputs, outputs and don't-care sections
// of a model, and the reads of a whole file or of its first model.
#include <cstdio>
#include <cstring>
#include <string>

#include "delay/delay.h"
#include "io/io_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

int just_the_first = 0;
char* exdc_ret = nullptr;

namespace {

// The path of the file the innermost running loop reads, for a nested read
// that starts after the file name was cleared.
const std::string* enclosing_path = nullptr;

// What the loop does after a directive.
enum class next_t { read_on, stop };

// The state of the directive loop over one file.
struct blif_reader_t {
    FILE* file;
    st_table_t* models;
    st_table_t* search_files;
    network_t** top;
    std::string path;              // the file's name, for unnamed models and messages
    read_model_t* model = nullptr; // the current model, its network
    network_t* network = nullptr;
    int in_model = 0;
    int unnamed_opened = 0;
    int something_read = 0;
    int result = 1;
    char* line = nullptr;
    int size = 0;
    int pending = 0; // the buffer holds a line still to be dispatched
};

next_t error_stop(blif_reader_t& reader) {
    reader.result = 0;
    return next_t::stop;
}

// A line that is no directive, or a word no parser takes: reported with its
// file and line and skipped.
void report_line(const blif_reader_t& reader, const char* word, const char* rest) {
    fprintf(quorerr, "\"%s\", line %d: %s %s\n", reader.path.c_str(), read_lineno, word,
            rest ? rest : "");
}

// Opens a model of that name (null: the file's unnamed model) as the
// current one.
next_t open_model(blif_reader_t& reader, const char* name) {
    /* a first-model read stops at the next model, keeping its name */
    if (just_the_first && reader.model) {
        FREE(exdc_ret);
        exdc_ret = util_strsav(name ? name : "");
        return next_t::stop;
    }

    /* one unnamed model per file, named after the file */
    std::string unnamed;
    if (!name) {
        if (reader.unnamed_opened) {
            read_error("too many unnamed models");
            return error_stop(reader);
        }
        reader.unnamed_opened = 1;
        std::size_t slash = reader.path.rfind('/');
        unnamed = slash == std::string::npos ? reader.path : reader.path.substr(slash + 1);
        name = unnamed.c_str();
    }

    /* a new network for the model; the first one of the main file is the top */
    read_model_t* model = read_open_model(name, reader.models, reader.top);
    if (!model)
        return error_stop(reader);
    reader.model = model;
    reader.network = model->network;
    reader.in_model = 1;
    reader.something_read = 1;
    return next_t::read_on;
}

// The words of an `.inputs` line.
char* next_word() { return gettoken(nullptr, nullptr); }

next_t read_inputs(blif_reader_t& reader) {
    if (!read_declare_inputs(reader.network, next_word, "input '", "' is multiply defined"))
        reader.result = 0;
    return next_t::read_on;
}

next_t read_outputs(blif_reader_t& reader) {
    for (char* name; (name = gettoken(nullptr, nullptr)) != nullptr;)
        lsNewEnd(reader.model->outputs, (lsGeneric)read_find_or_create_node(reader.network, name),
                 nullptr);
    return next_t::read_on;
}

// The don't-care section: the following lines up to its `.end` or the next
// `.model` line, read as a model of their own.
next_t read_exdc(blif_reader_t& reader) {
    if (!reader.in_model) {
        read_error("external don't care w/o associated network");
        return error_stop(reader);
    }

    /* the nested read of one model; a later section replaces an earlier one */
    network_t* network = reader.network;
    network_free(network->dc_network);
    network->dc_network = nullptr;
    int saved_first = just_the_first;
    just_the_first = 1;
    FREE(exdc_ret);
    int status = read_blif_slif(reader.file, &network->dc_network, read_blif_loop);
    just_the_first = saved_first;
    if (status != 1 || !network->dc_network) {
        read_error("bad/missing external don't care network");
        network_free(network->dc_network);
        network->dc_network = nullptr;
        FREE(exdc_ret);
        return error_stop(reader);
    }

    /* a `.model` line ended the section: that model opens now */
    if (!exdc_ret)
        return next_t::read_on;
    std::string name = exdc_ret;
    FREE(exdc_ret);
    return open_model(reader, name.empty() ? nullptr : name.c_str());
}

// Another file read into the same model table; a result other than 1 ends
// this file's read with that result.
next_t read_search(blif_reader_t& reader) {
    int status = read_search_file(gettoken(nullptr, nullptr), reader.models, reader.search_files,
                                  read_blif_loop, 0);
    if (status == 1)
        return next_t::read_on;
    reader.result = status;
    return next_t::stop;
}

// Dispatches one directive line whose word has been taken.
next_t dispatch(blif_reader_t& reader, const char* word, char* rest) {
    const char* directive = word + 1;

    /* directives that need no open model */
    if (strcmp(directive, "model") == 0 || strcmp(directive, "circuit") == 0)
        return open_model(reader, gettoken(nullptr, nullptr));
    if (strcmp(directive, "search") == 0)
        return read_search(reader);
    if (strcmp(directive, "exdc") == 0)
        return read_exdc(reader);

    /* any other directive opens the file's unnamed model first */
    if (!reader.in_model && open_model(reader, nullptr) == next_t::stop)
        return next_t::stop;

    if (strcmp(directive, "names") == 0 || strcmp(directive, "cover") == 0) {
        int cover = directive[0] == 'c';
        if (!read_blif_names(reader.file, reader.network, cover, rest, &reader.line, &reader.size,
                             &reader.pending))
            return error_stop(reader);
        return next_t::read_on;
    }
    if (strcmp(directive, "inputs") == 0)
        return read_inputs(reader);
    if (strcmp(directive, "outputs") == 0)
        return read_outputs(reader);
    if (strcmp(directive, "latch") == 0)
        return read_blif_latch(reader.network) ? next_t::read_on : error_stop(reader);
    if (strcmp(directive, "subckt") == 0)
        return read_blif_subckt(reader.network, reader.model, reader.models, reader.path.c_str())
                   ? next_t::read_on
                   : error_stop(reader);
    if (strcmp(directive, "latch_order") == 0) {
        read_blif_latch_order(reader.network, reader.model);
        return next_t::read_on;
    }
    if (strcmp(directive, "end") == 0) {
        if (just_the_first)
            return next_t::stop;
        reader.in_model = 0;
        return next_t::read_on;
    }
    if (strcmp(directive, "cycle") == 0)
        return read_blif_cycle(reader.network, rest) ? next_t::read_on : error_stop(reader);
    if (strcmp(directive, "clock") == 0 || strcmp(directive, "clocks") == 0)
        return read_blif_clocks(reader.network) ? next_t::read_on : error_stop(reader);
    if (strcmp(directive, "clock_event") == 0)
        return read_blif_clock_event(reader.network) ? next_t::read_on : error_stop(reader);
    if (strcmp(directive, "start_kiss") == 0)
        return read_blif_start_kiss(reader.file, reader.network) ? next_t::read_on
                                                                 : error_stop(reader);
    if (strcmp(directive, "code") == 0)
        return read_blif_code(reader.network) ? next_t::read_on : error_stop(reader);
    if (strcmp(directive, "gate") == 0 || strcmp(directive, "mlatch") == 0)
        return read_blif_gate(reader.network, directive[0] == 'm') ? next_t::read_on
                                                                   : error_stop(reader);

    /* the timing directives */
    switch (read_delay(reader.network, reader.model->outputs, directive, rest, 0)) {
    case -1:
        report_line(reader, word, rest);
        return next_t::read_on;
    case 0:
        return error_stop(reader);
    default:
        return next_t::read_on;
    }
}

} // namespace

int read_blif_loop(FILE* file, st_table_t* models, st_table_t* search_files, network_t** top) {
    blif_reader_t reader{file, models, search_files, top,
                         read_filename    ? std::string(read_filename)
                         : enclosing_path ? *enclosing_path
                                          : std::string("unknown")};
    const std::string* saved_path = enclosing_path;
    enclosing_path = &reader.path;

    for (;;) {
        /* the next logical line, unless a table left one */
        int got = reader.pending ? 0 : read_line(file, &reader.line, &reader.size);
        if (got == READ_LINE_NUL) {
            read_error(read_line_nul_message);
            error_stop(reader);
            reader.something_read = 1;
            break;
        }
        if (got != 0)
            break;
        reader.pending = 0;

        char* rest;
        char* word = gettoken(reader.line, &rest);
        if (word[0] != '.') {
            report_line(reader, word, rest);
            continue;
        }
        if (dispatch(reader, word, rest) == next_t::stop)
            break;
    }

    enclosing_path = saved_path;
    FREE(reader.line);
    return reader.something_read ? reader.result : -1;
}

int read_blif(FILE* file, network_t** network) {
    delay_records_deferred_t deferred;
    just_the_first = 0;
    FREE(exdc_ret);
    int result = read_blif_slif(file, network, read_blif_loop);
    if (result != 0 && *network)
        read_cleanup_buffers(*network);
    return result;
}

int read_blif_first(FILE* file, network_t** network) {
    delay_records_deferred_t deferred;
    just_the_first = 1;
    FREE(exdc_ret);
    int result = read_blif_slif(file, network, read_blif_loop);
    just_the_first = 0;
    return result;
}
