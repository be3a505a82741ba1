/* Fuzz target of the .g route: each input is converted as a .g file on the
   converter's road (reader choice, checks, LoLA writer in both name modes
   into a file), with the promises of convert_file checked. Build and run
   as described in mp_reader_fuzz.cpp, with the target fuzz_g_reader and the
   seeds in bench/fuzz/seeds/g. */
#include <cstddef>
#include <cstdint>
#include <string>

#include "bench/fuzz/fuzz_checks.h"

namespace fuzz_checks {
extern const char target_name[] = "fuzz_g_reader";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_checks::convert_file(std::string(reinterpret_cast<const char*>(data), size), "g");
    return 0;
}
