// A vector of plain values (key codes, waits) that grows without copying.
//
// A std::vector grows by allocating a larger block and copying into it, so
// for a moment it holds its values twice: 10,000,000 keys read from a pipe,
// whose length nobody knows beforehand, peak at half as much again as they
// are kept in. This one grows with realloc, which for a large block moves
// the pages rather than their bytes (glibc remaps them), so it holds its
// values once however it grows. Only trivially copyable values can be moved
// that way, so it takes only those.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace veludra {

template <class T>
    requires std::is_trivially_copyable_v<T>
class TrivialVector {
public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = T*;
    using const_iterator = const T*;

    TrivialVector() noexcept = default;
    TrivialVector(std::initializer_list<T> values) {
        reserve(values.size());
        for (const T& value : values) push_back(value);
    }
    TrivialVector(const TrivialVector& other) { *this = other; }
    TrivialVector(TrivialVector&& other) noexcept { swap(other); }
    TrivialVector& operator=(const TrivialVector& other) {
        if (this != &other) {
            clear();
            reserve(other.size_);
            if (other.size_ > 0) std::memcpy(data_, other.data_, other.size_ * sizeof(T));
            size_ = other.size_;
        }
        return *this;
    }
    TrivialVector& operator=(TrivialVector&& other) noexcept {
        TrivialVector taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~TrivialVector() { std::free(data_); }

    void swap(TrivialVector& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return capacity_; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    const T& front() const { return data_[0]; }
    const T& back() const { return data_[size_ - 1]; }

    // Room for this many values. Room not yet written to costs no memory
    // once the block is large enough to be mapped pages of its own.
    void reserve(std::size_t values) {
        if (values > capacity_) reallocate(values);
    }
    void push_back(const T& value) {
        if (size_ == capacity_) reallocate(capacity_ < 16 ? 16 : capacity_ * 2);
        data_[size_++] = value;
    }
    void pop_back() { --size_; }
    // Grows with copies of value, or keeps the first `values`.
    void resize(std::size_t values, const T& value = T()) {
        reserve(values);
        for (std::size_t i = size_; i < values; ++i) data_[i] = value;
        size_ = values;
    }
    void clear() { size_ = 0; }
    // Drops the first `values` (all, if there are fewer).
    void erase_front(std::size_t values) {
        if (values >= size_) {
            size_ = 0;
            return;
        }
        std::memmove(data_, data_ + values, (size_ - values) * sizeof(T));
        size_ -= values;
    }

    friend bool operator==(const TrivialVector& a, const TrivialVector& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const TrivialVector& a, const std::vector<T>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    void reallocate(std::size_t values) {
        if (values > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
        void* moved = std::realloc(data_, values * sizeof(T));
        if (moved == nullptr) throw std::bad_alloc();
        data_ = static_cast<T*>(moved);
        capacity_ = values;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace veludra
