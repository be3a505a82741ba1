// Storage of node names: names of up to 31 characters are cut, in steps of
// eight bytes, from chunks kept for them, so that a network's million short
// names cost neither an allocator call nor an allocator header each; longer
// names come from the allocator. Releasing a name finds its kind from its
// address, so names made by util_strsav are released the same way.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "node/node_internal.h"
#include "util/util.h"

#ifdef UTIL_POOL_PLAIN
#include <unordered_set>
#endif

namespace {

// Names of up to this many bytes (terminating null included) are kept in
// chunks, in classes of 8, 16, 24 and 32 bytes.
constexpr std::size_t largest_kept_bytes = 32;
constexpr int class_count = (int)(largest_kept_bytes / 8);

[[maybe_unused]] int class_of(std::size_t bytes) { return (int)((bytes + 7) / 8); }

#ifdef UTIL_POOL_PLAIN

// Under the address sanitizer each kept name is an array of its own,
// remembered here, so that a name released with FREE instead of
// node_name_free is reported as a mismatched release.
std::unordered_set<const char*>& kept_names() {
    static std::unordered_set<const char*> names;
    return names;
}

char* keep_name(std::size_t bytes) {
    char* name = new char[bytes];
    kept_names().insert(name);
    return name;
}

bool release_kept_name(char* name) {
    if (!kept_names().erase(name))
        return false;
    delete[] name;
    return true;
}

#else

// Chunks are aligned to their size, so that the chunk of a name is found
// from its address alone.
constexpr std::size_t chunk_bytes = std::size_t(1) << 20;

struct name_class_t {
    void* free_list; // released names, linked through their first word
    char* next;      // the rest of the current chunk
    char* end;
};
name_class_t name_classes[class_count + 1];

// The chunks by address, each with its class, and the span of addresses
// they cover, which most names from the allocator lie outside of.
std::vector<std::pair<std::uintptr_t, int>>& name_chunks() {
    static std::vector<std::pair<std::uintptr_t, int>> chunks;
    return chunks;
}
std::uintptr_t lowest_chunk = UINTPTR_MAX;
std::uintptr_t highest_chunk = 0;

// Chunks found lately, by their address: names are mostly released in the
// order they were made, so that a release nearly always finds the chunk of
// its class where it found it last time, without a search among all the
// chunks. Only chunks go here, which are never given back.
constexpr int recent_count = 16;
struct recent_chunk_t {
    std::uintptr_t base = 0;
    int kind = 0;
};
recent_chunk_t recent_chunks[recent_count];

inline recent_chunk_t& recent_place(std::uintptr_t base) {
    return recent_chunks[(base / chunk_bytes) % recent_count];
}

// The class of the chunk holding `name`, 0 when no chunk does.
int chunk_class(const char* name) {
    std::uintptr_t base = (std::uintptr_t)name & ~(std::uintptr_t)(chunk_bytes - 1);
    recent_chunk_t& recent = recent_place(base);
    if (recent.base == base)
        return recent.kind;
    if (base < lowest_chunk || base > highest_chunk)
        return 0;
    auto& chunks = name_chunks();
    auto at = std::lower_bound(chunks.begin(), chunks.end(), std::make_pair(base, 0));
    if (at == chunks.end() || at->first != base)
        return 0;
    recent.base = base;
    recent.kind = at->second;
    return at->second;
}

char* new_chunk(int kind) {
    void* chunk = nullptr;
    if (posix_memalign(&chunk, chunk_bytes, chunk_bytes) != 0)
        return nullptr;
    auto& chunks = name_chunks();
    auto entry = std::make_pair((std::uintptr_t)chunk, kind);
    lowest_chunk = std::min(lowest_chunk, entry.first);
    highest_chunk = std::max(highest_chunk, entry.first);
    chunks.insert(std::lower_bound(chunks.begin(), chunks.end(), entry), entry);
    return (char*)chunk;
}

char* keep_name(std::size_t bytes) {
    int kind = class_of(bytes);
    name_class_t& kept = name_classes[kind];
    std::size_t size = (std::size_t)kind * 8;
    if (void* name = kept.free_list) {
        kept.free_list = *(void**)name;
        return (char*)name;
    }
    if (kept.next == kept.end) {
        char* chunk = new_chunk(kind);
        if (!chunk)
            return ALLOC(char, bytes);
        kept.next = chunk;
        kept.end = chunk + chunk_bytes / size * size;
    }
    char* name = kept.next;
    kept.next += size;
    return name;
}

bool release_kept_name(char* name) {
    int kind = chunk_class(name);
    if (!kind)
        return false;
    name_class_t& kept = name_classes[kind];
    *(void**)name = kept.free_list;
    kept.free_list = name;
    return true;
}

#endif

} // namespace

char* node_name_save(const char* name) {
    if (!name)
        return nullptr;
    std::size_t bytes = strlen(name) + 1;
    if (bytes > largest_kept_bytes)
        return util_strsav(name);
    char* copy = keep_name(bytes);
    memcpy(copy, name, bytes);
    return copy;
}

void node_name_free(char*& name) {
    if (name && !release_kept_name(name))
        MMfree(name);
    name = nullptr;
}
