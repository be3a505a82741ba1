// MMalloc, MMrealloc and MMfree: every allocation of the environment, with
// one replaceable out-of-memory hook.
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "util/util.h"

void (*MMoutOfMemory)(int size) = MMout_of_memory;

void MMout_of_memory(int size) {
    fflush(stdout);
    fprintf(stderr, "\nout of memory allocating %u bytes\n", (unsigned)size);
    exit(1);
}

namespace {

void* report_failure(int size) {
    if (MMoutOfMemory)
        MMoutOfMemory(size);
    return nullptr;
}

} // namespace

void* MMalloc(int size) {
    if (size == 0)
        size = 4;
    void* block = size < 0 ? nullptr : malloc((std::size_t)size);
    return block ? block : report_failure(size);
}

void* MMrealloc(void* block, int size) {
    if (!block)
        return MMalloc(size);
    if (size < 1)
        size = 4;
    void* resized = realloc(block, (std::size_t)size);
    return resized ? resized : report_failure(size);
}

void MMfree(void* block) { free(block); }

void* MMalloc_checked(std::size_t count, std::size_t item_size) {
    return MMrealloc_checked(nullptr, count, item_size);
}

void* MMrealloc_checked(void* block, std::size_t count, std::size_t item_size) {
    if (item_size != 0 && count > (std::size_t)INT_MAX / item_size)
        return report_failure(-1);
    int size = (int)(count * item_size);
    return block ? MMrealloc(block, size) : MMalloc(size);
}
