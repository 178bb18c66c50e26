#include "session/key_script.h"


#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "session/keyboard.h"
#include "session/tick_clock.h"
#include "screen/host.h"
#include "screen/keys.h"

namespace veludra {
namespace {

constexpr std::string_view blanks = " \t";

std::string lower_ascii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// "72" as one byte, or nullopt.
std::optional<char> byte_of(std::string_view digits) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size() || digits.empty() || value > 255) {
        return std::nullopt;
    }
    return static_cast<char>(value);
}

// key_name's spelling of keys without a name: "scan:N" (the character 0 and
// scan code N) and "char:N:M..." (those bytes), in lower case.
std::optional<std::string> key_from_code_form(std::string_view lower) {
    std::string key;
    std::string_view rest;
    if (lower.starts_with("scan:")) {
        key.push_back('\0');
        rest = lower.substr(5);
        if (rest.find(':') != std::string_view::npos) return std::nullopt;
    } else if (lower.starts_with("char:")) {
        rest = lower.substr(5);
    } else {
        return std::nullopt;
    }
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::optional<char> byte = byte_of(rest.substr(0, colon));
        if (!byte) return std::nullopt;
        key.push_back(*byte);
        if (colon == std::string_view::npos) return key;
        rest.remove_prefix(colon + 1);
    }
}

// Calls take(token) for each token of a line, up to a comment when comments
// are on.
enum class Comments { no, yes };

template <typename Take>
void for_each_token(std::string_view line, Comments comments, Take take) {
    std::size_t start = line.find_first_not_of(blanks);
    while (start != std::string_view::npos) {
        std::size_t end = line.find_first_of(blanks, start);
        if (end == std::string_view::npos) end = line.size();
        const std::string_view token = line.substr(start, end - start);
        if (comments == Comments::yes && token.starts_with('#')) return;
        take(token);
        start = line.find_first_not_of(blanks, end);
    }
}

// Digits with at most one point among or after them, as a record writes.
std::optional<double> seconds_of(std::string_view text) {
    if (text.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
    if (text.find('.') != text.rfind('.') || text == ".") return std::nullopt;
    return std::strtod(std::string(text).c_str(), nullptr);
}

// A record's bounds, each a small check of its own. A wait beyond an hour
// is an hour: a class that left the window open over a break replays, and
// no GIF grows with a number typed after '@' (nor a sum of them overflows).
double bounded_wait_s(double wait_s, bool& capped) {
    capped = !(wait_s <= max_key_wait_s);
    return capped ? max_key_wait_s : wait_s;
}

void check_room_for_a_mark(const KeyRecord& record) {
    if (record.marks.size() == max_record_marks) {
        throw KeyFileTooLarge("more than " + std::to_string(max_record_marks) + " marks");
    }
}

// What a token's reading noted: a wait that was capped.
enum class TokenRead { as_written, wait_capped };

// 10000000 as "10,000,000", as the manual writes it.
std::string with_thousands(std::size_t number) {
    const std::string digits = std::to_string(number);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

// Takes a token into a record: "back" takes the last key away (and any
// mark after it), "mark" marks the moment after the keys so far,
// "KEY@SECONDS" is a key with the time the lesson waited for it.
TokenRead take_token(KeyRecord& record, std::string_view token) {
    const std::string lower = lower_ascii(token);
    if (lower == step_back_token) {
        if (record.keys.empty()) return TokenRead::as_written;
        record.keys.pop_back();
        if (record.wait_ticks.size() > record.keys.size()) record.wait_ticks.pop_back();
        std::erase_if(record.marks, [&](std::size_t mark) { return mark > record.keys.size(); });
        return TokenRead::as_written;
    }
    if (lower == mark_token) {
        check_room_for_a_mark(record);
        record.marks.push_back(record.keys.size());
        return TokenRead::as_written;
    }
    std::int32_t wait_ticks = -1;
    bool capped = false;
    if (const std::size_t at = token.rfind('@'); at != std::string_view::npos && at > 0 && at + 1 < token.size()) {
        if (const std::optional<double> seconds = seconds_of(token.substr(at + 1))) {
            wait_ticks = std::int32_t(ticks_of_seconds(bounded_wait_s(*seconds, capped)));
            token = token.substr(0, at);
        }
    }
    record.keys.push_back(key_from_token(token));
    if (wait_ticks >= 0 && record.wait_ticks.empty()) record.wait_ticks.resize(record.keys.size() - 1, -1);
    if (wait_ticks >= 0 || !record.wait_ticks.empty()) record.wait_ticks.push_back(wait_ticks);
    return capped ? TokenRead::wait_capped : TokenRead::as_written;
}

// The note for the capped waits: where the first was, and how many more.
void note_capped_waits(KeyRecord& record, std::size_t capped, int first_line) {
    if (capped == 0) return;
    std::string note = first_line > 0 ? "line " + std::to_string(first_line) + ": " : std::string();
    note += "a wait of more than an hour is shown as one hour";
    if (capped > 1) note += " (and " + std::to_string(capped - 1) + " more after it)";
    record.notes.push_back(std::move(note));
}

}  // namespace

void KeyFileParser::expect_bytes(std::size_t bytes) {
    // A key takes two bytes at least: its token and a blank or line end.
    room_ = std::min(bytes / 2 + 1, max_keys_);
    record_.keys.reserve(room_);
}

void KeyFileParser::feed(std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view piece = text.substr(0, end);
        if (pending_.size() + piece.size() > max_key_file_line_bytes) {
            throw KeyFileTooLarge("line " + std::to_string(line_number_ + 1) + " is longer than " +
                                  std::to_string(max_key_file_line_bytes) + " bytes");
        }
        pending_ += piece;
        if (end == std::string_view::npos) return;
        take_line();
        text.remove_prefix(end + 1);
    }
}

KeyRecord KeyFileParser::finish() {
    if (!pending_.empty()) {
        if (is_record_) {
            // The journal writes whole lines: one without its end is what a
            // session stopped in the middle of writing, and could read as
            // another key ("d" of "down", "b" of "back").
            record_.notes.push_back("line " + std::to_string(line_number_ + 1) +
                                    ": the record ends inside this line, which is left out");
        } else {
            take_line();
        }
    }
    note_capped_waits(record_, capped_waits_, first_capped_line_);
    return std::move(record_);
}

void KeyFileParser::take_line() {
    ++line_number_;
    std::string_view line = pending_;
    if (line.ends_with('\r')) line.remove_suffix(1);
    // A byte order mark, as some editors write it, is no key.
    if (line_number_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    if (line_number_ == 1) is_record_ = line == "# " + std::string(record_header);
    for_each_token(line, Comments::yes, [&](std::string_view token) {
        if (record_.keys.size() == max_keys_) throw KeyFileTooLarge("more than " + with_thousands(max_keys_) + " keys");
        try {
            if (take_token(record_, token) == TokenRead::wait_capped && capped_waits_++ == 0) {
                first_capped_line_ = line_number_;
            }
        } catch (const UnknownKeyToken&) {
            throw UnknownKeyToken(std::string(token), line_number_);
        } catch (const KeyFileTooLarge& large) {
            throw KeyFileTooLarge("line " + std::to_string(line_number_) + ": " + large.what());
        }
        if (!record_.wait_ticks.empty() && record_.wait_ticks.capacity() < room_) record_.wait_ticks.reserve(room_);
    });
    pending_.clear();
}

std::string key_from_token(std::string_view token) {
    // Exactly as typed first: a single character keeps its case.
    if (std::optional<std::string> key = key_from_name(token)) return *key;
    const std::string lower = lower_ascii(token);
    if (lower != token) {
        // Lowering touches only ASCII letters, so a token that lowers to one
        // character was one letter, which must keep its case: "X" is not "x".
        if (std::optional<std::string> key = key_from_name(lower); key && lower.size() > 1) return *key;
    }
    if (std::optional<std::string> key = key_from_code_form(lower)) return *key;
    if (lower == back_to_menu_token) return back_to_menu_entry;
    throw UnknownKeyToken(std::string(token));
}

KeyRecord parse_key_script_record(std::string_view script) {
    KeyRecord record;
    std::size_t capped = 0;
    for_each_token(script, Comments::no, [&](std::string_view token) {
        if (take_token(record, token) == TokenRead::wait_capped) ++capped;
    });
    note_capped_waits(record, capped, 0);
    return record;
}

KeyList parse_key_script(std::string_view script) { return parse_key_script_record(script).keys; }

KeyRecord parse_key_file_record(std::string_view text) {
    KeyFileParser parser;
    parser.feed(text);
    return parser.finish();
}

KeyList parse_key_file(std::string_view text) { return parse_key_file_record(text).keys; }

std::string key_file_token(std::string_view key) {
    if (key == "#") return "char:35";
    if (key == back_to_menu_entry) return std::string(back_to_menu_token);
    return key_name(key);
}

std::string timed_key_token(std::string_view key, double waited_s) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "@%.2f", waited_s < 0 ? 0.0 : waited_s);
    return key_file_token(key) + seconds;
}

std::string key_file_text(std::string_view what_line, const KeyList& keys) {
    std::string text = "# ";
    text += what_line;
    text += '\n';
    for (const std::string& key : keys) {
        text += key_file_token(key);
        text += '\n';
    }
    return text;
}

}  // namespace veludra
