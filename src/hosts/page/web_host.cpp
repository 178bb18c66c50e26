// The page host: the program in a browser tab, compiled with Emscripten. The
// screen goes to a <canvas>, keys come from the page's keydown events, the
// time from performance.now() at the PC timer's pace, the beep from Web
// Audio. site/page.js is the thin JavaScript side of each of these.
//
// The program polls, as it does in the window, and HostLoop (hosts/interactive)
// decides when a clock reading or a key poll waits and for how long, as it
// does for the window. Built with ASYNCIFY, each wait here (page_wait)
// unwinds the program's stack back to the browser, which runs its event
// loop, paints and delivers keys, and rewinds it when a key arrives or the
// time is up: a waiting page costs no CPU. Pixels reach the canvas only just
// before a wait, in one putImageData of the box drawn since the last one,
// since the browser cannot paint before then anyway. The canvas has as many
// pixels as the device shows it with, and the picture is scaled into them
// here, by the window's scaler (the area scaling, hosts/interactive/scaler.h),
// so that it is as crisp as the window's full screen at any size; the
// screen at its own 640 x 480 pixels is made from the shown screen when
// F12's picture asks for it.
//
// Taps and clicks on the canvas and the key bar's buttons come here as a
// pixel of the screen or a button's name and go through the pointer rules
// (hosts/interactive/pointer.h), as the window's clicks do; the bar's buttons and
// the notices over the picture are the page's own elements, their words
// from hosts/interactive/host_words.h.
#include "hosts/page/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/interactive/host_loop.h"
#include "session/keyboard.h"
#include "hosts/interactive/notices.h"
#include "hosts/interactive/pointer.h"
#include "session/room_palette.h"
#include "hosts/interactive/scaler.h"
#include "hosts/interactive/square_wave.h"
#include "session/steering.h"
#include "session/tick_clock.h"
#include "hosts/interactive/window_geometry.h"
#include "hosts/page/page_rules.h"
#include "screen/host.h"

// The page's side, in site/page.js (Module.page).
EM_JS(void, page_present,
      (const std::uint32_t* pixels, int canvas_width, int canvas_height, int x, int y, int width, int height),
      { Module.page.present(HEAPU8, pixels, canvas_width, canvas_height, x, y, width, height); });
EM_ASYNC_JS(void, page_wait, (int timeout_ms), { await Module.page.wait(timeout_ms); });
EM_JS(void, page_set_title, (const char* utf8), { Module.page.setTitle(UTF8ToString(utf8)); });
EM_JS(void, page_announce, (const char* utf8), { Module.page.announce(UTF8ToString(utf8)); });
EM_JS(void, page_beep, (const std::int16_t* samples, int count, int sample_rate),
      { Module.page.beep(HEAP16, samples, count, sample_rate); });
EM_JS(void, page_show_state, (int state), { Module.page.showState(state); });
EM_JS(void, page_toggle_fullscreen, (), { Module.page.toggleFullscreen(); });
EM_JS(void, page_save_screen, (), { Module.page.saveScreen(); });
EM_JS(void, page_copy_link, (const char* keys), { Module.page.copyLink(UTF8ToString(keys)); });
EM_JS(void, page_show_note, (const char* utf8), { Module.page.showNote(UTF8ToString(utf8)); });
EM_JS(void, page_set_bar, (const char* lines), { Module.page.setBar(UTF8ToString(lines)); });
EM_JS(void, page_set_notices, (const char* lines), { Module.page.setNotices(UTF8ToString(lines)); });
EM_JS(void, page_place_screen, (int x, int y, int width, int height),
      { Module.page.placeScreen(x, y, width, height); });

namespace veludra {
namespace {

// What the page shows beside the canvas; the numbers page.js knows.
enum class PageState { running = 0, paused = 1, ended = 2 };

constexpr int no_time_limit = -1;

std::int64_t real_now_us() { return static_cast<std::int64_t>(emscripten_get_now() * 1000); }

class WebHost final : public Host, private HostWaits {
public:
    WebHost(double speed, Language language, RoomPalette palette, SessionKeys& session)
        : loop_(*this, local_microseconds_since_midnight(), speed),
          beep_samples_(square_wave(Tone{})),
          session_(session),
          language_(language),
          spoken_(language),
          palette_(palette),
          notices_(language) {
        loop_.set_session(&session);
        scaler_.set_palette(palette_rgb_of(palette));
    }

    void show(const Surface& surface) override;
    std::string take_key() override { return loop_.take_key(); }
    std::int32_t clock_hundredths() override { return loop_.clock_hundredths(); }
    void beep() override {
        page_beep(beep_samples_.data(), static_cast<int>(beep_samples_.size()), Tone{}.sample_rate);
    }
    void set_caption(std::string_view caption) override {
        const std::string title = caption.empty() ? "Veludra" : "Veludra: " + std::string(caption);
        page_set_title(title.c_str());
    }
    void text_printed(const PrintedText& text) override {
        spoken_.printed(text);
    }
    void set_menu(std::span<const int> item_rows, int highlighted) override {
        const bool entered = !place_known_ || pointer_.place() != Place::menu;
        pointer_.menu(item_rows, highlighted);
        place_known_ = true;
        if (entered) notices_.show_hint(Place::menu, real_now_us());
    }
    void set_lesson_keys(LessonKeys keys) override {
        pointer_.lesson(keys);
        notices_.show_hint(pointer_.place(), real_now_us());
    }

    // A tap or click at a pixel of the screen.
    void tap(int x_px, int y_px) {
        if (!ended_) act_on(pointer_.tap(x_px, y_px, loop_.keys_waiting()));
    }
    // A press of the bar's button of this name.
    void press(std::string_view id) {
        for (const BarButton button : pointer_.bar(loop_.paused(), true)) {
            if (bar_id(button) == id && !ended_) act_on(PointerRules::press(button));
        }
    }

    // A keydown from the page; true when the browser's own handling of it is
    // to be prevented.
    bool key_down(const KeyEvent& event, bool repeat);
    // The address of this moment: the page's with ?keys= of the session's
    // keys, copied and shown by page.js (Ctrl+L, the link button).
    void copy_link() { page_copy_link(keys_for_link(session_.keys()).c_str()); }
    // A click or tap on the page's "start again" message.
    void restart_request() {
        if (ended_) restart_ = true;
    }
    // After the program has ended: says so beside the canvas and waits for a
    // key or a click to start it again.
    void wait_for_restart();

private:
    // The waits of HostLoop.
    std::int64_t real_now_us() override { return veludra::real_now_us(); }
    // Hands the pixels drawn since the last time to the canvas and says the
    // new words.
    void present() override;
    // Yields to the browser until an event or the time (none: no limit).
    void wait(std::optional<std::int64_t> until_us) override;
    void paused_changed() override {
        notices_.set_paused(loop_.paused());
        page_show_state(int(loop_.paused() ? PageState::paused : PageState::running));
    }
    void queue_full() override { beep(); }
    void act_on(const PointerOutcome& outcome);

public:
    // The screen as shown, at its own 640 x 480 pixels: RGBA bytes, made
    // now from the shown screen's colours.
    const std::uint8_t* screen_rgba();
    // The canvas is this many device pixels now.
    void place(PixelSize canvas);
    // The same before the program's first picture, which present() then
    // puts on the canvas whole; false when the size is the same. Not
    // inlined, so that ASYNCIFY can leave it out (src/app/CMakeLists.txt)
    // rather than instrument it inside run_in_page, which waits.
    [[gnu::noinline]] bool size_canvas(PixelSize canvas);

private:
    // Hands the bar's buttons and the notices to the page when they changed.
    void update_overlays();

    HostLoop loop_;
    std::vector<std::int16_t> beep_samples_;
    SessionKeys& session_;
    const Language language_;
    SpokenText spoken_;

    // The screen at 640 x 480, made only when asked for (screen_rgba writes
    // all of it), not at every show: the canvas has its own pixels, and
    // the first touch of 1.2 MB of fresh memory cost a millisecond and more
    // of the page's start.
    std::array<std::uint8_t, Surface::width * Surface::height * 4> rgba_;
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

    bool ended_ = false;
    bool restart_ = false;

    RoomPalette palette_;
    Surface shown_;  // the screen as last shown, for a change of colours
    PointerRules pointer_;
    bool place_known_ = false;
    Notices notices_;
    std::string bar_shown_;
    std::string notices_shown_;
};

void WebHost::act_on(const PointerOutcome& outcome) {
    for (const std::string& key : outcome.keys) loop_.push_key(key);
    switch (outcome.action) {
        case HostAction::fullscreen: page_toggle_fullscreen(); break;
        case HostAction::pause: loop_.set_paused(!loop_.paused()); break;
        case HostAction::back_to_menu:
            if (pointer_.place() != Place::menu) loop_.leave_lesson();
            break;
        case HostAction::step_back: loop_.step_back(); break;
        case HostAction::step_forward: loop_.step_forward(); break;
        default: break;
    }
    if (outcome.extra == HostExtra::next_palette) {
        palette_ = next_room_palette(palette_);
        scaler_.set_palette(palette_rgb_of(palette_));
        redraw_all_ = true;
    }
}

void WebHost::update_overlays() {
    // One line a button: its name for the page, its label, its accessible
    // name, and "off" when it has nothing to do now (a step back with no key
    // read, a step forward with none taken back).
    std::string bar = "-hide\t" + std::string(host_word(HostWord::bar_hide, language_)) + "\t\n-show\t" +
                      std::string(host_word(HostWord::bar_show, language_)) + "\t\n-turn\t" +
                      std::string(host_word(HostWord::turn_the_phone, language_)) + "\t\n";
    for (const BarButton button : pointer_.bar(loop_.paused(), true)) {
        const bool off = (button == BarButton::back && !session_.can_step_back()) ||
                         (button == BarButton::forward && session_.forward_keys() == 0);
        bar += std::string(bar_id(button)) + '\t' + std::string(host_word(bar_label(button), language_)) + '\t' +
               std::string(host_word(bar_name(button), language_)) + (off ? "\toff\n" : "\t\n");
    }
    if (bar != bar_shown_) {
        bar_shown_ = bar;
        page_set_bar(bar.c_str());
    }
    std::string notices;
    for (const std::string& line : notices_.lines(real_now_us())) notices += line + '\n';
    if (notices != notices_shown_) {
        notices_shown_ = notices;
        page_set_notices(notices.c_str());
    }
}

void WebHost::show(const Surface& surface) {
    const PixelBox box = surface.changed();
    if (box.empty()) return;
    loop_.drawn();
    const PixelBox changed = changed_.take_changes(surface, shown_, box);
    if (changed.empty()) return;
    unpresented_ = unpresented_.united(changed);
}

void WebHost::place(PixelSize canvas) {
    if (size_canvas(canvas)) present();
}

bool WebHost::size_canvas(PixelSize canvas) {
    if (canvas == canvas_size_) return false;
    canvas_size_ = canvas;
    canvas_pixels_ = std::size_t(std::max(canvas.width, 0)) * std::size_t(std::max(canvas.height, 0));
    canvas_.reset(new std::uint32_t[canvas_pixels_]);
    scaler_.place({0, 0, canvas.width, canvas.height}, Scaling::area);
    redraw_all_ = true;
    return true;
}

const std::uint8_t* WebHost::screen_rgba() {
    const PaletteRgb& palette = palette_rgb_of(palette_);
    std::uint8_t* to = rgba_.data();
    for (int y = 0; y < Surface::height; ++y) {
        const Colour* from = shown_.row(y);
        for (int x = 0; x < Surface::width; ++x) {
            const std::uint32_t rgb = palette[from[x] & 15u];
            *to++ = std::uint8_t(rgb >> 16);
            *to++ = std::uint8_t(rgb >> 8);
            *to++ = std::uint8_t(rgb);
            *to++ = 255;
        }
    }
    return rgba_.data();
}

void WebHost::present() {
    if (canvas_pixels_ == 0) {  // not laid out yet
        update_overlays();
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
    update_overlays();
    if (const auto words = spoken_.take()) page_announce(words->c_str());
}

void WebHost::wait(std::optional<std::int64_t> until_us) {
    // A notice that ends meanwhile is taken off when it ends.
    if (const auto change_us = notices_.next_change_us(real_now_us())) {
        until_us = std::min(until_us.value_or(*change_us), *change_us);
    }
    if (!until_us) {
        page_wait(no_time_limit);
        return;
    }
    const std::int64_t left_us = std::max<std::int64_t>(*until_us - real_now_us(), 0);
    page_wait(static_cast<int>((left_us + 999) / 1000));
}

bool WebHost::key_down(const KeyEvent& event, bool repeat) {
    const KeyOutcome outcome = translate_key(event);
    // A held key repeats: the toggles happen once a press, the steps go on.
    if (repeat && outcome.action != HostAction::none && !acts_while_held(outcome.action)) return outcome.taken;
    switch (outcome.action) {
        case HostAction::none:
            if (ended_) {
                // Any key the program would have read starts it again.
                if (outcome.taken && !repeat) restart_ = true;
                break;
            }
            for (const std::string& key : outcome.keys) loop_.push_key(key);
            break;
        case HostAction::fullscreen:
            page_toggle_fullscreen();
            break;
        case HostAction::save_screen:
            page_save_screen();
            break;
        case HostAction::pause:
            if (!ended_) loop_.set_paused(!loop_.paused());
            break;
        case HostAction::back_to_menu:
            if (!ended_) loop_.leave_lesson();
            break;
        case HostAction::step_back:
            if (!ended_) loop_.step_back();
            break;
        case HostAction::step_forward:
            if (!ended_) loop_.step_forward();
            break;
        case HostAction::copy_link:
            copy_link();
            break;
    }
    return outcome.taken;
}

void WebHost::wait_for_restart() {
    ended_ = true;
    restart_ = false;
    loop_.forget_requests();
    loop_.set_paused(false);
    page_show_state(int(PageState::ended));
    while (!restart_) {
        present();
        wait(std::nullopt);
    }
    ended_ = false;
    loop_.forget_requests();
    set_caption("");
    page_show_state(int(PageState::running));
}

WebHost* the_host = nullptr;
// The canvas's size as page.js gave it before the program started.
std::optional<PixelSize> canvas_before_start;

// Where page.js writes a key's name or a bar button's name, in UTF-8, before
// it calls veludra_key_down or veludra_bar_press. A string handed over by
// Emscripten's ccall would take the stack and, while the program waits
// (nearly always), make ccall return a Promise, not the function's result.
std::array<char, 64> page_text{};

std::string_view text_from_page() {
    const auto end = std::find(page_text.begin(), page_text.end(), '\0');
    return {page_text.data(), std::size_t(end - page_text.begin())};
}

}  // namespace
}  // namespace veludra

extern "C" {

// The 64 bytes page.js writes a key's or a button's name into, ended by 0.
EMSCRIPTEN_KEEPALIVE char* veludra_text_buffer() { return veludra::page_text.data(); }

// Called by page.js for every keydown, the key's KeyboardEvent.key in the
// text buffer, with its flags (1 Shift, 2 Ctrl, 4 Alt, 8 Meta, 16 AltGr, 32
// a repeat). Returns 1 when page.js is to call preventDefault.
EMSCRIPTEN_KEEPALIVE int veludra_key_down(int flags) {
    using veludra::KeyEvent;
    if (veludra::the_host == nullptr) return 0;
    const std::string key(veludra::text_from_page());
    const KeyEvent event{key, {(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0}, (flags & 8) != 0,
                         (flags & 16) != 0};
    return veludra::the_host->key_down(event, (flags & 32) != 0) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void veludra_copy_link() {
    if (veludra::the_host != nullptr) veludra::the_host->copy_link();
}

// A tap or click on the canvas, at a pixel of the 640 x 480 screen.
EMSCRIPTEN_KEEPALIVE void veludra_tap(int x_px, int y_px) {
    if (veludra::the_host != nullptr) veludra::the_host->tap(x_px, y_px);
}

// A press of the key bar's button named in the text buffer (its id without
// "bar-").
EMSCRIPTEN_KEEPALIVE void veludra_bar_press() {
    if (veludra::the_host != nullptr) veludra::the_host->press(veludra::text_from_page());
}

// The screen at its own 640 x 480 pixels, RGBA, for page.js (F12's
// picture); null before the program has started.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* veludra_screen_rgba() {
    return veludra::the_host != nullptr ? veludra::the_host->screen_rgba() : nullptr;
}

EMSCRIPTEN_KEEPALIVE void veludra_restart_request() {
    if (veludra::the_host != nullptr) veludra::the_host->restart_request();
}

// Where the 640 x 480 screen goes in a stage of this many device pixels:
// as the window's full screen places it (window_geometry.h), smaller than
// 640 x 480 too on a small screen.
EMSCRIPTEN_KEEPALIVE void veludra_layout(int width_px, int height_px) {
    const veludra::PixelRect shown = veludra::picture_rect({width_px, height_px}, veludra::Scaling::area);
    page_place_screen(shown.x, shown.y, shown.width, shown.height);
    if (veludra::the_host != nullptr) {
        veludra::the_host->place({shown.width, shown.height});
    } else {
        veludra::canvas_before_start = veludra::PixelSize{shown.width, shown.height};
    }
}

}  // extern "C"

namespace veludra {

[[noreturn]] void run_in_page(std::string_view query, Language language, const SteeredProgram& program) {
    QueryKeys asked = keys_from_query(query, language);
    static SessionKeys session(std::move(asked.keys));
    static WebHost host(speed_from_query(query), language, palette_from_query(query), session);
    the_host = &host;
    if (canvas_before_start) host.size_canvas(*canvas_before_start);
    if (!asked.problem.empty()) page_show_note(asked.problem.c_str());
    for (;;) {
        run_steered(host, session, program);
        host.wait_for_restart();
        session = SessionKeys();
    }
}

}  // namespace veludra
