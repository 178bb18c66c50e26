/*
 * Appends to one string from left to right and returns at the first state that applies: a pause
 * hides a note, and a note hides the key hints.
 */
#include "hosts/window/window_title.h"

#include "hosts/interactive/host_words.h"

namespace veludra {

std::string window_title(std::string_view caption, const TitleState& state) {
    const auto words = [&state](std::string_view italian) {
        return translated(state.language, italian, text_place::title);
    };
    std::string title = "Veludra: ";
    if (!caption.empty()) {
        title += caption;
        // Leaves before the comma, since these words continue the caption; without a caption, a
        // pause changes nothing.
        if (state.paused) return title.append(" ").append(words("in pausa, Pause riprende"));
        title += ", ";
    }
    if (!state.note.empty()) return title.append(state.note);
    // An empty caption keeps its own hints even while animating.
    if (!caption.empty() && state.animating) return title.append(host_word(HostWord::title_animating, state.language));
    return title.append(caption.empty() ? words("Esc fine, F11 schermo intero")
                                        : words("Esc menu, Pause pausa, F11 schermo intero"));
}

}  // namespace veludra
