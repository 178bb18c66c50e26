#include "hosts/window/window_picture.h"

#include <algorithm>
#include <span>

#include "hosts/window/surface_target.h"

namespace veludra {
namespace {

// What a PutImage request costs beside its pixels, in bytes: its 24 bytes
// of header, and its work in xcb and the server (about 400 instructions
// here), which ten more pixels of a rectangle cost about as much as.
constexpr int x_put_request_bytes = 64;

}  // namespace

WindowPicture::WindowPicture(SDL_Window& window, const std::optional<X11Display>& x11, Language language)
    : window_(window), x11_(x11), language_(language), update_rects_({x_put_request_bytes, 4}) {}

void WindowPicture::show(const Surface& surface) {
    const PixelBox box = surface.changed();
    if (!box.empty()) pending_ = pending_.united(changed_.take_changes(surface, shown_, box));
}

void WindowPicture::set_overlays(const Overlays& overlays) {
    if (overlays == wanted_) return;
    wanted_ = overlays;
    overlays_changed_ = wanted_ != drawn_;
}

void WindowPicture::set_palette(const PaletteRgb& palette) {
    scaler_.set_palette(palette);
    redraw_all_ = true;
}

void WindowPicture::expose() {
    // The window has appeared: its later exposes show what it shows now.
    if (background_set_) {
        background_set_ = false;
        x11_->clear_background();
    }
    if (window_surface_ != nullptr && !redraw_all_) send({0, 0, window_surface_->w, window_surface_->h});
}

void WindowPicture::lay_out(Scaling scaling) {
    if (background_set_) {
        background_set_ = false;
        x11_->clear_background();
    }
    scaling_ = scaling;
    window_surface_ = SDL_GetWindowSurface(&window_);
    if (window_surface_ == nullptr) return;
    scaler_.place(picture_rect({window_surface_->w, window_surface_->h}, scaling), scaling);
    redraw_all_ = true;
    if (window_shown_) present();
}

WindowPicture::ClickTarget WindowPicture::at(int x, int y) const {
    ClickTarget target;
    if (!drawn_.bar.empty()) {
        const std::size_t index = button_at(bar_layout_, x, y);
        if (index < drawn_.bar.size()) {
            target.button = drawn_.bar[index].button;
            target.on_bar = true;
            return target;
        }
        const PixelRect& strip = bar_layout_.bar;
        if (x >= strip.x && x < strip.x + strip.width && y >= strip.y && y < strip.y + strip.height) {
            target.on_bar = true;
            return target;
        }
    }
    const PixelRect& picture = scaler_.picture();
    if (picture.width <= 0 || picture.height <= 0 || x < picture.x || y < picture.y) return target;
    target.screen_px = PixelPoint{int((long long)(x - picture.x) * Surface::width / picture.width),
                                  int((long long)(y - picture.y) * Surface::height / picture.height)};
    return target;
}

void WindowPicture::present() {
    if (!window_shown_) {
        // The program's first picture, drawn already, goes whole into the
        // window surface and, where the display can, becomes the window's
        // background before the window is mapped: the server paints it as
        // the window appears, so no start shows the window empty or half
        // drawn, with or without a window manager. Then it is sent as
        // always.
        lay_out(scaling_);
        if (window_surface_ != nullptr) {
            render_picture({0, 0, Surface::width, Surface::height}, true);
            overlays_rect_ = draw_overlays();
            background_set_ = x11_ && x11_->set_background(*window_surface_);
        }
        window_shown_ = true;
        SDL_ShowWindow(&window_);
        // The size the window got may not be the one asked for.
        if (window_surface_ == nullptr || SDL_GetWindowSurface(&window_) != window_surface_) {
            lay_out(scaling_);
            return;
        }
        send({0, 0, window_surface_->w, window_surface_->h});
        overlays_changed_ = false;
        redraw_all_ = false;
        pending_ = {};
        return;
    }
    if (window_surface_ == nullptr) lay_out(scaling_);
    if (window_surface_ == nullptr) return;
    if (!pending()) return;
    // Overlays that changed (a notice gone): the picture goes back under the
    // old ones and the new go on top. Old ones that reach past the picture,
    // over the bars, need the whole window.
    PixelBox box = pending_;
    const SDL_Rect old_overlays = overlays_rect_;
    if (overlays_changed_ && !redraw_all_) {
        const PixelBox under = screen_under({old_overlays.x, old_overlays.y, old_overlays.w, old_overlays.h});
        if (under.empty() && old_overlays.w > 0 && old_overlays.h > 0) {
            redraw_all_ = true;
        } else {
            changed_.mark(under);
            box = box.united(under);
        }
    }
    const bool whole = redraw_all_;
    const SDL_Rect covered = render_picture(whole ? PixelBox{0, 0, Surface::width, Surface::height} : box, whole);
    if (whole || overlays_changed_) {
        overlays_rect_ = draw_overlays();
    } else if (SDL_HasIntersection(&covered, &overlays_rect_) == SDL_TRUE) {
        // Where the picture was drawn over them they go on top again, so the
        // rectangles of the picture hold all that changed.
        for (const PixelRect& rect : update_rects_.rects()) redraw_overlays(rect);
    }
    if (whole) {
        send({0, 0, window_surface_->w, window_surface_->h});
    } else {
        send_update();
        if (overlays_changed_ && overlays_rect_.w > 0 && overlays_rect_.h > 0) send(overlays_rect_);
    }
    overlays_changed_ = false;
    redraw_all_ = false;
    pending_ = {};
}

BarLayout WindowPicture::bar_place(std::span<const BarEntry> bar) const {
    if (window_surface_ == nullptr || bar.empty()) return {};
    std::vector<BarButton> buttons;
    for (const BarEntry& entry : bar) buttons.push_back(entry.button);
    return lay_out_bar({window_surface_->w, window_surface_->h}, scaler_.picture(), buttons, language_);
}

SDL_Rect WindowPicture::draw_overlays() {
    drawn_ = wanted_;
    bar_layout_ = bar_place(drawn_.bar);
    notices_layout_ = lay_out_notices({window_surface_->w, window_surface_->h}, scaler_.picture(), drawn_.notices);
    if (bar_layout_.empty() && notices_layout_.empty()) return {};
    redraw_overlays(everywhere);
    // The box around both.
    PixelRect covered = bar_layout_.empty() ? notices_layout_.covered : bar_layout_.bar;
    if (!bar_layout_.empty() && !notices_layout_.empty()) {
        const PixelRect& n = notices_layout_.covered;
        const int left = std::min(covered.x, n.x);
        const int top = std::min(covered.y, n.y);
        const int right = std::max(covered.x + covered.width, n.x + n.width);
        const int bottom = std::max(covered.y + covered.height, n.y + n.height);
        covered = {left, top, right - left, bottom - top};
    }
    return {covered.x, covered.y, covered.width, covered.height};
}

void WindowPicture::redraw_overlays(const PixelRect& clip) {
    if (bar_layout_.empty() && notices_layout_.empty()) return;
    SDL_Surface* surface = window_surface_;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const PixelTarget target = target_of(*surface);
    draw_bar(target, bar_layout_, drawn_.bar, language_, clip);
    draw_notices(target, notices_layout_, clip);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

PixelBox WindowPicture::screen_under(const PixelRect& rect) const {
    const PixelRect& picture = scaler_.picture();
    if (rect.width <= 0 || rect.height <= 0 || picture.width <= 0 || picture.height <= 0) return {};
    if (rect.x < picture.x || rect.y < picture.y || rect.x + rect.width > picture.x + picture.width ||
        rect.y + rect.height > picture.y + picture.height) {
        return {};
    }
    const auto down = [](long long offset, int screen, int target) { return int(offset * screen / target); };
    const auto up = [](long long offset, int screen, int target) {
        return int((offset * screen + target - 1) / target);
    };
    return {std::max(down(rect.x - picture.x, Surface::width, picture.width) - 1, 0),
            std::max(down(rect.y - picture.y, Surface::height, picture.height) - 1, 0),
            std::min(up(rect.x + rect.width - picture.x, Surface::width, picture.width) + 1, Surface::width),
            std::min(up(rect.y + rect.height - picture.y, Surface::height, picture.height) + 1, Surface::height)};
}

SDL_Rect WindowPicture::render_picture(PixelBox box, bool whole_window) {
    SDL_Surface* surface = window_surface_;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return {};
    const PixelTarget target = target_of(*surface);
    PixelRect changed{};
    update_rects_.clear();
    if (whole_window) {
        scaler_.render_all(shown_, target);
    } else {
        changed = scaler_.render_changes(shown_, changed_, box, target, &update_rects_);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    changed_.rendered(box.top, box.bottom);
    return {changed.x, changed.y, changed.width, changed.height};
}

// Small rectangles (an animation's step) go through plain PutImages, which
// need no reply; large ones (the first frame, a resize) through SDL's
// shared-memory update, which copies nothing through the connection.
void WindowPicture::send(const SDL_Rect& rect) {
    const long long area = static_cast<long long>(rect.w) * rect.h;
    const long long window_area = static_cast<long long>(window_surface_->w) * window_surface_->h;
    const PixelRect whole{rect.x, rect.y, rect.w, rect.h};
    if (x11_ && area * 4 <= window_area && x11_->put(*window_surface_, std::span(&whole, 1))) return;
    SDL_UpdateWindowSurfaceRects(&window_, &rect, 1);
}

void WindowPicture::send_update() {
    if (update_rects_.empty()) return;
    const long long window_area = static_cast<long long>(window_surface_->w) * window_surface_->h;
    if (x11_ && update_rects_.area() * 4 <= window_area && x11_->put(*window_surface_, update_rects_.rects())) return;
    const PixelRect bounds = update_rects_.bounds();
    const SDL_Rect rect{bounds.x, bounds.y, bounds.width, bounds.height};
    SDL_UpdateWindowSurfaceRects(&window_, &rect, 1);
}

}  // namespace veludra
