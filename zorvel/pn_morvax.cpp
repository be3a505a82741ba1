// Start-up object, the 8192-byte memory reserve and the out-of-memory handler.
#include "zorvel/pn_morvax.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "espresso/espresso.h"
#include "node/node.h"
#include "quor.h"
#include "sparse/sparse.h"
#include "util/util.h"
#include "zorvel/error.h"
#include "zorvel/tmp_file.h"

namespace {

constexpr std::size_t reserve_size = 8192;
std::atomic<char*> memory_pool{nullptr};

void release_reserve() {
    if (char* block = memory_pool.exchange(nullptr))
        delete[] block;
}

} // namespace

[[noreturn]] void NewHandler() {
    /* give back the reserve, so that the message itself can be made */
    if (char* block = memory_pool.exchange(nullptr)) {
        delete[] block;
        Error("memory overflow");
    }
    error_level(5);
    remove_tmp_files_quietly();
    std::exit(static_cast<int>(error_level(0)));
}

namespace {

// The environment's out-of-memory hook inside the converter: the same exit
// as a refused operator new ("memory overflow", status 5, temporary files
// removed).
void environment_out_of_memory(int) { NewHandler(); }

} // namespace

MORVAX_RAII_initialiser::MORVAX_RAII_initialiser() {
    memory_pool.store(new char[reserve_size]);
    std::set_new_handler(NewHandler);
    MMoutOfMemory = environment_out_of_memory;
    define_cube_size(64);
    init_quor(0);
}

MORVAX_RAII_initialiser::~MORVAX_RAII_initialiser() {
    end_quor();
    sf_cleanup();
    sm_cleanup();
    undefine_cube_size();
    release_reserve();
    cleanup_tmp_files();
}
