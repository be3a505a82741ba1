// Memory allocation with its out-of-memory hook, string utilities and the
// fatal stop for internal inconsistencies.
#pragma once

#include <cstddef>

// The hook called with the (adjusted) size when an allocation fails; the
// default ends the process. It may be replaced or set to null.
extern void (*MMoutOfMemory)(int size);
void MMout_of_memory(int size);

void* MMalloc(int size);
void* MMrealloc(void* block, int size);
void MMfree(void* block);

// Typed helpers in the environment's style: ALLOC(type, n), REALLOC(type,
// block, n), FREE(block). Sizes are computed in size_t; an impossible size
// is treated as exhausted memory.
void* MMalloc_checked(std::size_t count, std::size_t item_size);
void* MMrealloc_checked(void* block, std::size_t count, std::size_t item_size);
#define ALLOC(type, count) ((type*)MMalloc_checked((std::size_t)(count), sizeof(type)))
#define REALLOC(type, block, count)                                                              \
    ((type*)MMrealloc_checked((void*)(block), (std::size_t)(count), sizeof(type)))
#define FREE(block) ((block) ? (MMfree((void*)(block)), (block) = 0) : 0)

char* util_strsav(const char* s);
char* util_inttostr(int n);
char* util_strcat3(const char* a, const char* b, const char* c);
char* util_strcat4(const char* a, const char* b, const char* c, const char* d);
char* util_tilde_expand(const char* name);

// Internal inconsistency: "Fatal error: file %s, line %d\n%s\n" on standard
// error, standard output flushed, process aborted.
[[noreturn]] void fail(const char* file, int line, const char* message);
