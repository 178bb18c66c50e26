#include "files/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "hosts/common/tick_clock.h"
#include "screen/host.h"

namespace veludra {
namespace {

// A GIF's delay field holds at most 65535 hundredths.
constexpr std::int64_t longest_delay = 65535;
// Browsers show delays of 0 or 1 hundredth as 10.
constexpr std::int64_t shortest_delay = 2;

[[noreturn]] void gif_failed(int error) {
    throw HostError(std::string("cannot encode the GIF: ") + GifErrorString(error));
}

}  // namespace

GifWriter::GifWriter(ByteSink sink, const ImageStyle& style, double speed, double hold_s)
    : sink_(std::move(sink)),
      style_(style),
      speed_(speed),
      hold_hundredths_(std::llround(hold_s * 100)) {
    int error = 0;
    gif_ = EGifOpen(this, &GifWriter::write_bytes, &error);
    if (gif_ == nullptr) gif_failed(error);
    EGifSetGifVersion(gif_, true);

    const Palette& palette = palette_of(style_.ink);
    std::array<GifColorType, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i] = {static_cast<GifByteType>(palette[i] >> 16), static_cast<GifByteType>(palette[i] >> 8),
                      static_cast<GifByteType>(palette[i])};
    }
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    if (map == nullptr) gif_failed(E_GIF_ERR_NOT_ENOUGH_MEM);
    // The screen descriptor keeps a copy of the map.
    const int described = EGifPutScreenDesc(gif_, Surface::width * style_.scale, Surface::height * style_.scale,
                                            4, 0, map);
    GifFreeMapObject(map);
    check(described);

    // Loop for ever: the NETSCAPE2.0 application block, count 0.
    static const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType forever[] = {1, 0, 0};
    check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
    check(EGifPutExtensionBlock(gif_, sizeof netscape, netscape));
    check(EGifPutExtensionBlock(gif_, sizeof forever, forever));
    check(EGifPutExtensionTrailer(gif_));
}

GifWriter::~GifWriter() {
    if (gif_ != nullptr) {
        // An unfinished file: nothing more reaches the sink.
        failed_ = true;
        int error = 0;
        EGifCloseFile(gif_, &error);
    }
}

int GifWriter::write_bytes(GifFileType* gif, const unsigned char* bytes, int length) {
    auto* self = static_cast<GifWriter*>(gif->UserData);
    if (self->failed_) return 0;
    try {
        self->sink_(std::as_bytes(std::span(bytes, std::size_t(length))));
    } catch (...) {
        self->sink_error_ = std::current_exception();
        self->failed_ = true;
        return 0;
    }
    return length;
}

void GifWriter::check(int result) {
    if (result == GIF_OK) return;
    if (sink_error_) std::rethrow_exception(sink_error_);
    gif_failed(gif_->Error);
}

std::int64_t GifWriter::hundredths_at(std::int64_t tick) const {
    const double hundredths_per_tick = double(hundredths_per_day) / double(ticks_per_day);
    return std::llround(double(tick) * hundredths_per_tick / speed_);
}

void GifWriter::put_image(int left, int top, IndexedImage& image, int delay_hundredths, int transparent) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay_hundredths;
    control.TransparentColor = transparent;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension));
    check(EGifPutImageDesc(gif_, left, top, image.width, image.height, false, nullptr));
    for (int y = 0; y < image.height; ++y) {
        check(EGifPutLine(gif_, &image.pixels[std::size_t(y) * std::size_t(image.width)], image.width));
    }
    ++frames_written_;
}

void GifWriter::keep_source(const Surface& surface, const PixelBox& box) {
    for (int y = box.top; y < box.bottom; ++y) {
        std::copy(surface.row(y) + box.left, surface.row(y) + box.right, pending_source_.row(y) + box.left);
    }
}

void GifWriter::write_pending(std::int64_t delay_hundredths) {
    int left = pending_box_.left * style_.scale;
    int top = pending_box_.top * style_.scale;
    IndexedImage image = std::move(pending_image_);
    int transparent = NO_TRANSPARENT_COLOR;
    if (!first_) {
        // What the frames so far show there, against what this one brings.
        const IndexedImage before = render_image(shown_, pending_box_, style_);
        int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
        unsigned used = 0;                 // colours of the pixels that change
        std::array<long, 16> staying{};    // colours of those that stay
        for (int y = 0; y < image.height; ++y) {
            const std::uint8_t* now_row = &image.pixels[std::size_t(y) * std::size_t(image.width)];
            const std::uint8_t* before_row = &before.pixels[std::size_t(y) * std::size_t(image.width)];
            for (int x = 0; x < image.width; ++x) {
                const std::uint8_t now = now_row[x];
                if (now == before_row[x]) {
                    ++staying[now];
                    continue;
                }
                used |= 1u << now;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                if (y0 > y) y0 = y;
                y1 = y;
            }
        }
        if (x1 < 0) {
            // Nothing changes: one pixel as it was carries the delay.
            x0 = x1 = 0;
            y0 = y1 = 0;
        }
        // The transparent colour: of those the changing pixels leave free,
        // the one most of the staying pixels have already, so that making
        // the others transparent only lengthens runs that are there.
        int unused = 16;
        for (int colour = 0; colour < 16; ++colour) {
            if ((used & (1u << colour)) == 0 && (unused == 16 || staying[colour] > staying[unused])) unused = colour;
        }
        IndexedImage plain{x1 - x0 + 1, y1 - y0 + 1, {}};
        plain.pixels.resize(std::size_t(plain.width) * std::size_t(plain.height));
        IndexedImage marked = plain;
        const std::uint8_t mark_colour = unused < 16 ? std::uint8_t(unused) : 0;
        long plain_runs = 0;
        long marked_runs = 0;
        std::uint8_t last_plain = image.at(x0, y0);
        std::uint8_t last_marked = last_plain;
        std::size_t out = 0;
        for (int y = y0; y <= y1; ++y) {
            const std::uint8_t* now_row = &image.pixels[std::size_t(y) * std::size_t(image.width)];
            const std::uint8_t* before_row = &before.pixels[std::size_t(y) * std::size_t(image.width)];
            for (int x = x0; x <= x1; ++x, ++out) {
                const std::uint8_t now = now_row[x];
                const std::uint8_t mark = now == before_row[x] && unused < 16 ? mark_colour : now;
                plain_runs += now != last_plain;
                marked_runs += mark != last_marked;
                last_plain = now;
                last_marked = mark;
                plain.pixels[out] = now;
                marked.pixels[out] = mark;
            }
        }
        // Transparency helps where the staying pixels are of many colours
        // (a figure redrawn in a large box) and hurts where they are the
        // background that the changing ones also paint (an erased piece):
        // fewer runs of one colour is what giflib's compression likes, so
        // the frame takes the form with fewer.
        IndexedImage cut;
        if (unused < 16 && used != 0 && marked_runs < plain_runs) {
            cut = std::move(marked);
            transparent = unused;
        } else {
            cut = std::move(plain);
        }
        image = std::move(cut);
        left += x0;
        top += y0;
    }
    for (int y = pending_box_.top; y < pending_box_.bottom; ++y) {
        std::copy(pending_source_.row(y) + pending_box_.left, pending_source_.row(y) + pending_box_.right,
                  shown_.row(y) + pending_box_.left);
    }
    first_ = false;
    // A delay longer than the field holds goes on in frames of one pixel
    // that changes nothing.
    put_image(left, top, image, int(std::min(delay_hundredths, longest_delay)), transparent);
    for (std::int64_t rest = delay_hundredths - longest_delay; rest > 0; rest -= longest_delay) {
        IndexedImage same{1, 1, {render_image(shown_, {left / style_.scale, top / style_.scale, left / style_.scale + 1,
                                                       top / style_.scale + 1}, style_).at(left % style_.scale, top % style_.scale)}};
        put_image(left, top, same, int(std::min(rest, longest_delay)), NO_TRANSPARENT_COLOR);
    }
    pending_ = false;
}

void GifWriter::frame(const Surface& surface, const PixelBox& changed, std::int64_t tick) {
    const PixelBox box = affected_box(changed, style_);
    if (box.empty()) return;
    if (pending_ && hundredths_at(tick) - hundredths_at(pending_tick_) < shortest_delay) {
        // Too soon after the pending frame: it shows this screen instead, so
        // the pending frame's start and the total stay as they were.
        pending_box_ = pending_box_.united(box);
        pending_image_ = render_image(surface, pending_box_, style_);
        keep_source(surface, pending_box_);
        return;
    }
    if (pending_) write_pending(hundredths_at(tick) - hundredths_at(pending_tick_));
    pending_ = true;
    pending_box_ = box;
    pending_image_ = render_image(surface, box, style_);
    keep_source(surface, box);
    pending_tick_ = tick;
}

void GifWriter::end(std::int64_t tick) {
    if (pending_) write_pending(hundredths_at(tick) - hundredths_at(pending_tick_) + hold_hundredths_);
    int error = 0;
    GifFileType* gif = gif_;
    gif_ = nullptr;
    if (EGifCloseFile(gif, &error) != GIF_OK) {
        if (sink_error_) std::rethrow_exception(sink_error_);
        gif_failed(error);
    }
    if (sink_error_) std::rethrow_exception(sink_error_);
}

}  // namespace veludra
