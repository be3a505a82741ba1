// The graphics line protocol: blocks of text lines between a start and an
// end line, written for a graphical front end when the protocol is on.
#include <cstdio>

#include "command/command_internal.h"
#include "quor.h"

namespace {

FILE* graphics_stream = nullptr; // none, standard output or standard error

} // namespace

void com_graphics_init(int graphics) {
    if (graphics == 0)
        return;
    graphics_stream = graphics == 1 ? stdout : stderr;

    /* the header block */
    fprintf(graphics_stream, "#START-GRAPHICS-COMMAND\n");
    fprintf(graphics_stream, "%s\t%s\t%s\n", "cmd", "new", "cmd");
    fprintf(graphics_stream, ".version\t%s\n", quor_version());
    fprintf(graphics_stream, "#END-GRAPHICS-COMMAND\n");
    fflush(graphics_stream);
}

int com_graphics_enabled() { return graphics_stream != nullptr; }

FILE* com_graphics_open(const char* a, const char* b, const char* c) {
    fprintf(graphics_stream, "#START-GRAPHICS-COMMAND\n");
    fprintf(graphics_stream, "%s\t%s\t%s\n", a, c, b);
    return graphics_stream;
}

void com_graphics_close(FILE* stream) {
    fprintf(stream, "#END-GRAPHICS-COMMAND\n");
    fflush(stream);
}

void com_graphics_exec(const char* a, const char* b, const char* c, const char* text) {
    if (!graphics_stream)
        return;
    FILE* stream = com_graphics_open(a, b, c);
    fprintf(stream, "%s\n", text);
    com_graphics_close(stream);
}

void com_graphics_help() {
    if (!graphics_stream)
        return;
    FILE* stream = com_graphics_open("quor", "quor", "commands");
    avl_generator_t* gen = avl_init_gen(command_table, AVL_FORWARD);
    char *name, *value;
    while (avl_gen(gen, &name, &value))
        fprintf(stream, "%s\n", name);
    avl_free_gen(gen);
    com_graphics_close(stream);
}
