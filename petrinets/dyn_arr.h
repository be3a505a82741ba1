// dyn_arr: the growable array of plain values (node pointers) that holds every
// preset and postset of the net model; made with malloc, grown with realloc,
// released with free. An array may instead take its blocks from its net's
// arena (the readers' arcs); such a block is never freed by the array.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// A refused allocation takes the same way as a refused operator new: the
// installed new-handler runs (in the converter it reports "memory overflow"
// and ends the process); without one, std::bad_alloc is thrown.
inline void dyn_arr_allocation_failed() {
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
}

template <class T> class dyn_arr {
    static_assert(std::is_trivially_copyable_v<T>, "dyn_arr moves its elements as bytes");

  public:
    dyn_arr() = default;
    ~dyn_arr() {
        if (!borrowed())
            std::free(m_data);
    }

    // A copy holds exactly the elements of the source (capacity = size).
    dyn_arr(const dyn_arr& other) {
        if (other.m_size == 0) return;
        m_data = allocate_block(nullptr, other.m_size);
        std::memcpy(m_data, other.m_data, other.m_size * sizeof(T));
        m_size = m_capacity = other.m_size;
    }
    dyn_arr& operator=(const dyn_arr& other) {
        if (this != &other) {
            dyn_arr copy(other);
            swap(copy);
        }
        return *this;
    }
    dyn_arr(dyn_arr&& other) noexcept { swap(other); }
    dyn_arr& operator=(dyn_arr&& other) noexcept {
        if (this != &other) {
            dyn_arr taken(std::move(other));
            swap(taken);
        }
        return *this;
    }

    void swap(dyn_arr& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    // Appends x; a full block grows to 2 * size + 4 elements.
    void push_back(const T& x) {
        if (m_size == capacity())
            grow();
        m_data[m_size++] = x;
    }

    // Appends x; a full block grows to 2 * size + 4 elements taken from
    // `arena` (an ArrayArena), which also takes back the outgrown block when
    // it came from there. An array takes blocks from one arena only.
    template <class Arena> void push_back(const T& x, Arena& arena) {
        if (m_size == capacity())
            grow_in(arena);
        m_data[m_size++] = x;
    }

    // Gives an array that never held a block one of exactly `count`
    // elements from `arena`, so that the next `count` appends do not grow
    // it. A reader that knows its arrays' sizes fills them so.
    template <class Arena> void reserve(std::uint32_t count, Arena& arena) {
        static_assert(alignof(T) <= alignof(void*), "arena blocks are aligned for pointers");
        if (m_data || count == 0)
            return;
        if (count > max_capacity)
            count = max_capacity;
        m_data = static_cast<T*>(arena.take_block(std::size_t(count) * sizeof(T)));
        m_capacity = count | borrowed_bit;
    }

    // Removes every element satisfying `pred`, keeping the order of the
    // others; the block and the capacity stay.
    template <class Pred> void erase_remove_if(Pred pred) {
        T* kept = begin();
        for (T* it = begin(); it != end(); ++it)
            if (!pred(*it)) *kept++ = *it;
        m_size = static_cast<std::uint32_t>(kept - begin());
    }

    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }
    T& operator[](std::uint32_t i) { return m_data[i]; }
    const T& operator[](std::uint32_t i) const { return m_data[i]; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    std::uint32_t size() const { return m_size; }
    std::uint32_t capacity() const { return m_capacity & ~borrowed_bit; }
    bool empty() const { return m_size == 0; }

  private:
    // The capacity's top bit marks a block borrowed from an arena.
    static constexpr std::uint32_t borrowed_bit = 0x80000000u;
    static constexpr std::uint32_t max_capacity = borrowed_bit - 1;

    bool borrowed() const { return (m_capacity & borrowed_bit) != 0; }

    // A new block (block null) or `block` resized, for `count` elements;
    // retried after the new-handler, like operator new.
    static T* allocate_block(T* block, std::uint32_t count) {
        const std::size_t bytes = std::size_t(count) * sizeof(T);
        for (;;) {
            if (void* grown = block ? std::realloc(block, bytes) : std::malloc(bytes))
                return static_cast<T*>(grown);
            dyn_arr_allocation_failed();
        }
    }

    // The capacity after growth: 2n + 4, within the count's range.
    std::uint32_t grown_capacity() const {
        std::uint64_t wanted = 2 * std::uint64_t(m_size) + 4;
        if (wanted > max_capacity) wanted = max_capacity;
        if (wanted == m_size) {
            dyn_arr_allocation_failed();
            throw std::bad_alloc();
        }
        return static_cast<std::uint32_t>(wanted);
    }

    void grow() {
        const std::uint32_t wanted = grown_capacity();
        if (borrowed()) {
            /* out of the arena into a block of its own */
            T* block = allocate_block(nullptr, wanted);
            if (m_size)
                std::memcpy(block, m_data, m_size * sizeof(T));
            m_data = block;
        } else {
            m_data = allocate_block(m_data, wanted);
        }
        m_capacity = wanted;
    }

    template <class Arena> void grow_in(Arena& arena) {
        static_assert(alignof(T) <= alignof(void*), "arena blocks are aligned for pointers");
        const std::uint32_t wanted = grown_capacity();
        T* block = static_cast<T*>(arena.take_block(std::size_t(wanted) * sizeof(T)));
        if (m_size)
            std::memcpy(block, m_data, m_size * sizeof(T));
        if (borrowed())
            arena.give_back_block(m_data, std::size_t(capacity()) * sizeof(T));
        else
            std::free(m_data);
        m_data = block;
        m_capacity = wanted | borrowed_bit;
    }

    T* m_data = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0; // with borrowed_bit for an arena block
};
