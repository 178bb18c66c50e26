// A list of key strings kept as small codes: four bytes a key however long
// the session runs. A key string is one byte (a character, code page 437),
// the character 0 and a scan code (an extended key, back_to_menu_entry
// among them), or rarely some other run of bytes, which only a key file's
// "char:N:M" form gives; those few are kept once each in a table of the
// list's own, and their code points into it.
//
// The list reads like a vector of key strings: operator[] makes the string
// (short enough to stay inside std::string, with nothing allocated), and
// iterating gives the strings in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "session/trivial_vector.h"

namespace veludra {

class KeyList {
public:
    using Code = std::uint32_t;

    KeyList() = default;
    KeyList(std::initializer_list<std::string_view> keys);
    // For callers that gather the keys as strings (tests, a link's parser).
    KeyList(const std::vector<std::string>& keys);  // NOLINT: reads as the vector it stands for

    std::size_t size() const { return codes_.size(); }
    bool empty() const { return codes_.empty(); }
    void reserve(std::size_t keys) { codes_.reserve(keys); }
    void clear();

    std::string operator[](std::size_t i) const { return key_of(codes_[i]); }
    std::string back() const { return key_of(codes_.back()); }
    std::string front() const { return key_of(codes_.front()); }
    // Whether the i-th key is this one, without making its string.
    bool is(std::size_t i, std::string_view key) const;

    void push_back(std::string_view key);
    // The i-th key of another list, appended.
    void push_back_from(const KeyList& other, std::size_t i);
    void pop_back() { codes_.pop_back(); }
    // Drops the first `keys` keys.
    void erase_front(std::size_t keys);
    // Keeps the first `keys` keys.
    void truncate(std::size_t keys);

    std::vector<std::string> strings() const;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string;

        const_iterator() = default;
        const_iterator(const KeyList* list, std::size_t i) : list_(list), i_(i) {}
        std::string operator*() const { return (*list_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++i_;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }

    private:
        const KeyList* list_ = nullptr;
        std::size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    friend bool operator==(const KeyList& a, const KeyList& b);
    friend bool operator==(const KeyList& a, const std::vector<std::string>& b);

private:
    // 0-255: the byte; 256-511: the character 0 and the scan code; from
    // 512: other_[code - 512].
    static constexpr Code first_extended = 256;
    static constexpr Code first_other = 512;

    Code code_of(std::string_view key);
    std::string key_of(Code code) const;

    TrivialVector<Code> codes_;
    std::vector<std::string> other_;
    std::unordered_map<std::string, Code> other_codes_;
};

}  // namespace veludra
