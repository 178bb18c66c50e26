// What the page decides, free of any browser type so that it is tested like
// the rest: which program keys (or host actions) a KeyboardEvent gives, the
// pace asked for in the address, and the words handed to a screen reader.
// web_host.cpp feeds these from the browser.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/keyboard.h"
#include "hosts/common/room_palette.h"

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

KeyOutcome translate_key(const KeyEvent& event);

// The pace from the page's query string ("?speed=8"): 0.25 to 8 times real
// time; 1 when it is missing or not a number in that range.
double speed_from_query(std::string_view query);

// The colours from the query string ("?palette=projector"): standard when
// missing or not one of the names.
RoomPalette palette_from_query(std::string_view query);

// The words on the screen for a screen reader. Texts are kept by the cell
// they start at: a text written again at the same cell (a readout updated at
// every step, a menu item redrawn, a blank over a caption) replaces the one
// before, and texts without a letter or a digit (markers, blanks) are not
// words. take() gives what was written since the last take(), in the order of
// the latest writes (pieces of one row that follow each other on one line),
// and forgets it.
class SpokenText {
public:
    void printed(int row, int column, std::string_view utf8);
    std::optional<std::string> take();

private:
    struct Piece {
        int row;
        int column;
        std::string text;
    };
    std::vector<Piece> pieces_;
};

}  // namespace veludra
