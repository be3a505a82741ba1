// dyn_arr: the growable array of plain values (node pointers) that holds every
// preset and postset of the net model; made with malloc, grown with realloc,
// released with free.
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
    ~dyn_arr() { std::free(m_data); }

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
        if (m_size == m_capacity) grow();
        m_data[m_size++] = x;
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
    std::uint32_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }

  private:
    static constexpr std::uint32_t max_capacity = UINT32_MAX;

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

    void grow() {
        /* 2n + 4, within the 32-bit count */
        std::uint64_t wanted = 2 * std::uint64_t(m_size) + 4;
        if (wanted > max_capacity) wanted = max_capacity;
        if (wanted == m_size) {
            dyn_arr_allocation_failed();
            throw std::bad_alloc();
        }
        m_data = allocate_block(m_data, static_cast<std::uint32_t>(wanted));
        m_capacity = static_cast<std::uint32_t>(wanted);
    }

    T* m_data = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0;
};
