// The outside programs of the state-machine commands: the two temporary
// files of a run, held by an owner that removes them, and the run itself,
// without a shell, of a program looked up along $PATH.
#include "stg/stg_internal.h"
#include "util/util.h"

stg_internal::outside_files_t::outside_files_t() {
    in_name = util_tempnam(nullptr, "QUOR");
    util_temp_register(in_name);
    out_name = util_tempnam(nullptr, "QUOR");
    util_temp_register(out_name);
}

stg_internal::outside_files_t::~outside_files_t() {
    util_temp_release(in_name, 1);
    util_temp_release(out_name, 1);
    FREE(in_name);
    FREE(out_name);
}

int stg_internal::run_outside_program(char* const* words, int count, const char* in_name,
                                      const char* out_name) {
    char* path = util_find_program(words[0]);
    if (!path)
        return -1;
    char** argv = ALLOC(char*, count + 1);
    for (int i = 0; i < count; i++)
        argv[i] = words[i];
    argv[count] = nullptr;
    char* failure = nullptr;
    int status = util_run_program(path, argv, in_name, out_name, &failure);
    FREE(failure);
    FREE(argv);
    FREE(path);
    return status;
}
