// The page platform: the program in a browser tab, compiled with
// Emscripten. What each input means is the live host's
// (hosts/interactive/live_host.h); this file does what only a page can:
//   - waiting: built with ASYNCIFY, each wait (page_wait) unwinds the
//     program's stack back to the browser, which runs its event loop,
//     paints and queues events, and rewinds it when an event comes or the
//     time is up: a waiting page costs no CPU;
//   - events: site/page.js only queues them (page_protocol.h); the program
//     takes them from the queue at its waits and hands them to the live
//     host, so no handler ever runs the program's code while it waits;
//   - pixels: they are handed to the page only just before a wait, as the
//     box drawn since the last one, since the browser cannot paint before
//     then anyway; the page puts the boxes that came since its last frame
//     on the canvas at its next one. The canvas has as many pixels as the
//     device shows it with, and the picture is scaled into them here, by
//     the window's scaler (the area scaling, hosts/interactive/scaler.h), so
//     that it is as crisp as the window's full screen at any size;
//   - the bar's buttons and the notices over the picture are the page's own
//     elements, made from what the live host shows, words included; the
//     screen's words go to a live region for screen readers (SpokenText).
#include "hosts/page/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/interactive/host_words.h"
#include "hosts/interactive/live_host.h"
#include "hosts/interactive/platform.h"
#include "hosts/interactive/pointer.h"
#include "hosts/interactive/scaler.h"
#include "hosts/interactive/square_wave.h"
#include "hosts/interactive/window_geometry.h"
#include "hosts/page/page_protocol.h"
#include "hosts/page/page_rules.h"
#include "screen/host.h"
#include "session/steering.h"

// The page's side, in site/page.js (Module.page).
EM_JS(void, page_present,
      (const std::uint32_t* pixels, int canvas_width, int canvas_height, int x, int y, int width, int height),
      { Module.page.present(HEAPU8, pixels, canvas_width, canvas_height, x, y, width, height); });
EM_ASYNC_JS(void, page_wait, (int timeout_ms), { await Module.page.wait(timeout_ms); });
// The oldest queued event: its kind (PageEvent), 0 when none waits; its two
// numbers into numbers[0] and numbers[1], its text into text (at most
// page_event_text_bytes, ended by 0).
EM_JS(int, page_next_event, (std::int32_t* numbers, char* text), {
    const event = Module.page.nextEvent();
    if (event === null) return 0;
    HEAP32[numbers >> 2] = event.first | 0;
    HEAP32[(numbers >> 2) + 1] = event.second | 0;
    stringToUTF8(event.text || "", text, veludraProtocol.eventTextBytes);
    return event.kind;
});
EM_JS(void, page_set_screen, (const std::uint8_t* indices, const std::uint32_t* palette_rgb),
      { Module.page.setScreen(HEAPU8, indices, HEAPU32, palette_rgb); });
EM_JS(void, page_set_title, (const char* utf8), { Module.page.setTitle(UTF8ToString(utf8)); });
EM_JS(void, page_announce, (const char* utf8), { Module.page.announce(UTF8ToString(utf8)); });
EM_JS(void, page_beep, (const std::int16_t* samples, int count, int sample_rate),
      { Module.page.beep(HEAP16, samples, count, sample_rate); });
EM_JS(void, page_show_state, (int state), { Module.page.showState(state); });
EM_JS(void, page_toggle_fullscreen, (), { Module.page.toggleFullscreen(); });
EM_JS(void, page_save_screen, (), { Module.page.saveScreen(); });
EM_JS(void, page_copy_link, (const char* query), { Module.page.copyLink(UTF8ToString(query)); });
EM_JS(void, page_open_moment, (const char* query), { Module.page.openMoment(UTF8ToString(query)); });
EM_JS(void, page_show_note, (const char* utf8), { Module.page.showNote(UTF8ToString(utf8)); });
EM_JS(void, page_set_bar, (const char* lines), { Module.page.setBar(UTF8ToString(lines)); });
EM_JS(void, page_set_notices, (const char* lines), { Module.page.setNotices(UTF8ToString(lines)); });
EM_JS(void, page_tell_place, (int lesson, int animating), { Module.page.tellPlace(lesson, animating !== 0); });
// The keys of the moment a lesson waits at, for a page that keeps them
// (page_moment_room, asked once as the program starts: the longest text of
// keys it keeps, 0 for none).
EM_JS(void, page_tell_moment, (const char* keys), { Module.page.tellMoment(UTF8ToString(keys)); });
EM_JS(int, page_moment_room, (), { return Module.page.momentRoom; });
EM_JS(void, page_lesson_ended, (int lesson, const char* keys),
      { Module.page.lessonEnded(lesson, UTF8ToString(keys)); });
EM_JS(void, page_place_screen, (int x, int y, int width, int height),
      { Module.page.placeScreen(x, y, width, height); });

namespace veludra {
namespace {

constexpr int no_time_limit = -1;

std::int64_t real_now_us() { return static_cast<std::int64_t>(emscripten_get_now() * 1000); }

std::optional<BarButton> bar_button_named(std::string_view id) {
    for (int i = 0; i <= int(BarButton::forward); ++i) {
        if (bar_id(BarButton(i)) == id) return BarButton(i);
    }
    return std::nullopt;
}

class PagePlatform final : public Platform {
public:
    PagePlatform(double speed, Language language, bool touch, RoomPalette palette, SessionKeys& session,
                 std::vector<LessonOfMenu> lessons)
        : beep_samples_(square_wave(Tone{})),
          speed_(speed),
          language_(language),
          spoken_(language),
          session_(session),
          whereabouts_(std::move(lessons)),
          moment_room_(std::size_t(std::max(page_moment_room(), 0))),
          live_(*this, {speed, language, palette, &session, std::nullopt, touch}) {}

    Host& host() { return live_; }
    LiveHost& live() { return live_; }

    // Platform.
    std::int64_t real_now_us() override { return veludra::real_now_us(); }
    void take_waiting_events() override;
    // Yields to the browser until an event or the time (none: no limit).
    void wait(std::optional<std::int64_t> until_us) override;
    void show(const Surface& surface) override;
    // Hands the pixels drawn since the last time to the canvas, the bar
    // and the notices when they changed, and says the new words.
    void present(const Overlays& overlays) override;
    void set_palette(RoomPalette palette) override;
    void toggle_fullscreen() override { page_toggle_fullscreen(); }
    std::string save_picture() override {
        page_save_screen();
        return {};  // the browser says where the download went
    }
    void copy_link(const KeyList& keys) override { page_copy_link(moment_link(keys, language_).c_str()); }
    void beep() override {
        page_beep(beep_samples_.data(), static_cast<int>(beep_samples_.size()), Tone{}.sample_rate);
    }
    void set_title(std::string_view caption, const TitleState& state) override {
        const std::string title = caption.empty() ? "Veludra" : "Veludra: " + std::string(caption);
        page_set_title(title.c_str());
        if (const auto place = whereabouts_.titled(caption, state.animating)) {
            page_tell_place(place->lesson, place->animating ? 1 : 0);
        }
    }
    // With the moment's keys, which a learning platform keeps to open at
    // again. Every key's text takes a character and a space at least, so
    // the keys of a session past the page's room are not even compared:
    // a wait costs the same however long the session grows.
    void lesson_waits(std::string_view caption, int keys_read) override {
        const bool may_fit = session_.keys().size() <= (moment_room_ + 1) / 2;
        if (may_fit && moment_told_ != session_.keys()) {
            moment_told_ = session_.keys();
            page_tell_moment(keys_for_link(moment_told_).c_str());
        }
        if (const auto lesson = whereabouts_.lesson_waits(caption, keys_read)) {
            page_lesson_ended(*lesson, keys_for_link(session_.keys()).c_str());
        }
    }
    void state_changed(ProgramState state) override {
        page_show_state(int(state == ProgramState::paused  ? PageState::paused
                            : state == ProgramState::ended ? PageState::ended
                                                           : PageState::running));
    }
    void text_printed(const PrintedText& text) override { spoken_.printed(text); }

private:
    void handle(PageEvent kind, int first, int second, std::string_view text);
    void key_down(std::string_view key, int flags);
    // The stage is this many device pixels now: where the screen goes in
    // it, as the window's full screen places it (window_geometry.h),
    // smaller than 640 x 480 too on a small screen.
    void lay_out(PixelSize stage);
    // The canvas is this many device pixels now; false when the size is
    // the same.
    bool size_canvas(PixelSize canvas);
    void update_overlays(const Overlays& overlays);
    // The query of the address of the moment these keys lead to, in the
    // language, with the colours and the pace of now.
    std::string moment_link(const KeyList& keys, Language language) const {
        return moment_query(keys, language, live_.palette(), speed_);
    }
    // Another language: the program starts again in it on the session's
    // keys, as the page opens their moment's address.
    void change_language(std::string_view code);

    std::vector<std::int16_t> beep_samples_;
    const double speed_;
    const Language language_;
    SpokenText spoken_;
    SessionKeys& session_;
    PageWhereabouts whereabouts_;
    const std::size_t moment_room_;
    KeyList moment_told_;

    PixelBox unpresented_;  // of the screen, not yet on the canvas
    ChangedRuns changed_;
    Scaler scaler_;
    // RGBA bytes, the canvas's pixels: left unwritten when made, since
    // render_all fills every one of them before they are shown (zeroing
    // them first cost as much again at the page's start).
    std::unique_ptr<std::uint32_t[]> canvas_;
    std::size_t canvas_pixels_ = 0;
    PixelSize canvas_size_;
    bool redraw_all_ = true;

    Surface shown_;  // the screen as last shown, for a change of colours and F12's picture
    std::string bar_shown_;
    std::string notices_shown_;
    LiveHost live_;  // last: it tells the platform its palette as it starts
};

void PagePlatform::take_waiting_events() {
    std::array<std::int32_t, 2> numbers{};
    std::array<char, page_event_text_bytes> text{};
    for (;;) {
        const auto kind = PageEvent(page_next_event(numbers.data(), text.data()));
        if (kind == PageEvent::none) return;
        const auto end = std::find(text.begin(), text.end(), '\0');
        handle(kind, numbers[0], numbers[1], std::string_view(text.data(), std::size_t(end - text.begin())));
    }
}

void PagePlatform::handle(PageEvent kind, int first, int second, std::string_view text) {
    switch (kind) {
        case PageEvent::none: break;
        case PageEvent::key: key_down(text, first); break;
        case PageEvent::tap: live_.tap(first, second); break;
        case PageEvent::bar:
            if (const std::optional<BarButton> button = bar_button_named(text)) live_.press(*button);
            break;
        case PageEvent::restart: live_.restart(); break;
        case PageEvent::layout: lay_out({first, second}); break;
        case PageEvent::link: live_.reserved(HostAction::copy_link); break;
        case PageEvent::language: change_language(text); break;
    }
}

void PagePlatform::change_language(std::string_view code) {
    const std::optional<Language> language = language_named(code);
    if (language) page_open_moment(moment_link(session_.keys(), *language).c_str());
}

void PagePlatform::key_down(std::string_view key, int flags) {
    using namespace key_flags;
    const KeyEvent event{key, {(flags & shift) != 0, (flags & ctrl) != 0, (flags & alt) != 0}, (flags & meta) != 0,
                         (flags & alt_graph) != 0};
    const bool repeat = (flags & key_flags::repeat) != 0;
    const KeyOutcome outcome = translate_key(event);
    if (outcome.action != HostAction::none) {
        live_.reserved(outcome.action, repeat);
        return;
    }
    for (const std::string& typed : outcome.keys) live_.typed(typed);
}

void PagePlatform::wait(std::optional<std::int64_t> until_us) {
    if (!until_us) {
        page_wait(no_time_limit);
    } else {
        const std::int64_t left_us = std::max<std::int64_t>(*until_us - real_now_us(), 0);
        page_wait(static_cast<int>((left_us + 999) / 1000));
    }
    take_waiting_events();
}

void PagePlatform::lay_out(PixelSize stage) {
    const PixelRect shown = picture_rect(stage, Scaling::area);
    page_place_screen(shown.x, shown.y, shown.width, shown.height);
    size_canvas({shown.width, shown.height});
}

void PagePlatform::set_palette(RoomPalette palette) {
    const PaletteRgb& rgb = palette_rgb_of(palette);
    scaler_.set_palette(rgb);
    page_set_screen(shown_.row(0), rgb.data());
    redraw_all_ = true;
}

void PagePlatform::update_overlays(const Overlays& overlays) {
    std::string bar = std::string(bar_line_hide) + '\t' + std::string(host_word(HostWord::bar_hide, language_)) +
                      "\t\n" + std::string(bar_line_show) + '\t' +
                      std::string(host_word(HostWord::bar_show, language_)) + "\t\n" + std::string(bar_line_turn) +
                      '\t' + std::string(host_word(HostWord::turn_the_phone, language_)) + "\t\n";
    for (const BarEntry& entry : overlays.bar) {
        bar += std::string(bar_id(entry.button)) + '\t' + std::string(host_word(bar_label(entry.button), language_)) +
               '\t' + std::string(host_word(bar_name(entry.button), language_)) + '\t' +
               std::string(entry.enabled ? "" : bar_state_off) + '\n';
    }
    if (bar != bar_shown_) {
        bar_shown_ = bar;
        page_set_bar(bar.c_str());
    }
    std::string notices;
    for (const std::string& line : overlays.notices) notices += line + '\n';
    if (notices != notices_shown_) {
        notices_shown_ = notices;
        page_set_notices(notices.c_str());
    }
}

void PagePlatform::show(const Surface& surface) {
    const PixelBox box = surface.changed();
    if (box.empty()) return;
    const PixelBox changed = changed_.take_changes(surface, shown_, box);
    if (changed.empty()) return;
    unpresented_ = unpresented_.united(changed);
}

bool PagePlatform::size_canvas(PixelSize canvas) {
    if (canvas == canvas_size_) return false;
    canvas_size_ = canvas;
    canvas_pixels_ = std::size_t(std::max(canvas.width, 0)) * std::size_t(std::max(canvas.height, 0));
    canvas_.reset(new std::uint32_t[canvas_pixels_]);
    scaler_.place({0, 0, canvas.width, canvas.height}, Scaling::area);
    redraw_all_ = true;
    return true;
}

void PagePlatform::present(const Overlays& overlays) {
    if (canvas_pixels_ == 0) {  // not laid out yet
        update_overlays(overlays);
        return;
    }
    // The pixels first, the page's own elements after them: all reach the
    // screen together, at the browser's next frame, and the picture does not
    // wait for them.
    // Bytes R, G, B, A in memory, as ImageData holds them.
    const PixelFormat rgba{4, 0, 8, 16, 0, 0, 0, 0xFF000000u};
    const PixelTarget target{reinterpret_cast<unsigned char*>(canvas_.get()), canvas_size_.width * 4, canvas_size_,
                             rgba};
    if (redraw_all_) {
        scaler_.render_all(shown_, target);
        changed_.rendered(0, Surface::height);
        page_present(canvas_.get(), canvas_size_.width, canvas_size_.height, 0, 0, canvas_size_.width,
                     canvas_size_.height);
        redraw_all_ = false;
    } else if (!unpresented_.empty()) {
        const PixelRect rect = scaler_.render_changes(shown_, changed_, unpresented_, target);
        changed_.rendered(unpresented_.top, unpresented_.bottom);
        if (rect.width > 0 && rect.height > 0) {
            page_present(canvas_.get(), canvas_size_.width, canvas_size_.height, rect.x, rect.y, rect.width,
                         rect.height);
        }
    }
    unpresented_ = {};
    update_overlays(overlays);
    if (const auto words = spoken_.take()) page_announce(words->c_str());
}

}  // namespace

[[noreturn]] void run_in_page(std::string_view query, Language language, bool touch,
                              const SteeredProgram& program, std::vector<LessonOfMenu> lessons) {
    QueryKeys asked = keys_from_query(query, language);
    static SessionKeys session(std::move(asked.keys));
    static PagePlatform platform(speed_from_query(query), language, touch, palette_from_query(query), session,
                                 std::move(lessons));
    // The stage's size, queued before the program started, so that its
    // first picture is drawn at the canvas's size.
    platform.take_waiting_events();
    if (!asked.problem.empty()) page_show_note(asked.problem.c_str());
    for (;;) {
        run_steered(platform.host(), session, program);
        platform.live().wait_for_restart();
        session = SessionKeys();
    }
}

}  // namespace veludra
