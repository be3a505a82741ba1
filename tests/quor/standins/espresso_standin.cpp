// Test stand-in of the outside two-level minimiser `espresso`: reads a PLA
// on standard input and writes it minimised on standard output, with the
// don't-care set ("-o fd"), one output at a time with "-Dso".
//
//   STANDIN_FAIL=narrow   the answer is a valid PLA of one input and one
//                         output, whatever was asked
#include "espresso/espresso.h"
#include "node/node.h"
#include "quor.h"
#include "sparse/sparse.h"
#include "standin_common.h"

namespace {

// The minimised PLA of the text on standard output; 1 when no PLA is read.
int minimise(const std::string& text, bool single_output, bool with_dc_set) {
    FILE* input = fmemopen((void*)text.data(), text.size(), "r");
    PLA_t* PLA = nullptr;
    int read = input ? read_pla(input, 1, 1, FD_TYPE, &PLA) : 0;
    if (input)
        fclose(input);
    if (read != 1) {
        if (PLA)
            free_PLA(PLA);
        fprintf(stderr, "espresso: no PLA read\n");
        return 1;
    }
    if (single_output)
        so_espresso(PLA, 0);
    else
        PLA->on_set = espresso(PLA->on_set, PLA->dc_set, PLA->off_set);
    fprint_pla(stdout, PLA, with_dc_set ? FD_TYPE : F_TYPE);
    free_PLA(PLA);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    standin::start(argc, argv);
    std::string text = standin::read_input();
    const char* fail = getenv("STANDIN_FAIL");
    if (fail && strcmp(fail, "narrow") == 0) {
        printf(".i 1\n.o 1\n.p 1\n1 1\n.e\n");
        return 0;
    }

    /* the PLA reader consults the interpreter's variables */
    define_cube_size(64);
    init_quor(0);
    undefine_cube_size();
    int status =
        minimise(text, standin::has_word(argc, argv, "-Dso"), standin::has_word(argc, argv, "fd"));
    end_quor();
    sf_cleanup();
    sm_cleanup();
    undefine_cube_size();
    return status;
}
