// What the page's script (site/page.js) and the program say to each other,
// declared once: the script's copy of it is made from this header at build
// time (page_protocol_main.cpp writes page_protocol.js, which the site puts
// in front of page.js), so the two never drift.
//
// The script's event handlers only queue what happened, as PageEvent
// records; the program takes them one at a time at its own waits
// (web_host.cpp), never from inside a handler. Whether the browser's own
// handling of a key is prevented has to be known in the handler itself, so
// the script has the answer as a table: for every key the page names, the
// sets of modifiers with which the program takes it (taken_key_table).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veludra {

// The flags of a key event, as the script sends them.
namespace key_flags {
inline constexpr int shift = 1;
inline constexpr int ctrl = 2;
inline constexpr int alt = 4;
inline constexpr int meta = 8;
inline constexpr int alt_graph = 16;  // AltGr, which browsers also report as Ctrl+Alt
inline constexpr int repeat = 32;
}  // namespace key_flags

// What the script queues: the kind, two numbers and a text.
enum class PageEvent {
    none = 0,
    key = 1,      // a keydown: first its flags, text its KeyboardEvent.key
    tap = 2,      // a tap, click or pen on the canvas: first and second a pixel of the screen
    bar = 3,      // a press of a bar's button: text its name (bar_id)
    restart = 4,  // the "start again" button
    layout = 5,   // the stage is first x second device pixels now
    link = 6,     // the link button: the address of this moment
    language = 7, // another language chosen: text its code; the page opens this moment in it
};

// The state line beside the canvas.
enum class PageState { running = 0, paused = 1, ended = 2 };

// The longest text of an event, in bytes (a key's name, a button's).
inline constexpr int page_event_text_bytes = 64;

// The bar as the program hands it over: one line a button, its fields
// separated by tabs (name, label, accessible name, state); the words of the
// bar's own toggle and of the hint to turn a phone come as lines of these
// names.
inline constexpr std::string_view bar_line_hide = "-hide";
inline constexpr std::string_view bar_line_show = "-show";
inline constexpr std::string_view bar_line_turn = "-turn";
inline constexpr std::string_view bar_state_off = "off";

// page_protocol.js: the constants above, the screen's size, and the table of
// the keys taken, as one frozen JavaScript object, veludraProtocol.
std::string page_protocol_script();

// Bit m set: the program takes this one character typed with the modifiers
// m (key_flags::shift | ctrl | alt); the script's characterDefault is the
// mask of any character it does not list.
int character_taken_mask(std::string_view character);

}  // namespace veludra
