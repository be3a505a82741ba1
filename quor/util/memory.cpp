// MMalloc, MMrealloc and MMfree: every allocation of the environment, with
// one replaceable out-of-memory hook.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "util/util.h"

void (*MMoutOfMemory)(int size) = MMout_of_memory;

namespace {

// What is being built (MMbuilding) and how far it has come (MMgrow).
const char* building = nullptr;
long long items_so_far = 0;
const char* items_unit = nullptr;

// The request that failed, while the hook runs: its true size in bytes, or
// none that can be written (beyond the address space).
struct FailedRequest {
    bool known = false;
    bool beyond_address_space = false;
    std::size_t bytes = 0;
} failed_request;

void* report_failure(int size, std::size_t bytes, bool beyond_address_space) {
    failed_request = FailedRequest{true, beyond_address_space, bytes};
    if (MMoutOfMemory)
        MMoutOfMemory(size);
    failed_request = FailedRequest{};
    return nullptr;
}

} // namespace

void MMout_of_memory(int size) {
    fflush(stdout);
    if (!failed_request.known) {
        fprintf(stderr, "\nout of memory allocating %u bytes\n", (unsigned)size);
        exit(1);
    }
    /* the size asked for, and what it was for */
    if (failed_request.beyond_address_space)
        fprintf(stderr, "\nout of memory allocating more than %zu bytes", (std::size_t)SIZE_MAX);
    else
        fprintf(stderr, "\nout of memory allocating %zu bytes", failed_request.bytes);
    if (building)
        fprintf(stderr, " for %s", building);
    if (building && items_unit)
        fprintf(stderr, " (%lld %s so far)", items_so_far, items_unit);
    fprintf(stderr, "\n");
    exit(1);
}

MMbuilding::MMbuilding(const char* what) : outer(building) { building = what; }

MMbuilding::~MMbuilding() { building = outer; }

void* MMalloc(int size) {
    if (size == 0)
        size = 4;
    void* block = size < 0 ? nullptr : malloc((std::size_t)size);
    return block ? block : report_failure(size, (std::size_t)(unsigned)size, false);
}

void* MMrealloc(void* block, int size) {
    if (!block)
        return MMalloc(size);
    if (size < 1)
        size = 4;
    void* resized = realloc(block, (std::size_t)size);
    return resized ? resized : report_failure(size, (std::size_t)size, false);
}

void MMfree(void* block) { free(block); }

void* MMalloc_checked(std::size_t count, std::size_t item_size) {
    return MMrealloc_checked(nullptr, count, item_size);
}

void* MMrealloc_checked(void* block, std::size_t count, std::size_t item_size) {
    /* a size that MMalloc cannot take is reported with its true value */
    if (item_size != 0 && count > SIZE_MAX / item_size)
        return report_failure(-1, 0, true);
    std::size_t bytes = count * item_size;
    if (bytes > (std::size_t)INT_MAX)
        return report_failure(-1, bytes, false);
    return block ? MMrealloc(block, (int)bytes) : MMalloc((int)bytes);
}

void* MMgrow(void* block, std::size_t count, std::size_t item_size, long long so_far,
             const char* unit) {
    long long outer_so_far = items_so_far;
    const char* outer_unit = items_unit;
    items_so_far = so_far;
    items_unit = unit;
    void* grown = MMrealloc_checked(block, count, item_size);
    items_so_far = outer_so_far;
    items_unit = outer_unit;
    return grown;
}
