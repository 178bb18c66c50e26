#include "files/key_script.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "files/quoting.h"
#include "hosts/common/keyboard.h"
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

// Tokens into a record: "back" takes the last key away (and any mark after
// it), "mark" marks the moment after the keys so far, "KEY@SECONDS" is a
// key with the time the lesson waited for it.
class RecordBuilder {
public:
    void take(std::string_view token) {
        const std::string lower = lower_ascii(token);
        if (lower == step_back_token) {
            if (record_.keys.empty()) return;
            record_.keys.pop_back();
            record_.waits_s.pop_back();
            std::erase_if(record_.marks, [&](std::size_t mark) { return mark > record_.keys.size(); });
            return;
        }
        if (lower == mark_token) {
            record_.marks.push_back(record_.keys.size());
            return;
        }
        double wait_s = -1;
        if (const std::size_t at = token.rfind('@'); at != std::string_view::npos && at > 0 && at + 1 < token.size()) {
            if (const std::optional<double> seconds = seconds_of(token.substr(at + 1))) {
                wait_s = *seconds;
                token = token.substr(0, at);
            }
        }
        record_.keys.push_back(key_from_token(token));
        record_.waits_s.push_back(wait_s);
    }
    std::size_t keys() const { return record_.keys.size(); }
    KeyRecord finish() { return std::move(record_); }

private:
    // Digits with at most one point among or after them, as a record writes.
    static std::optional<double> seconds_of(std::string_view text) {
        if (text.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
        if (text.find('.') != text.rfind('.') || text == ".") return std::nullopt;
        return std::strtod(std::string(text).c_str(), nullptr);
    }

    KeyRecord record_;
};

// A key file's text, taken a piece at a time as it is read, so that what
// is kept is the keys alone, never the whole text; the limits make a file
// with no end (/dev/zero, an endless pipe) an error instead of a process
// that grows until the machine runs out of memory.
class KeyFileParser {
public:
    void feed(std::string_view text) {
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

    KeyRecord finish() {
        if (!pending_.empty()) take_line();
        return keys_.finish();
    }

private:
    void take_line() {
        ++line_number_;
        std::string_view line = pending_;
        if (line.ends_with('\r')) line.remove_suffix(1);
        // A byte order mark, as some editors write it, is no key.
        if (line_number_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
        for_each_token(line, Comments::yes, [&](std::string_view token) {
            if (keys_.keys() == max_key_file_keys) {
                throw KeyFileTooLarge("more than " + std::to_string(max_key_file_keys) + " keys");
            }
            try {
                keys_.take(token);
            } catch (const UnknownKeyToken&) {
                throw UnknownKeyToken(std::string(token), line_number_);
            }
        });
        pending_.clear();
    }

    RecordBuilder keys_;
    std::string pending_;  // the line read so far
    int line_number_ = 0;
};

}  // namespace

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
    RecordBuilder record;
    for_each_token(script, Comments::no, [&](std::string_view token) { record.take(token); });
    return record.finish();
}

std::vector<std::string> parse_key_script(std::string_view script) { return parse_key_script_record(script).keys; }

KeyRecord parse_key_file_record(std::string_view text) {
    KeyFileParser parser;
    parser.feed(text);
    return parser.finish();
}

std::vector<std::string> parse_key_file(std::string_view text) { return parse_key_file_record(text).keys; }

std::vector<std::string> read_key_file(const std::filesystem::path& name, std::chrono::milliseconds writer_wait) {
    return read_key_file_record(name, writer_wait).keys;
}

KeyRecord read_key_file_record(const std::filesystem::path& name, std::chrono::milliseconds writer_wait) {
    const bool standard_input = name == "-";
    const std::string where = standard_input ? std::string("the standard input") : in_quotes(name.string());
    const auto fail = [&](const std::string& reason) -> KeyRecord {
        throw HostError("cannot read " + where + ": " + reason);
    };
    // Opened without blocking, so that a FIFO with nobody writing to it is
    // waited for a bounded time, not for ever.
    const int fd = standard_input ? 0 : ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(std::strerror(errno));
    struct Closer {
        int fd;
        bool owned;
        ~Closer() {
            if (owned) ::close(fd);
        }
    } closer{fd, !standard_input};
    if (!standard_input) {
        struct stat status {};
        if (::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode)) {
            pollfd fifo{fd, POLLIN, 0};
            int ready = 0;
            do {
                ready = ::poll(&fifo, 1, static_cast<int>(writer_wait.count()));
            } while (ready < 0 && errno == EINTR);
            if (ready == 0) return fail("nobody writes to it");
        }
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    KeyFileParser parser;
    char chunk[65536];
    try {
        for (;;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return fail(std::strerror(errno));
            if (got == 0) break;
            parser.feed(std::string_view(chunk, static_cast<std::size_t>(got)));
        }
        return parser.finish();
    } catch (const KeyFileTooLarge& large) {
        return fail(large.what());
    }
}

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

std::string key_file_text(std::string_view what_line, const std::vector<std::string>& keys) {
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
