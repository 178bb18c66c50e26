#include "session/hand_over.h"

namespace veludra {

void HandOver::tell_place(Host& live) {
    if (!place_ || told_live_ == place_) return;
    told_live_ = place_;
    if (place_->lesson) {
        live.set_lesson_keys(*place_->lesson);
    } else {
        live.set_menu(place_->menu_rows, place_->highlighted);
    }
}

void HandOver::hand_over(Host& live, const Surface* shown) {
    live.set_caption(caption_);
    tell_place(live);
    if (shown != nullptr) {
        // Nothing was shown during the replay: the live host gets the whole
        // screen as changed.
        Surface whole = *shown;
        whole.mark_changed({0, 0, Surface::width, Surface::height});
        live.show(whole);
    }
    words_.hand_over(live);
}

}  // namespace veludra
