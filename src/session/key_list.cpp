/*
 * Turns key strings into codes and back. Codes below first_other hold the key itself and compare
 * directly; higher ones index this list's own table, so they mean nothing in another list, and
 * copying or comparing across lists goes through the strings. Dropping keys from either end leaves
 * the table as it is, which keeps the remaining codes valid.
 */
#include "session/key_list.h"

namespace veludra {

KeyList::KeyList(std::initializer_list<std::string_view> keys) {
    codes_.reserve(keys.size());
    for (const std::string_view key : keys) push_back(key);
}

KeyList::KeyList(const std::vector<std::string>& keys) {
    codes_.reserve(keys.size());
    for (const std::string& key : keys) push_back(key);
}

void KeyList::clear() {
    codes_.clear();
    other_.clear();
    other_codes_.clear();
}

// "A" becomes 65, the character 0 with scan code 59 becomes 256 + 59 = 315, and the first key of
// another shape, the empty string included, becomes 512.
KeyList::Code KeyList::code_of(std::string_view key) {
    if (key.size() == 1) return static_cast<unsigned char>(key[0]);
    if (key.size() == 2 && key[0] == '\0') return first_extended + static_cast<unsigned char>(key[1]);
    // Kept once however often it comes.
    const auto [kept, added] = other_codes_.try_emplace(std::string(key), first_other + Code(other_.size()));
    // A new key lands at the index its code was made from, the size of other_ before this push.
    if (added) other_.emplace_back(key);
    return kept->second;
}

std::string KeyList::key_of(Code code) const {
    if (code < first_extended) return std::string(1, static_cast<char>(code));
    // The braced list keeps the leading 0 byte, which would end a C string.
    if (code < first_other) return std::string{'\0', static_cast<char>(code - first_extended)};
    return other_[code - first_other];
}

bool KeyList::is(std::size_t i, std::string_view key) const {
    const Code code = codes_[i];
    if (code < first_extended) return key.size() == 1 && static_cast<unsigned char>(key[0]) == code;
    if (code < first_other) {
        return key.size() == 2 && key[0] == '\0' && static_cast<unsigned char>(key[1]) == code - first_extended;
    }
    return other_[code - first_other] == key;
}

void KeyList::push_back(std::string_view key) { codes_.push_back(code_of(key)); }

void KeyList::push_back_from(const KeyList& other, std::size_t i) {
    const Code code = other.codes_[i];
    if (code < first_other) {
        codes_.push_back(code);
    } else {
        push_back(other.other_[code - first_other]);
    }
}

void KeyList::erase_front(std::size_t keys) {
    codes_.erase_front(keys);
}

void KeyList::truncate(std::size_t keys) {
    // Without the test a larger count would ask resize for a longer list.
    if (keys < codes_.size()) codes_.resize(keys);
}

std::vector<std::string> KeyList::strings() const {
    std::vector<std::string> keys;
    keys.reserve(size());
    for (const Code code : codes_) keys.push_back(key_of(code));
    return keys;
}

bool operator==(const KeyList& a, const KeyList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // "abc" may be 512 in one list and 513 in the other, so table codes are compared as
        // strings.
        if (a.codes_[i] < KeyList::first_other && b.codes_[i] < KeyList::first_other) {
            if (a.codes_[i] != b.codes_[i]) return false;
        } else if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

bool operator==(const KeyList& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a.is(i, b[i])) return false;
    }
    return true;
}

}  // namespace veludra
