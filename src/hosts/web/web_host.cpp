// The page host: the program in a browser tab, compiled with Emscripten. The
// screen goes to a <canvas>, keys come from the page's keydown events, the
// time from performance.now() at the PC timer's pace, the beep from Web
// Audio. site/page.js is the thin JavaScript side of each of these.
//
// The program polls, as it does in the window, and HostLoop (hosts/common)
// decides when a clock reading or a key poll waits and for how long, as it
// does for the window. Built with ASYNCIFY, each wait here (page_wait)
// unwinds the program's stack back to the browser, which runs its event
// loop, paints and delivers keys, and rewinds it when a key arrives or the
// time is up: a waiting page costs no CPU. Pixels reach the canvas only just
// before a wait, in one putImageData of the box drawn since the last one,
// since the browser cannot paint before then anyway.
#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/host_loop.h"
#include "hosts/common/keyboard.h"
#include "hosts/common/square_wave.h"
#include "hosts/common/steering.h"
#include "hosts/common/tick_clock.h"
#include "hosts/common/window_geometry.h"
#include "hosts/web/page_rules.h"
#include "screen/host.h"

// The page's side, in site/page.js (Module.page).
EM_JS(void, page_present, (const std::uint8_t* rgba, int x, int y, int width, int height),
      { Module.page.present(HEAPU8, rgba, x, y, width, height); });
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
    WebHost(double speed, Language language, SessionKeys& session)
        : loop_(*this, local_microseconds_since_midnight(), speed),
          beep_samples_(square_wave(Tone{})),
          session_(session),
          spoken_(language) {
        loop_.set_session(&session);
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
        page_show_state(int(loop_.paused() ? PageState::paused : PageState::running));
    }
    void queue_full() override { beep(); }

    HostLoop loop_;
    std::vector<std::int16_t> beep_samples_;
    SessionKeys& session_;
    SpokenText spoken_;

    std::array<std::uint8_t, Surface::width * Surface::height * 4> rgba_{};
    PixelBox unpresented_;

    bool ended_ = false;
    bool restart_ = false;
};

void WebHost::show(const Surface& surface) {
    const PixelBox box = surface.changed();
    if (box.empty()) return;
    loop_.drawn();
    for (int y = box.top; y < box.bottom; ++y) {
        const Colour* from = surface.row(y);
        std::uint8_t* to = &rgba_[std::size_t(y * Surface::width + box.left) * 4];
        for (int x = box.left; x < box.right; ++x) {
            const std::uint32_t rgb = palette_rgb[from[x] & 15u];
            *to++ = std::uint8_t(rgb >> 16);
            *to++ = std::uint8_t(rgb >> 8);
            *to++ = std::uint8_t(rgb);
            *to++ = 255;
        }
    }
    unpresented_ = unpresented_.united(box);
}

void WebHost::present() {
    if (!unpresented_.empty()) {
        page_present(rgba_.data(), unpresented_.left, unpresented_.top, unpresented_.width(),
                     unpresented_.height());
        unpresented_ = {};
    }
    if (const auto words = spoken_.take()) page_announce(words->c_str());
}

void WebHost::wait(std::optional<std::int64_t> until_us) {
    if (!until_us) {
        page_wait(no_time_limit);
        return;
    }
    const std::int64_t left_us = std::max<std::int64_t>(*until_us - real_now_us(), 0);
    page_wait(static_cast<int>((left_us + 999) / 1000));
}

bool WebHost::key_down(const KeyEvent& event, bool repeat) {
    const KeyOutcome outcome = translate_key(event);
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
            if (!repeat) page_toggle_fullscreen();
            break;
        case HostAction::save_screen:
            if (!repeat) page_save_screen();
            break;
        case HostAction::pause:
            if (!repeat && !ended_) loop_.set_paused(!loop_.paused());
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
            if (!repeat) copy_link();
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

}  // namespace
}  // namespace veludra

extern "C" {

// Called by page.js for every keydown: the key's KeyboardEvent.key and its
// flags (1 Shift, 2 Ctrl, 4 Alt, 8 Meta, 16 AltGr, 32 a repeat). Returns 1
// when page.js is to call preventDefault.
EMSCRIPTEN_KEEPALIVE int veludra_key_down(const char* key, int flags) {
    using veludra::KeyEvent;
    if (veludra::the_host == nullptr) return 0;
    const KeyEvent event{key, {(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0}, (flags & 8) != 0,
                         (flags & 16) != 0};
    return veludra::the_host->key_down(event, (flags & 32) != 0) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void veludra_copy_link() {
    if (veludra::the_host != nullptr) veludra::the_host->copy_link();
}

EMSCRIPTEN_KEEPALIVE void veludra_restart_request() {
    if (veludra::the_host != nullptr) veludra::the_host->restart_request();
}

// Where the 640 x 480 screen goes in a stage of this many device pixels:
// the largest whole factor that fits, centred.
EMSCRIPTEN_KEEPALIVE void veludra_layout(int width_px, int height_px) {
    const veludra::PixelRect shown = veludra::letterbox({width_px, height_px});
    page_place_screen(shown.x, shown.y, shown.width, shown.height);
}

}  // extern "C"

namespace veludra {

[[noreturn]] void run_in_page(std::string_view query, Language language, const SteeredProgram& program) {
    QueryKeys asked = keys_from_query(query, language);
    static SessionKeys session(std::move(asked.keys));
    static WebHost host(speed_from_query(query), language, session);
    the_host = &host;
    if (!asked.problem.empty()) page_show_note(asked.problem.c_str());
    for (;;) {
        run_steered(host, session, program);
        host.wait_for_restart();
        session = SessionKeys();
    }
}

}  // namespace veludra
