// The SLIF reader: the statement loop that parses a file, with the files it
// includes, into the model table, the directives of a model, and the read
// of a whole file through the model table's driver.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command/command.h"
#include "io/io_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

// At most this many included files are open below the main file.
constexpr std::size_t MAX_INCLUDE_DEPTH = 6;

// What the loop does after a statement.
enum class next_t { read_on, stop };

// A file that includes another: where reading goes on when that one ends.
struct include_t {
    FILE* file;
    int lineno;
    char* filename; // owned
};

// The state of the statement loop over one main file.
struct slif_reader_t {
    FILE* file; // the file being read: the main file or an included one
    st_table_t* models;
    st_table_t* search_files;
    network_t** top;
    read_model_t* model = nullptr; // the current model, its network
    network_t* network = nullptr;
    int in_model = 0;
    int result = 1;
    std::vector<include_t> includes; // innermost last
};

next_t error_stop(slif_reader_t& reader) {
    reader.result = 0;
    return next_t::stop;
}

/* ------------------------------------------------------------------------ */
/* Included files                                                            */
/* ------------------------------------------------------------------------ */

next_t open_include(slif_reader_t& reader, const char* name) {
    if (reader.includes.size() >= MAX_INCLUDE_DEPTH) {
        read_error("maximum include depth exceeded");
        return error_stop(reader);
    }
    if (!name) {
        read_error("no file name specified after .include");
        return error_stop(reader);
    }

    /* found along the open path, without a message of its own */
    char* path = nullptr;
    FILE* file = com_open_file(name, "r", &path, 1);
    if (!file) {
        FREE(path);
        read_error("include file %s not found", name);
        return error_stop(reader);
    }

    /* reading goes on in the included file from its first line */
    reader.includes.push_back({reader.file, read_lineno, read_filename});
    read_filename = nullptr;
    read_register_filename(path);
    FREE(path);
    reader.file = file;
    return next_t::read_on;
}

// The innermost included file ends: reading goes on where it was included.
void close_include(slif_reader_t& reader) {
    include_t including = reader.includes.back();
    reader.includes.pop_back();
    if (reader.file != stdin)
        fclose(reader.file);
    FREE(read_filename);
    read_filename = including.filename;
    read_lineno = including.lineno;
    reader.file = including.file;
}

/* ------------------------------------------------------------------------ */
/* Directives                                                                */
/* ------------------------------------------------------------------------ */

next_t open_model(slif_reader_t& reader, const char* name) {
    if (reader.in_model) {
        read_error(".model encountered within another .model");
        return error_stop(reader);
    }
    if (!name) {
        read_error("missing name in .model construct");
        return error_stop(reader);
    }
    read_model_t* model = read_open_model(name, reader.models, reader.top);
    if (!model)
        return error_stop(reader);
    reader.model = model;
    reader.network = model->network;
    reader.in_model = 1;
    return next_t::read_on;
}

// The names of an `.inputs` or `.outputs` statement: its words after the
// directive, commas left out.
char* next_name() {
    char* name;
    while ((name = gettoken(nullptr, nullptr)) != nullptr && strcmp(name, ",") == 0)
        ;
    return name;
}

next_t read_inputs(slif_reader_t& reader) {
    if (!read_declare_inputs(reader.network, next_name, "node ", " multiply defined"))
        reader.result = 0;
    return next_t::read_on;
}

next_t read_outputs(slif_reader_t& reader) {
    for (char* name; (name = next_name()) != nullptr;)
        lsNewEnd(reader.model->outputs,
                 (lsGeneric)read_slif_find_or_create_node(reader.network, name, 1), nullptr);
    return next_t::read_on;
}

next_t end_model(slif_reader_t& reader) {
    reader.in_model = 0;
    if (reader.model->library && lsLength(reader.model->outputs) != 1) {
        read_error("library module can only have 1 primary output");
        reader.result = 0;
    }
    return next_t::read_on;
}

// `.attribute` (mode 10) and `.global_attribute` (mode 11): the timing
// directive named by the type word. `operands` is the statement's text after
// the directive word, for the message of an unknown type.
next_t read_attribute(slif_reader_t& reader, const char* word, const std::string& operands,
                      int mode) {
    char* rest;
    char* type = gettoken(nullptr, &rest);
    if (!type) {
        read_error("no attribute type specified");
        return error_stop(reader);
    }
    switch (read_delay(reader.network, reader.model->outputs, type, rest, mode)) {
    case -1:
        read_error("illegal %s: %s", word, operands.c_str());
        return error_stop(reader);
    case 0:
        return error_stop(reader);
    default:
        return next_t::read_on;
    }
}

// Another file read into the same model table.
next_t read_search(slif_reader_t& reader, const char* name) {
    if (read_search_file(name, reader.models, reader.search_files, read_slif_loop, 1) == 1)
        return next_t::read_on;
    return error_stop(reader);
}

next_t illegal_outside_model(slif_reader_t& reader, const std::string& statement) {
    read_error("Illegal statement outside of .model: %s", statement.c_str());
    return error_stop(reader);
}

// Dispatches a directive statement; `statement` is its text as read, the
// buffer holds it with its first word taken.
next_t dispatch_directive(slif_reader_t& reader, const std::string& statement, char* word,
                          char* rest) {
    const char* directive = word + 1;
    std::string operands = rest ? statement.substr(statement.size() - strlen(rest)) : "";

    /* directives that are taken outside a model too */
    if (strcmp(directive, "model") == 0)
        return open_model(reader, gettoken(nullptr, nullptr));
    if (strcmp(directive, "include") == 0)
        return open_include(reader, gettoken(nullptr, nullptr));
    if (strcmp(directive, "search") == 0)
        return read_search(reader, gettoken(nullptr, nullptr));
    if (!reader.in_model)
        return illegal_outside_model(reader, statement);

    /* the directives of a model */
    if (strcmp(directive, "attribute") == 0)
        return read_attribute(reader, word, operands, 10);
    if (strcmp(directive, "global_attribute") == 0)
        return read_attribute(reader, word, operands, 11);
    if (strcmp(directive, "call") == 0)
        return read_slif_call(reader.file, reader.network, reader.model, reader.models, rest)
                   ? next_t::read_on
                   : error_stop(reader);
    if (strcmp(directive, "endmodel") == 0)
        return end_model(reader);
    if (strcmp(directive, "inouts") == 0) {
        read_error("inouts not allowed");
        return error_stop(reader);
    }
    if (strcmp(directive, "inputs") == 0)
        return read_inputs(reader);
    if (strcmp(directive, "library") == 0) {
        reader.model->library = 1;
        return next_t::read_on;
    }
    if (strcmp(directive, "net") == 0) {
        if (!read_slif_net(reader.network, rest))
            reader.result = 0;
        return next_t::read_on;
    }
    if (strcmp(directive, "outputs") == 0)
        return read_outputs(reader);

    /* any other directive is skipped with a note */
    fprintf(quorerr, "\"%s\", line %d: %s ignored\n", read_filename ? read_filename : "unknown",
            read_lineno, word);
    return next_t::read_on;
}

// Dispatches one statement.
next_t dispatch(slif_reader_t& reader, char* buffer) {
    std::string statement = buffer;
    if (buffer[0] == '\0' || buffer[0] == ';') {
        read_error("null statement");
        return next_t::read_on;
    }
    if (buffer[0] == '.') {
        char* rest;
        char* word = gettoken(buffer, &rest);
        return dispatch_directive(reader, statement, word, rest);
    }

    /* a flip-flop or an equation of the current model */
    if (!reader.in_model)
        return illegal_outside_model(reader, statement);
    int taken = statement.find('@') != std::string::npos
                    ? read_slif_latch(reader.network, statement.c_str())
                    : read_slif_equation(reader.network, statement.c_str());
    return taken ? next_t::read_on : error_stop(reader);
}

} // namespace

int read_slif_loop(FILE* file, st_table_t* models, st_table_t* search_files, network_t** top) {
    slif_reader_t reader{file, models, search_files, top, nullptr, nullptr, 0, 1, {}};
    char buffer[SLIF_STATEMENT_SIZE];
    for (;;) {
        int status = read_statement(reader.file, buffer);

        /* an incomplete statement ends the read */
        if (status == SLIF_INCOMPLETE) {
            reader.result = 0;
            break;
        }

        /* an included file ends: back to the file that included it */
        if (status == SLIF_END_OF_FILE) {
            if (reader.includes.empty())
                break;
            close_include(reader);
            continue;
        }
        if (dispatch(reader, buffer) == next_t::stop)
            break;
    }

    /* the main file ends inside a model */
    if (reader.result == 1 && reader.in_model) {
        read_error("Missing .endmodel");
        reader.result = 0;
    }

    /* after an error, the included files still open are closed */
    while (!reader.includes.empty())
        close_include(reader);
    return reader.result;
}

network_t* read_slif(FILE* file) {
    network_t* network = nullptr;
    if (read_blif_slif(file, &network, read_slif_loop) != 1 || !network) {
        network_free(network);
        return nullptr;
    }
    read_cleanup_buffers(network);
    return network;
}
