/*
 * Turns browser input into program keys, settings and announcements, and turns the current keys
 * and settings back into a query. The free functions keep no state: translate_key decides a single
 * key press, and query_value finds the raw text for the readers of keys, speed and palette.
 * SpokenText and PageWhereabouts do remember: printed records which text owns each screen cell,
 * and take reads that record and marks what it has reported, while titled and lesson_waits share
 * the current lesson and whether its end was told.
 */
#include "hosts/page/page_rules.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "session/key_script.h"
#include "session/visible_text.h"

namespace veludra {

namespace {

struct DomName {
    std::string_view name;
    NamedKey key;
};

// Several spellings may share one key. The size must match the entries: a larger one would leave
// entries with an empty name, which an empty key would then match.
constexpr std::array<DomName, 34> dom_names{{
    {"ArrowUp", NamedKey::up},        {"ArrowDown", NamedKey::down},
    {"ArrowLeft", NamedKey::left},    {"ArrowRight", NamedKey::right},
    {"Up", NamedKey::up},             {"Down", NamedKey::down},
    {"Left", NamedKey::left},         {"Right", NamedKey::right},
    {"Home", NamedKey::home},         {"End", NamedKey::end},
    {"PageUp", NamedKey::page_up},    {"PageDown", NamedKey::page_down},
    {"Insert", NamedKey::insert},     {"Delete", NamedKey::del},
    {"Del", NamedKey::del},           {"Enter", NamedKey::enter},
    {"Escape", NamedKey::esc},        {"Esc", NamedKey::esc},
    {"Backspace", NamedKey::backspace}, {"Tab", NamedKey::tab},
    {"Pause", NamedKey::pause},       {"F1", NamedKey::f1},
    {"F2", NamedKey::f2},             {"F3", NamedKey::f3},
    {"F4", NamedKey::f4},             {"F5", NamedKey::f5},
    {"F6", NamedKey::f6},             {"F7", NamedKey::f7},
    {"F8", NamedKey::f8},             {"F9", NamedKey::f9},
    {"F10", NamedKey::f10},           {"F11", NamedKey::f11},
    {"F12", NamedKey::f12},           {"Return", NamedKey::enter},
}};

// Whether the UTF-8 text is exactly one code point.
bool one_character(std::string_view utf8) {
    if (utf8.empty()) return false;
    const auto lead = static_cast<unsigned char>(utf8[0]);
    // The first byte alone gives the length; the bytes after it are not checked. "è" starts with
    // C3, so 2 bytes are expected and it passes; "Shift" starts with an ASCII byte, so 1 is
    // expected against 5 and it fails.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return utf8.size() == length;
}

// A letter or digit in ASCII, or a Latin letter with an accent (U+00C0 to
// U+024F, whose UTF-8 lead bytes are C3 to C9).
bool has_word_character(std::string_view utf8) {
    for (const char c : utf8) {
        // Testing single bytes works because UTF-8 continuation bytes lie in 80 to BF, outside all
        // these ranges.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
            (byte >= 'A' && byte <= 'Z') || (byte >= 0xC3 && byte <= 0xC9)) {
            return true;
        }
    }
    return false;
}

// Blanks at either end dropped, runs of blanks inside made one.
std::string squeezed(std::string_view text) {
    std::string result;
    for (const char c : text) {
        if (c == ' ') {
            // A blank is added only after a non-blank, so at most one can be left at the end for
            // the last step to drop: "  a   b " gives "a b".
            if (!result.empty() && result.back() != ' ') result += ' ';
        } else {
            result += c;
        }
    }
    if (!result.empty() && result.back() == ' ') result.pop_back();
    return result;
}

// The text's characters, one per text cell: its UTF-8 code points.
std::vector<std::string> code_points(std::string_view utf8) {
    std::vector<std::string> characters;
    for (const char c : utf8) {
        // A continuation byte joins the character before it. One at the very start has nothing to
        // join and becomes an entry of its own, which keeps back() off an empty vector.
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80 && !characters.empty()) {
            characters.back() += c;
        } else {
            characters.emplace_back(1, c);
        }
    }
    return characters;
}

}  // namespace

std::vector<std::string_view> dom_key_names() {
    std::vector<std::string_view> names;
    for (const DomName& entry : dom_names) names.push_back(entry.name);
    return names;
}

std::optional<NamedKey> named_key_of_dom(std::string_view dom_key) {
    for (const DomName& entry : dom_names) {
        if (entry.name == dom_key) return entry.key;
    }
    return std::nullopt;
}

KeyOutcome translate_key(const KeyEvent& event) {
    // AltGr types characters (@, #, [ on Italian keyboards); it is neither
    // Ctrl nor Alt for what follows.
    Modifiers modifiers = event.modifiers;
    // This has to come before any use of the modifiers: AltGr reported as Ctrl+Alt would otherwise
    // make "@" look like a browser shortcut and it would never reach the program.
    if (event.alt_graph) modifiers.ctrl = modifiers.alt = false;
    if (event.meta) return {};

    if (const std::optional<NamedKey> named = named_key_of_dom(event.key)) {
        // The host is asked before Ctrl and Alt are turned away, so that it can claim combinations
        // with them. Shift matters only here, since key_string is given no modifiers.
        const HostAction action = host_action(*named, modifiers);
        if (action != HostAction::none) return {action, {}, true};
        // Ctrl and Alt with these keys are the browser's: tabs, history,
        // closing the window.
        if (modifiers.ctrl || modifiers.alt) return {};
        const std::optional<std::string> key = key_string(*named);
        if (!key) return {};
        return {HostAction::none, {*key}, true};
    }

    if (!one_character(event.key)) return {};  // Shift, Dead, CapsLock...
    // A character of several bytes is passed as NUL, because host_action takes a single char here.
    const char ascii = event.key.size() == 1 ? event.key[0] : '\0';
    const HostAction action = host_action(ascii, modifiers);
    if (action != HostAction::none) return {action, {}, true};
    if (modifiers.ctrl || modifiers.alt) return {};
    // Shift needs no handling, since the browser's key text already carries its effect ("A", not
    // "a").
    return {HostAction::none, keys_from_text(event.key), true};
}

namespace {

// The raw value of the first name=value pair of that name, or nullopt.
std::optional<std::string_view> query_value(std::string_view query, std::string_view name) {
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    while (!query.empty()) {
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        // The separator goes with the pair; the cap covers the last pair, which has none. Each
        // pass therefore shortens the query and the loop ends.
        query.remove_prefix(std::min(end + 1, query.size()));
        // The '=' must follow the name directly, so "keysx=1" does not match "keys". "keys=" does
        // match and gives an empty value, which differs from nullopt.
        if (pair.size() > name.size() && pair.substr(0, name.size()) == name && pair[name.size()] == '=') {
            return pair.substr(name.size() + 1);
        }
    }
    return std::nullopt;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// As a form's value is decoded: '+' is a blank, %XX the byte XX; a '%'
// without two hex digits stands for itself.
std::string form_decoded(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '+') {
            // Both digits must lie inside the text, so "%4" at the end is kept as it is. "%41"
            // gives 4 * 16 + 1 = 65, the letter A. Output is not scanned again, so "%2B" yields a
            // plus sign and not a blank.
            text += ' ';
        } else if (value[i] == '%' && i + 2 < value.size() && hex_digit(value[i + 1]) >= 0 &&
                   hex_digit(value[i + 2]) >= 0) {
            text += static_cast<char>(hex_digit(value[i + 1]) * 16 + hex_digit(value[i + 2]));
            i += 2;
        } else {
            text += value[i];
        }
    }
    return text;
}

}  // namespace

QueryKeys keys_from_query(std::string_view query, Language language) {
    const std::optional<std::string_view> value = query_value(query, "keys");
    if (!value) return {};
    try {
        // Decoding comes after the pair has been cut out, so an encoded '&' inside the value
        // cannot split it. Only UnknownKeyToken is caught; other exceptions pass to the caller.
        return {parse_key_script(form_decoded(*value)), {}};
    } catch (const UnknownKeyToken& unknown) {
        // {key} stands for the token, wherever a language puts it.
        std::string note(translated(language, "Il collegamento nomina un tasto sconosciuto, \"{key}\": si parte dal menu.",
                                    text_place::page));
        const std::size_t at = note.find("{key}");
        // Shown as a message on the command line shows it: a NUL or an
        // escape the link carries spelt out, a long token cut.
        if (at != std::string::npos) note.replace(at, 5, token_shown(unknown.token));
        return {{}, note};
    }
}

std::string keys_for_link(const KeyList& keys) {
    std::string text;
    for (const std::string& key : keys) {
        if (!text.empty()) text += ' ';
        text += key_file_token(key);
    }
    return text;
}

namespace {

// As URLSearchParams writes a value: ASCII letters, digits and *-._ stay,
// a blank is '+', every other byte %XX.
std::string form_encoded(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // The unsigned byte keeps both table indexes within 0 to 15; a negative char would index
        // outside hex. A literal '+' becomes %2B, so form_decoded does not read it as a blank.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            c == '*' || c == '-' || c == '.' || c == '_') {
            encoded += c;
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 15];
        }
    }
    return encoded;
}

// The fewest digits that read back as the same pace (2, 0.25, 1.3333333333333333).
std::string number_in_query(double number) {
    char digits[32];
    for (int precision = 1;; ++precision) {
        std::snprintf(digits, sizeof digits, "%.*g", precision, number);
        // Seventeen significant digits identify any double, so the loop can stop there, also for a
        // NaN, which never equals itself. For 0.25, one digit gives 0.2, which reads back
        // differently, and two give 0.25.
        if (precision == 17 || std::strtod(digits, nullptr) == number) return digits;
    }
}

}  // namespace

std::string moment_query(const KeyList& keys, Language language, RoomPalette palette,
                         double speed) {
    // The menu's address names no keys: the page paints its first screen
    // for an address with the language alone (index.html).
    std::string query = keys.empty() ? "" : "keys=" + form_encoded(keys_for_link(keys)) + "&";
    // The language is written in every case, so the '&' after the keys always has a pair to follow
    // it.
    query += "lang=" + std::string(language_code(language));
    // The enum's value is the index, so room_palette_names must keep the order of RoomPalette.
    if (palette != RoomPalette::standard) query += "&palette=" + std::string(room_palette_names[int(palette)]);
    if (speed != 1) query += "&speed=" + number_in_query(speed);
    return query;
}

double speed_from_query(std::string_view query) {
    constexpr double normal = 1;
    const std::optional<std::string_view> text = query_value(query, "speed");
    if (!text) return normal;
    // strtod needs a terminating NUL, which a view into the query does not have.
    const std::string value(*text);
    char* parsed_end = nullptr;
    const double speed = std::strtod(value.c_str(), &parsed_end);
    // Text left over, as in "2x", refuses the whole value. An empty value passes this test with
    // speed 0 and is refused by the range below.
    if (parsed_end != value.c_str() + value.size()) return normal;
    // Written as a negation so that a NaN, which strtod can read from "nan", is refused too.
    if (!(speed >= 0.25 && speed <= 8)) return normal;
    return speed;
}

RoomPalette palette_from_query(std::string_view query) {
    const std::optional<std::string_view> name = query_value(query, "palette");
    if (!name) return RoomPalette::standard;
    return room_palette_named(*name).value_or(RoomPalette::standard);
}

// Gives the cells of a new text to it and drops the older pieces left with none. What was said of
// a text at the same start has to be looked up before that, because the old piece often disappears
// here.
void SpokenText::printed(const PrintedText& text) {
    // A changed count means the screen was cleared since the last text. What was said goes too, so
    // the same words printed afterwards are news. This runs before the position check, so a text
    // outside the screen still brings the clear.
    if (text.clears != clears_) {
        clears_ = text.clears;
        pieces_.clear();
        owner_ = {};
    }
    if (text.row < 1 || text.row > rows || text.column < 1 || text.column > columns) return;
    const int row = text.row - 1;
    const int first = text.column - 1;

    // A text written again where another started inherits what was said of
    // it, so that the same words redrawn are no news.
    std::string said;
    bool said_chosen = false;
    // The search runs to the end, so of several pieces with the same start the latest printed
    // wins.
    for (const Piece& piece : pieces_) {
        if (piece.row == row && piece.column == first) {
            said = piece.said;
            said_chosen = piece.said_chosen;
        }
    }

    const bool seen = text.colour != 0 && has_word_character(text.utf8);
    // An id of 0 still takes the cells from earlier texts, which is how a blank erases a caption
    // without becoming a piece.
    const int id = seen ? next_id_++ : 0;
    std::vector<std::string> characters = code_points(text.utf8);
    // Characters past column 80 are dropped, not wrapped to the next row.
    for (std::size_t i = 0; i < characters.size() && first + int(i) < columns; ++i) {
        owner_[row][first + i] = id;
    }
    std::erase_if(pieces_, [&](const Piece& piece) {
        for (std::size_t i = 0; i < piece.characters.size() && piece.column + int(i) < columns; ++i) {
            if (owner_[piece.row][piece.column + i] == piece.id) return false;
        }
        return true;
    });
    if (seen) {
        pieces_.push_back({id, row, first, text.colour, std::move(characters), std::move(said),
                           said_chosen});
    }
}

std::string SpokenText::words_of(const Piece& piece) const {
    std::string shown;
    for (std::size_t i = 0; i < piece.characters.size() && piece.column + int(i) < columns; ++i) {
        // A cell taken by another text reads as a blank: "abcdef" with its third cell overwritten
        // gives "ab def".
        shown += owner_[piece.row][piece.column + i] == piece.id ? piece.characters[i] : " ";
    }
    return squeezed(shown);
}

std::vector<bool> SpokenText::chosen_pieces(const std::vector<Piece*>& shown) const {
    std::vector<bool> chosen(shown.size(), false);
    // Each piece is compared with the others in its column. With colours 7, 7 and 14, the third
    // sees 7 and 7 and is chosen; the first sees 7 and 14, which differ, and is not. Two pieces
    // alone choose neither.
    for (std::size_t candidate = 0; candidate < shown.size(); ++candidate) {
        int others = 0;
        bool others_alike = true;
        int others_colour = -1;
        for (std::size_t other = 0; other < shown.size(); ++other) {
            if (other == candidate || shown[other]->column != shown[candidate]->column) continue;
            ++others;
            if (others_colour == -1) others_colour = shown[other]->colour;
            if (shown[other]->colour != others_colour) others_alike = false;
        }
        chosen[candidate] = others >= 2 && others_alike && others_colour != shown[candidate]->colour;
    }
    return chosen;
}

std::optional<std::string> SpokenText::take() {
    std::vector<Piece*> shown;
    // The pointers stay valid because nothing is added to or removed from pieces_ before take
    // returns.
    for (Piece& piece : pieces_) shown.push_back(&piece);
    // Remnants without words go before chosen_pieces runs, so they do not count as list items.
    std::erase_if(shown, [&](const Piece* piece) { return !has_word_character(words_of(*piece)); });
    std::sort(shown.begin(), shown.end(), [](const Piece* a, const Piece* b) {
        return a->row != b->row ? a->row < b->row : a->column < b->column;
    });
    const std::vector<bool> chosen = chosen_pieces(shown);

    std::string said;
    int last_row = -1;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        Piece& piece = *shown[i];
        const std::string now = words_of(piece);
        const bool news = now != piece.said || (chosen[i] && !piece.said_chosen);
        // Recorded even when nothing is said, so that an item which lost its highlight is news
        // when it gets it back.
        piece.said = now;
        piece.said_chosen = chosen[i];
        if (!news) continue;
        // last_row is the row of the last text said, not of the last one looked at, so skipped
        // texts add no separators.
        if (!said.empty()) said += piece.row == last_row ? " " : "\n";
        if (chosen[i]) said += translated(language_, chosen_prefix, text_place::page);
        said += now;
        last_row = piece.row;
    }
    if (said.empty()) return std::nullopt;
    return said;
}

// A caption that matches no lesson gives -1, the menu's number; with equal captions the first
// lesson wins.
int PageWhereabouts::lesson_of(std::string_view caption) const {
    for (std::size_t i = 0; i < lessons_.size(); ++i) {
        if (lessons_[i].caption == caption) return int(i);
    }
    return -1;
}

std::optional<PagePlace> PageWhereabouts::titled(std::string_view caption, bool animating) {
    const int lesson = lesson_of(caption);
    if (lesson != visiting_) {
        visiting_ = lesson;
        at_end_ = false;
    }
    const PagePlace place{lesson, lesson >= 0 && animating};
    // told_ is empty at first and so equals no place: the first call always reports, even for the
    // menu.
    if (told_ == place) return std::nullopt;
    told_ = place;
    return place;
}

std::optional<int> PageWhereabouts::lesson_waits(std::string_view caption, int keys_read) {
    const int lesson = lesson_of(caption);
    if (lesson < 0) return std::nullopt;
    // The same reset as in titled, so that a new visit is noticed whichever of the two is called
    // first.
    if (lesson != visiting_) {
        visiting_ = lesson;
        at_end_ = false;
    }
    // With keys_to_end 3, a poll after 2 keys gives nothing, after 3 the lesson's number, and
    // after 4 nothing again; going back to 2 arms it anew.
    if (keys_read < lessons_[std::size_t(lesson)].keys_to_end) {
        at_end_ = false;  // stepped back before the end: coming to it again is told again
        return std::nullopt;
    }
    if (at_end_) return std::nullopt;
    at_end_ = true;
    return lesson;
}

}  // namespace veludra
