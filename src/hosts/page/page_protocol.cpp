/*
 * Asks translate_key about keys under eight modifier combinations and writes the answers, with the
 * protocol's constants, as JavaScript source. taken_mask packs the eight answers for one key into
 * an integer, and page_protocol_script runs it over the named keys and printable ASCII. The masks
 * come from the same function that translates a key press, so a change to those rules reaches the
 * table when the script is generated again.
 */
#include "hosts/page/page_protocol.h"

#include <string>
#include <string_view>

#include "hosts/page/page_rules.h"
#include "screen/surface.h"

namespace veludra {
namespace {

// The modifiers the table runs through, as the low three flags.
constexpr int modifier_sets = 8;

// Bit m set: the program takes the key pressed with the modifiers m
// (key_flags::shift | ctrl | alt).
int taken_mask(std::string_view key) {
    int mask = 0;
    for (int m = 0; m < modifier_sets; ++m) {
        // The bits of m are the flag values themselves (1, 2, 4), so m = 5 means Shift with Alt.
        // Plain and shifted "a" are both taken and set bits 0 and 1, which alone make 3.
        const KeyEvent event{key, {(m & key_flags::shift) != 0, (m & key_flags::ctrl) != 0, (m & key_flags::alt) != 0}};
        if (translate_key(event).taken) mask |= 1 << m;
    }
    return mask;
}

// A JavaScript string literal of printable ASCII.
std::string quoted(std::string_view text) {
    std::string literal = "\"";
    for (const char c : text) {
        // Only the quote and the backslash are escaped. A line break in the text would end the
        // JavaScript literal early, hence the limit to printable text.
        if (c == '"' || c == '\\') literal += '\\';
        literal += c;
    }
    return literal + '"';
}

}  // namespace

int character_taken_mask(std::string_view character) { return taken_mask(character); }

std::string page_protocol_script() {
    // A character not in the table, any one code point, is taken as "a"
    // is: without Ctrl or Alt. Only the ASCII ones that differ are listed.
    const int character_default = taken_mask("a");
    std::string named;
    for (const std::string_view name : dom_key_names()) {
        // Names are listed even when their mask is 0, because the default written below covers
        // characters only.
        named += "    " + quoted(name) + ": " + std::to_string(taken_mask(name)) + ",\n";
    }
    std::string characters;
    // The last value, '~', is 126, so the final increment still fits a signed char.
    for (char c = ' '; c <= '~'; ++c) {
        // The view points at the loop variable and is good only within this pass; quoted copies
        // the character into the script.
        const std::string_view character(&c, 1);
        const int mask = taken_mask(character);
        if (mask != character_default) characters += "    " + quoted(character) + ": " + std::to_string(mask) + ",\n";
    }
    using namespace key_flags;
    // PageEvent::none is not written out. The int casts are needed because a scoped enum does not
    // convert to a number by itself.
    return "// Made at build time from src/hosts/page/page_protocol.h: what the page and the\n"
           "// program say to each other.\n"
           "const veludraProtocol = Object.freeze({\n"
           "  screen: { width: " + std::to_string(Surface::width) + ", height: " + std::to_string(Surface::height) +
           " },\n"
           "  flags: { shift: " + std::to_string(shift) + ", ctrl: " + std::to_string(ctrl) +
           ", alt: " + std::to_string(alt) + ", meta: " + std::to_string(meta) +
           ", altGraph: " + std::to_string(alt_graph) + ", repeat: " + std::to_string(repeat) + " },\n"
           "  events: { key: " + std::to_string(int(PageEvent::key)) + ", tap: " + std::to_string(int(PageEvent::tap)) +
           ", bar: " + std::to_string(int(PageEvent::bar)) + ", restart: " + std::to_string(int(PageEvent::restart)) +
           ", layout: " + std::to_string(int(PageEvent::layout)) + ", link: " + std::to_string(int(PageEvent::link)) +
           ", language: " + std::to_string(int(PageEvent::language)) + " },\n"
           "  eventTextBytes: " + std::to_string(page_event_text_bytes) + ",\n"
           "  states: { running: " + std::to_string(int(PageState::running)) +
           ", paused: " + std::to_string(int(PageState::paused)) + ", ended: " + std::to_string(int(PageState::ended)) +
           " },\n"
           "  bar: { hide: " + quoted(bar_line_hide) + ", show: " + quoted(bar_line_show) + ", turn: " +
           quoted(bar_line_turn) + ", off: " + quoted(bar_state_off) + " },\n"
           "  // Bit m of a mask: the key is the program's with the modifiers m\n"
           "  // (the flags shift, ctrl and alt, AltGr's Ctrl and Alt left out).\n"
           "  namedKeys: Object.freeze({\n" + named + "  }),\n"
           "  characters: Object.freeze({\n" + characters + "  }),\n"
           "  characterDefault: " + std::to_string(character_default) + ",\n"
           "});\n";
}

}  // namespace veludra
