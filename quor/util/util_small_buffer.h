// A scratch array of a size known at construction: up to N elements live
// inside the object itself (no allocation for the common small case), more
// come from the heap. The small case leaves the elements uninitialised; the
// heap case zero-fills them. The object cannot be copied or moved, since it
// points into itself.
#pragma once

#include <cstddef>
#include <vector>

template <typename T, std::size_t N> class util_small_buffer_t {
  public:
    explicit util_small_buffer_t(std::size_t size) {
        if (size > N) {
            heap_.resize(size);
            data_ = heap_.data();
        }
    }
    util_small_buffer_t(const util_small_buffer_t&) = delete;
    util_small_buffer_t& operator=(const util_small_buffer_t&) = delete;

    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }

  private:
    T inline_[N];
    std::vector<T> heap_;
    T* data_ = inline_;
};
