/* Fuzz target of the .ll_net route: each input is converted as a .ll_net
   file on the converter's road (reader choice, checks, LoLA writer in both
   name modes into a file), with the promises of convert_file checked.
   Build and run as described in mp_reader_fuzz.cpp, with the target
   fuzz_llnet_reader and the seeds in bench/fuzz/seeds/ll_net. */
#include <cstddef>
#include <cstdint>
#include <string>

#include "bench/fuzz/fuzz_checks.h"

namespace fuzz_checks {
extern const char target_name[] = "fuzz_llnet_reader";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_checks::convert_file(std::string(reinterpret_cast<const char*>(data), size), "ll_net");
    return 0;
}
