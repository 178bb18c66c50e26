// The interactive scenarios of tests/scenarios/interactive.json, which the
// window's test and the page's test both run: a reader for that file's one
// fixed shape (an array of objects with a name, steps, a key script and
// whether the program is left paused), and the steps taken apart into what
// a test of the window does for each. The reader takes only that shape, so
// that a row the other side would read differently fails here too.
#pragma once

#include <cctype>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/interactive/pointer.h"

namespace veludra::testing {

struct InteractiveScenario {
    std::string name;
    std::vector<std::string> steps;
    std::string keys;     // a --keys script for the headless run
    bool paused = false;  // the program is left paused
};

class ScenarioTableReader {
public:
    explicit ScenarioTableReader(std::string_view text) : text_(text) {}

    std::vector<InteractiveScenario> rows() {
        std::vector<InteractiveScenario> rows;
        expect('[');
        if (!take(']')) {
            do {
                rows.push_back(row());
            } while (take(','));
            expect(']');
        }
        space();
        if (at_ < text_.size()) fail("text after the table");
        return rows;
    }

private:
    InteractiveScenario row() {
        InteractiveScenario row;
        bool named = false;
        bool stepped = false;
        bool keyed = false;
        bool told_paused = false;
        expect('{');
        do {
            const std::string member = string();
            expect(':');
            const auto once = [&](bool& seen) {
                if (seen) fail("\"" + member + "\" twice in a row");
                seen = true;
            };
            if (member == "name") {
                once(named);
                row.name = string();
            } else if (member == "steps") {
                once(stepped);
                expect('[');
                if (!take(']')) {
                    do {
                        row.steps.push_back(string());
                    } while (take(','));
                    expect(']');
                }
            } else if (member == "keys") {
                once(keyed);
                row.keys = string();
            } else if (member == "paused") {
                once(told_paused);
                row.paused = boolean();
            } else {
                fail("a row has no \"" + member + "\"");
            }
        } while (take(','));
        expect('}');
        if (!named || !stepped || !keyed) fail("a row needs a name, steps and keys");
        return row;
    }

    std::string string() {
        expect('"');
        std::string value;
        for (;;) {
            if (at_ >= text_.size()) fail("a string without its end");
            const char c = text_[at_++];
            if (c == '"') return value;
            if (static_cast<unsigned char>(c) < 0x20) fail("a control character in a string");
            if (c != '\\') {
                value += c;
                continue;
            }
            if (at_ >= text_.size()) fail("a string without its end");
            switch (const char escaped = text_[at_++]) {
                case '"': case '\\': case '/': value += escaped; break;
                case 'b': value += '\b'; break;
                case 'f': value += '\f'; break;
                case 'n': value += '\n'; break;
                case 'r': value += '\r'; break;
                case 't': value += '\t'; break;
                case 'u': value += code_point(); break;
                default: fail("an unknown escape in a string");
            }
        }
    }

    // \uXXXX as UTF-8; the table's text is plain ASCII, so a surrogate
    // pair is refused rather than joined.
    std::string code_point() {
        if (at_ + 4 > text_.size()) fail("a short \\u escape");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            if (!std::isxdigit(static_cast<unsigned char>(c))) fail("a \\u escape that is not hexadecimal");
            value = value * 16 + unsigned(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
        }
        if (value >= 0xD800 && value < 0xE000) fail("a surrogate in a \\u escape");
        std::string utf8;
        if (value < 0x80) {
            utf8 += char(value);
        } else if (value < 0x800) {
            utf8 += char(0xC0 | value >> 6);
            utf8 += char(0x80 | (value & 0x3F));
        } else {
            utf8 += char(0xE0 | value >> 12);
            utf8 += char(0x80 | (value >> 6 & 0x3F));
            utf8 += char(0x80 | (value & 0x3F));
        }
        return utf8;
    }

    bool boolean() {
        space();
        for (const std::string_view word : {std::string_view("true"), std::string_view("false")}) {
            if (text_.substr(at_, word.size()) == word) {
                at_ += word.size();
                return word == "true";
            }
        }
        fail("\"paused\" is true or false");
    }

    void space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
            ++at_;
        }
    }
    bool take(char c) {
        space();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!take(c)) fail(std::string("'") + c + "' expected");
    }
    [[noreturn]] void fail(const std::string& what) const {
        std::size_t line = 1;
        for (std::size_t i = 0; i < at_ && i < text_.size(); ++i) line += text_[i] == '\n';
        throw std::runtime_error("the scenario table, line " + std::to_string(line) + ": " + what);
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

inline std::vector<InteractiveScenario> read_scenario_table(std::string_view text) {
    return ScenarioTableReader(text).rows();
}

// One step as the window's test takes it.
struct ScenarioStep {
    enum class Kind { key, tap, bar, idle, animating };
    Kind kind = Kind::idle;
    std::string keysym;  // key: the key as xdotool names it ("ctrl+p", "Prior")
    int x_px = 0;        // tap: a pixel of the 640 x 480 screen
    int y_px = 0;
    BarButton button = BarButton::up;  // bar
    friend bool operator==(const ScenarioStep&, const ScenarioStep&) = default;
};

// The X name of a key as the table writes it: the keys without a character
// by their short names, a letter or digit as itself.
inline std::optional<std::string> x_key_name(std::string_view name) {
    struct Named {
        std::string_view table;
        std::string_view x;
    };
    static constexpr Named named[] = {
        {"esc", "Escape"}, {"enter", "Return"}, {"space", "space"}, {"minus", "minus"},  {"tab", "Tab"},
        {"backspace", "BackSpace"}, {"pause", "Pause"}, {"pgup", "Prior"}, {"pgdn", "Next"}, {"home", "Home"},
        {"end", "End"}, {"up", "Up"}, {"down", "Down"}, {"left", "Left"}, {"right", "Right"},
    };
    for (const Named& n : named) {
        if (n.table == name) return std::string(n.x);
    }
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        const std::string digits(name.substr(1));
        if (digits.find_first_not_of("0123456789") == std::string::npos && digits[0] != '0' && std::stoi(digits) <= 12) {
            return "F" + digits;
        }
    }
    if (name.size() == 1 && (std::islower(static_cast<unsigned char>(name[0])) || std::isdigit(static_cast<unsigned char>(name[0])))) {
        return std::string(name);
    }
    return std::nullopt;
}

// Throws std::invalid_argument for a step the table's format has no form for.
inline ScenarioStep scenario_step(std::string_view text) {
    const auto refuse = [&]() -> ScenarioStep {
        throw std::invalid_argument("no such step: \"" + std::string(text) + "\"");
    };
    ScenarioStep step;
    if (text == "idle") return step;
    if (text == "animating") {
        step.kind = ScenarioStep::Kind::animating;
        return step;
    }
    if (text.starts_with("bar ")) {
        const std::string_view id = text.substr(4);
        for (int b = int(BarButton::up); b <= int(BarButton::forward); ++b) {
            if (bar_id(BarButton(b)) == id) {
                step.kind = ScenarioStep::Kind::bar;
                step.button = BarButton(b);
                return step;
            }
        }
        return refuse();
    }
    if (text.starts_with("tap ")) {
        const std::string_view place = text.substr(4);
        const std::size_t gap = place.find(' ');
        const auto number = [&](std::string_view digits, int limit) {
            if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
                refuse();
            }
            const int value = std::stoi(std::string(digits));
            if (value >= limit) refuse();
            return value;
        };
        if (gap == std::string_view::npos) return refuse();
        step.kind = ScenarioStep::Kind::tap;
        step.x_px = number(place.substr(0, gap), 640);
        step.y_px = number(place.substr(gap + 1), 480);
        return step;
    }
    // A key after any of its modifiers, each once: "ctrl+p", "shift+esc".
    std::string keysym;
    std::string_view rest = text;
    for (std::size_t plus; (plus = rest.find('+')) != std::string_view::npos; rest.remove_prefix(plus + 1)) {
        const std::string_view modifier = rest.substr(0, plus);
        if ((modifier != "ctrl" && modifier != "shift" && modifier != "alt") ||
            keysym.find(std::string(modifier) + "+") != std::string::npos) {
            return refuse();
        }
        keysym += std::string(modifier) + "+";
    }
    const std::optional<std::string> key = x_key_name(rest);
    if (!key) return refuse();
    step.kind = ScenarioStep::Kind::key;
    step.keysym = keysym + *key;
    return step;
}

}  // namespace veludra::testing
