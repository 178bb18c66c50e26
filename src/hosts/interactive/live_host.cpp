/*
 * Sits between the program and the platform: the program's calls set what the pupil sees, and the
 * pupil's inputs come back as queued keys, loop requests or platform calls. Control runs in a
 * circle: take_key and clock_hundredths enter the loop, which can call back into the private waits
 * here, and during those the platform delivers events to the input methods. Taps and bar presses
 * meet in act_on. The title is derived from several fields, so code that changes one of them calls
 * update_title afterwards.
 */
#include "hosts/interactive/live_host.h"

#include <algorithm>
#include <utility>

#include "session/tick_clock.h"

namespace veludra {

// loop_ receives *this while pointer_, notices_ and palette_ are still unbuilt, as members are
// built in declaration order; calls that may lead back into this object belong in the body.
LiveHost::LiveHost(Platform& platform, const LiveOptions& options)
    : platform_(platform),
      language_(options.language),
      session_(options.session),
      loop_(*this, options.start_of_day_us.value_or(local_microseconds_since_midnight()), options.speed),
      notices_(options.language, options.touch),
      palette_(options.palette) {
    loop_.set_session(session_);
    platform_.set_palette(palette_);
    platform_.state_changed(ProgramState::running);
    // title_ is still empty, so this call reaches the platform even though the caption is "".
    update_title();
}

void LiveHost::show(const Surface& surface) {
    if (!surface.changed().empty()) loop_.drawn();
    platform_.show(surface);
}

std::string LiveHost::take_key() {
    set_animating(false);
    // pointer_ has a place even before the program has named one, and after a restart it still has
    // the old one; place_known_ keeps either from being reported as a lesson.
    if (place_known_ && pointer_.place() != Place::menu) platform_.lesson_waits(caption_, lesson_keys_read_);
    return loop_.take_key();
}

std::int32_t LiveHost::clock_hundredths() {
    // Reading the clock is the sign of an animation, asking for a key the sign that it is over.
    set_animating(true);
    return loop_.clock_hundredths();
}

void LiveHost::set_caption(std::string_view caption) {
    caption_ = caption;
    update_title();
}

void LiveHost::set_menu(std::span<const int> item_rows, int highlighted) {
    // Asked before pointer_.menu overwrites the place: a call that only moves the highlight must
    // not start the hint again.
    const bool entered = !place_known_ || pointer_.place() != Place::menu;
    pointer_.menu(item_rows, highlighted);
    place_known_ = true;
    if (entered) notices_.show_hint(Place::menu, platform_.real_now_us());
}

void LiveHost::set_lesson_keys(LessonKeys keys) {
    pointer_.lesson(keys);
    place_known_ = true;
    notices_.show_hint(pointer_.place(), platform_.real_now_us());
}

void LiveHost::reserved(HostAction action, bool repeat) {
    // A held key repeats: the toggles happen once a press, the steps go on.
    if (repeat && !acts_while_held(action)) return;
    // The pointer rules keep their last place after the program ends, so the place alone would
    // still say lesson.
    const bool in_lesson = !ended_ && pointer_.place() != Place::menu;
    switch (action) {
        case HostAction::none: break;
        case HostAction::fullscreen: platform_.toggle_fullscreen(); break;
        case HostAction::save_screen: save_picture(); break;
        case HostAction::copy_link:
            if (session_ != nullptr) platform_.copy_link(session_->keys());
            break;
        // The menu has nothing to hold and nothing to leave.
        case HostAction::pause:
            if (in_lesson) loop_.set_paused(!loop_.paused());
            break;
        case HostAction::back_to_menu:
            if (in_lesson) loop_.leave_lesson();
            break;
        case HostAction::step_back:
            if (!ended_) loop_.step_back();
            break;
        case HostAction::step_forward:
            if (!ended_) loop_.step_forward();
            break;
    }
}

void LiveHost::typed(std::string key) {
    if (ended_) {
        // Any key the program would have read starts it again.
        restart_ = true;
        return;
    }
    loop_.push_key(std::move(key));
}

void LiveHost::tap(int x_px, int y_px) {
    if (!ended_) act_on(pointer_.tap(x_px, y_px, loop_.keys_waiting()));
}

void LiveHost::press(BarButton button) {
    // The bar is worked out afresh, so a press on an outdated picture is dropped: pause does
    // nothing once the bar offers resume.
    const std::vector<BarEntry> shown = bar();
    const auto entry = std::find_if(shown.begin(), shown.end(), [&](const BarEntry& e) { return e.button == button; });
    if (entry != shown.end() && entry->enabled) act_on(PointerRules::press(button));
}

void LiveHost::restart() {
    if (ended_) restart_ = true;
}

void LiveHost::act_on(const PointerOutcome& outcome) {
    loop_.push_press(outcome.keys);
    reserved(outcome.action);
    if (outcome.extra == HostExtra::next_palette) next_palette();
}

void LiveHost::save_picture() {
    std::string note = platform_.save_picture();
    if (!note.empty()) notices_.show_note(std::move(note), platform_.real_now_us());
    if (session_ != nullptr) session_->mark();
    update_title();
}

void LiveHost::next_palette() {
    palette_ = next_room_palette(palette_);
    platform_.set_palette(palette_);
}

std::vector<BarEntry> LiveHost::bar() const {
    std::vector<BarEntry> entries;
    if (ended_) return entries;
    for (const BarButton button : pointer_.bar(loop_.paused(), session_ != nullptr)) {
        // The two step buttons are in the list only when session_ is not null, which is what
        // allows the dereference here.
        const bool off = (button == BarButton::back && !session_->can_step_back()) ||
                         (button == BarButton::forward && session_->forward_keys() == 0);
        entries.push_back({button, !off});
    }
    return entries;
}

Overlays LiveHost::overlays() const { return {bar(), notices_.lines(platform_.real_now_us())}; }

void LiveHost::take_waiting_events() { platform_.take_waiting_events(); }

void LiveHost::present() { platform_.present(overlays()); }

void LiveHost::wait(std::optional<std::int64_t> until_us) {
    // A notice that ends meanwhile is taken off when it ends.
    if (const auto change_us = notices_.next_change_us(platform_.real_now_us())) {
        // With no limit from the caller, the notice's end becomes the limit; with one, the earlier
        // wins. Callers must therefore expect to wake before their own time.
        until_us = std::min(until_us.value_or(*change_us), *change_us);
    }
    platform_.wait(until_us);
    // Time has passed and events may have come, so the note in the title may have run out.
    update_title();
}

void LiveHost::paused_changed() {
    // Must precede present, which reads the pause line from notices_.
    notices_.set_paused(loop_.paused());
    platform_.state_changed(loop_.paused() ? ProgramState::paused : ProgramState::running);
    // The picture says "In pausa" by the time the title does.
    present();
    update_title();
}

void LiveHost::set_animating(bool animating) {
    if (animating == animating_) return;
    animating_ = animating;
    update_title();
}

void LiveHost::update_title() {
    ShownTitle now{caption_, notices_.note(platform_.real_now_us()), loop_.paused(), animating_};
    if (title_ == now) return;
    // Stored before the call because the title state holds a view of the note, which must point
    // into title_ and not into a local.
    title_ = std::move(now);
    platform_.set_title(title_->caption, {title_->paused, title_->note, language_, title_->animating});
}

void LiveHost::wait_for_restart() {
    // Set first, so that a picture presented from here on has no bar and a key typed counts as a
    // restart.
    ended_ = true;
    restart_ = false;
    loop_.forget_requests();
    loop_.set_paused(false);
    platform_.state_changed(ProgramState::ended);
    // A wait can also end because a notice ran out, so each round presents again and only restart_
    // ends the loop.
    while (!restart_) {
        present();
        wait(std::nullopt);
    }
    ended_ = false;
    // Makes the next set_menu count as an entry, so its hint is shown again.
    place_known_ = false;
    loop_.forget_requests();
    set_caption("");
    platform_.state_changed(ProgramState::running);
}

}  // namespace veludra
