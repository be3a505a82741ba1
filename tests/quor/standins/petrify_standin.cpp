// Test stand-in of the outside program `petrify` as the state-coding repair
// runs it: the .g text on standard input comes back unchanged on standard
// output (a graph whose coding needs no repair); "-h" prints a help text on
// standard error instead.
#include "standin_common.h"

int main(int argc, char** argv) {
    standin::start(argc, argv);
    if (standin::has_word(argc, argv, "-h")) {
        fprintf(stderr, "usage: petrify [options] < input.g > output.g\n"
                        "    -stg  read and write a signal transition graph\n"
                        "    -csc  insert state signals for complete state coding\n");
        return 0;
    }
    std::string text = standin::read_input();
    fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
