/*
 * Builds the window title, where the first case that applies wins: a pause under a caption, then
 * the note, then a running animation under a caption, and otherwise the key hints.
 */
#include "hosts/common/window_title.h"

#include "hosts/common/host_words.h"

namespace veludra {

std::string window_title(std::string_view caption, const TitleState& state) {
    std::string title = "Veludra: ";
    if (!caption.empty()) {
        title += caption;
        if (state.paused) return title + " in pausa, Pause riprende";
        title += ", ";
    }
    if (!state.note.empty()) return title.append(state.note);
    if (!caption.empty() && state.animating) return title.append(host_word(HostWord::title_animating));
    return title + (caption.empty() ? "Esc fine, F11 schermo intero" : "Esc menu, Pause pausa, F11 schermo intero");
}

}  // namespace veludra
