// What the page decides, free of any browser type so that it is tested like
// the rest: which program keys (or host actions) a KeyboardEvent gives, the
// pace asked for in the address, and the words handed to a screen reader.
// web_host.cpp feeds these from the browser.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "session/key_list.h"
#include "session/keyboard.h"
#include "session/room_palette.h"
#include "screen/host.h"
#include "screen/translation.h"

namespace veludra {

// A keydown as the page sees it: KeyboardEvent.key and its modifier flags.
struct KeyEvent {
    std::string_view key;  // "ArrowUp", "Enter", "a", "è", " ", "Shift"...
    Modifiers modifiers;
    bool meta = false;
    bool alt_graph = false;  // AltGr, which browsers also report as Ctrl+Alt
};

struct KeyOutcome {
    HostAction action = HostAction::none;
    std::vector<std::string> keys;  // key strings for the program's queue
    // Whether the browser's own handling is to be prevented: the program or
    // the host takes the key. Keys the page does not use (Ctrl+R, Alt+Left,
    // Ctrl+Tab, Meta with anything) stay the browser's.
    bool taken = false;
};

// KeyboardEvent.key of a key that types no character, also the old names
// ("Up", "Esc", "Del") some browsers still give; nullopt for the rest.
std::optional<NamedKey> named_key_of_dom(std::string_view dom_key);
// Every KeyboardEvent.key that named_key_of_dom knows.
std::vector<std::string_view> dom_key_names();

KeyOutcome translate_key(const KeyEvent& event);

// The keys that the page's address names ("?keys=down+enter+x"): the value
// of keys decoded as a form's ('+' a blank, %XX a byte), read as the tokens
// of --keys. A token that names no key gives no keys and a one-line message
// for the page instead, so that the page opens at the menu.
struct QueryKeys {
    KeyList keys;
    std::string problem;  // empty when every token is a key; in `language`
};
QueryKeys keys_from_query(std::string_view query, Language language = Language::it);

// The value of keys that names these keys again (the tokens of a key file,
// separated by blanks; the page encodes it into its address).
std::string keys_for_link(const KeyList& keys);

// The query of the address that opens the page at this moment, as a form
// encodes it ("keys=down+enter+x&lang=de&palette=projector&speed=2"): the
// keys (keys_for_link) where there are any, the language, and the palette
// and the pace where they are not the standard ones, so that the link opens
// exactly there.
std::string moment_query(const KeyList& keys, Language language, RoomPalette palette,
                         double speed);

// The pace from the page's query string ("?speed=8"): 0.25 to 8 times real
// time; 1 when it is missing or not a number in that range.
double speed_from_query(std::string_view query);

// The colours from the query string ("?palette=projector"): standard when
// missing or not one of the names.
RoomPalette palette_from_query(std::string_view query);

// A lesson of the menu as the page tells where the pupil is: its caption
// (Host::set_caption) and how many keys it reads before it is seen to its
// end (lesson_keys_to_end in the menu).
struct LessonOfMenu {
    std::string_view caption;
    int keys_to_end = 1;
};

// Where the program stands, for the page's script and its embedder: the
// menu (lesson -1) or the lesson of that number in menu order, and whether
// it is moving on by itself or waits for a key.
struct PagePlace {
    int lesson = -1;
    bool animating = false;
    friend bool operator==(const PagePlace&, const PagePlace&) = default;
};

// Follows the title and the lessons' key polls: says where the program has
// come when that changed, and when a lesson comes to its end: once as it
// gets there, and again only after a step back before it (a visit, which
// ends at the menu, starts before the end).
class PageWhereabouts {
public:
    explicit PageWhereabouts(std::vector<LessonOfMenu> lessons) : lessons_(std::move(lessons)) {}

    // The title changed: the new place, or nullopt when it is the same.
    std::optional<PagePlace> titled(std::string_view caption, bool animating);
    // The lesson of the caption asks for a key after keys_read: its number
    // when it has just come to its end.
    std::optional<int> lesson_waits(std::string_view caption, int keys_read);

private:
    int lesson_of(std::string_view caption) const;

    std::vector<LessonOfMenu> lessons_;
    std::optional<PagePlace> told_;
    int visiting_ = -1;
    bool at_end_ = false;
};

// The words on the screen for a screen reader: what a sighted pupil can read
// there. The texts on the screen are kept by the cells they cover: a text
// takes its cells from whatever was written there before (a readout updated at
// every step, a menu item redrawn, a blank over a caption), and a clear of the
// screen leaves none. Texts that cannot be seen (letters in colour 0, the
// black the cells are drawn on) leave their cells blank, and texts without a
// letter or a digit (markers, blanks) are not words.
//
// Texts starting at the same column on three or more rows are a list, as the
// menu is; when all of them but one share a colour, that one stands out (the
// menu's highlighted item) and is the chosen one: "voce scelta: ...".
//
// take() gives the texts shown now that were not said as they stand (new or
// changed words, or a text that has just become the chosen one), in reading
// order: rows top to bottom, each on a line of its own, texts of one row left
// to right. A text that only lost its highlight is no news.
class SpokenText {
public:
    // In Italian; said in the page's language.
    static constexpr std::string_view chosen_prefix = "voce scelta: ";

    explicit SpokenText(Language language = Language::it) : language_(language) {}

    void printed(const PrintedText& text);
    std::optional<std::string> take();

private:
    static constexpr int rows = 30;
    static constexpr int columns = 80;

    Language language_;

    struct Piece {
        int id;
        int row;
        int column;
        int colour;
        std::vector<std::string> characters;  // one per cell, from column on
        std::string said;                     // the words as last said, "" if never
        bool said_chosen = false;
    };
    std::string words_of(const Piece& piece) const;
    std::vector<bool> chosen_pieces(const std::vector<Piece*>& shown) const;

    std::int64_t clears_ = 0;
    int next_id_ = 1;
    std::vector<Piece> pieces_;
    // The piece whose character each cell shows, 0 for none.
    std::array<std::array<int, columns>, rows> owner_{};
};

}  // namespace veludra
