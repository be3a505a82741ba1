// ArrayArena: the blocks of one net's preset and postset arrays, carved one
// after another from large chunks and freed together with the arena. A
// block that its array has outgrown is kept for the next array of its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "petrinets/pn_block_memory.h"

namespace PetriNets {

class ArrayArena {
  public:
    ArrayArena() = default;
    ~ArrayArena() { release(); }
    ArrayArena(const ArrayArena&) = delete;
    ArrayArena& operator=(const ArrayArena&) = delete;

    // The blocks pass to the new arena; the source keeps none.
    ArrayArena(ArrayArena&& other) noexcept { *this = std::move(other); }
    ArrayArena& operator=(ArrayArena&& other) noexcept {
        if (this != &other) {
            release();
            chunks.swap(other.chunks);
            spares.swap(other.spares);
            std::swap(cursor, other.cursor);
            std::swap(limit, other.limit);
            std::swap(regular_size, other.regular_size);
        }
        return *this;
    }

    // A block of `bytes` bytes, aligned for pointers.
    void* take_block(std::size_t bytes) {
        bytes = rounded(bytes);
        for (SpareBlocks& spare : spares) {
            if (spare.bytes != bytes || !spare.first)
                continue;
            SpareBlock* block = spare.first;
            PN_UNPOISON_MEMORY(block, sizeof(SpareBlock));
            spare.first = block->next;
            PN_UNPOISON_MEMORY(block, bytes);
            return block;
        }
        if (bytes > largest_chunk / 4)
            return new_chunk(bytes);
        if (static_cast<std::size_t>(limit - cursor) < bytes) {
            /* a block larger than the next regular chunk has a chunk of its
               own; the free part of the current one stays for later blocks */
            const std::size_t next =
                regular_size == 0 ? first_chunk : std::min(largest_chunk, 2 * regular_size);
            if (bytes > next)
                return new_chunk(bytes);
            regular_size = next;
            cursor = static_cast<char*>(new_chunk(regular_size));
            limit = cursor + regular_size;
            PN_POISON_MEMORY(cursor, regular_size);
        }
        void* block = cursor;
        cursor += bytes;
        PN_UNPOISON_MEMORY(block, bytes);
        return block;
    }

    // Takes back a block of `bytes` bytes that this arena gave out and that
    // is no longer used; it serves a later request of the same size.
    void give_back_block(void* block, std::size_t bytes) {
        bytes = rounded(bytes);
        if (bytes < sizeof(SpareBlock))
            return;
        SpareBlocks* spare = nullptr;
        for (SpareBlocks& candidate : spares)
            if (candidate.bytes == bytes)
                spare = &candidate;
        if (!spare) {
            spares.push_back({bytes, nullptr});
            spare = &spares.back();
        }
        SpareBlock* kept = static_cast<SpareBlock*>(block);
        kept->next = spare->first;
        spare->first = kept;
        PN_POISON_MEMORY(block, bytes);
    }

    // 1 when the `bytes` bytes at `block` lie within one of the arena's
    // chunks.
    bool holds(const void* block, std::size_t bytes) const {
        const char* start = static_cast<const char*>(block);
        for (const Chunk& chunk : chunks)
            if (start >= chunk.memory && start + bytes <= chunk.memory + chunk.size)
                return true;
        return false;
    }

  private:
    // Regular chunks double from 4 KiB up to 1 MiB; a block of more than a
    // quarter of that gets a chunk of its own.
    static constexpr std::size_t first_chunk = 4096;
    static constexpr std::size_t largest_chunk = 1 << 20;
    static constexpr std::size_t alignment = alignof(void*);

    struct Chunk {
        char* memory;
        std::size_t size;
    };
    struct SpareBlock {
        SpareBlock* next;
    };
    struct SpareBlocks {
        std::size_t bytes;
        SpareBlock* first;
    };

    static std::size_t rounded(std::size_t bytes) {
        return (bytes + alignment - 1) / alignment * alignment;
    }

    // A new chunk of `size` bytes, owned by the arena.
    void* new_chunk(std::size_t size) {
        chunks.reserve(chunks.size() + 1);
        char* chunk = static_cast<char*>(net_memory_block(size));
        chunks.push_back({chunk, size});
        return chunk;
    }

    void release() {
        for (const Chunk& chunk : chunks) {
            PN_UNPOISON_MEMORY(chunk.memory, chunk.size);
            std::free(chunk.memory);
        }
        chunks.clear();
        spares.clear();
        cursor = limit = nullptr;
        regular_size = 0;
    }

    std::vector<Chunk> chunks;
    std::vector<SpareBlocks> spares; // one list per block size
    char* cursor = nullptr;          // the free part of the last regular chunk
    char* limit = nullptr;
    std::size_t regular_size = 0; // size of the last regular chunk
};

} // namespace PetriNets
