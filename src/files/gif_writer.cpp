#include "files/gif_writer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "hosts/common/tick_clock.h"

namespace veludra {
namespace {

// A GIF's delay field holds at most 65535 hundredths.
constexpr std::int64_t longest_delay = 65535;
// Browsers show delays of 0 or 1 hundredth as 10.
constexpr std::int64_t shortest_delay = 2;

void put_u16(std::vector<std::uint8_t>& out, int value) {
    out.push_back(std::uint8_t(value & 0xFF));
    out.push_back(std::uint8_t((value >> 8) & 0xFF));
}

void send(const ByteSink& sink, const std::vector<std::uint8_t>& bytes) {
    sink(std::as_bytes(std::span(bytes)));
}

// A pixel that stays as it was, in choose_transparent's input.
constexpr std::uint8_t staying_mark = 0x80;

// Writes each staying pixel (marked staying_mark over its own colour) as
// its colour or as the transparent index, whichever gives the fewest
// changes of value along the rows: fewer, longer runs are what LZW codes
// in fewest bits. Making every staying pixel transparent cuts the runs of
// background that an erased or redrawn figure leaves in two; keeping
// every one is the plain frame. Dynamic programming over the pixels, with
// two states, the value the pixel before was given; ties keep the colour.
// Returns the runs of the result.
long choose_transparent(std::vector<std::uint8_t>& pixels, std::uint8_t transparent,
                        std::vector<std::uint8_t>& choices) {
    if (pixels.empty()) return 0;
    // choices[i]: bit s set when pixel i in state s follows pixel i - 1 in
    // state 1 (state 0 is the own colour, state 1 transparent).
    choices.resize(pixels.size());
    constexpr long never = 1L << 40;
    const auto own_of = [](std::uint8_t pixel) { return std::uint8_t(pixel & ~staying_mark); };
    long cost0 = 0;
    long cost1 = (pixels[0] & staying_mark) ? 0 : never;
    std::uint8_t value0 = own_of(pixels[0]);
    std::uint8_t value1 = (pixels[0] & staying_mark) ? transparent : value0;
    choices[0] = 0;
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        const std::uint8_t own = own_of(pixels[i]);
        const bool staying = (pixels[i] & staying_mark) != 0;
        const long own_from0 = cost0 + (value0 != own);
        const long own_from1 = cost1 + (value1 != own);
        const long clear_from0 = cost0 + (value0 != transparent);
        const long clear_from1 = cost1 + (value1 != transparent);
        const bool own_after1 = own_from1 < own_from0;
        const bool clear_after1 = clear_from1 < clear_from0;
        cost0 = own_after1 ? own_from1 : own_from0;
        cost1 = staying ? (clear_after1 ? clear_from1 : clear_from0) : never;
        choices[i] = std::uint8_t(own_after1 | (staying && clear_after1) << 1);
        value0 = own;
        value1 = staying ? transparent : own;
    }
    int state = cost1 < cost0 ? 1 : 0;
    const long runs = std::min(cost0, cost1) + 1;
    for (std::size_t i = pixels.size(); i-- > 0;) {
        const int before = (choices[i] >> state) & 1;
        pixels[i] = state == 1 ? transparent : own_of(pixels[i]);
        state = before;
    }
    return runs;
}

}  // namespace

void GifColourSurvey::frame(const Surface& surface, const PixelBox& changed, std::int64_t /*tick*/) {
    const PixelBox box = first_ ? PixelBox{0, 0, Surface::width, Surface::height} : changed;
    first_ = false;
    std::array<std::int64_t, 16> drawn{};
    for (int y = box.top; y < box.bottom; ++y) {
        const std::uint8_t* now = surface.row(y);
        std::uint8_t* was = shown_.row(y);
        for (int x = box.left; x < box.right; ++x) {
            if (now[x] == was[x]) continue;
            ++drawn[now[x]];
            was[x] = now[x];
        }
    }
    for (std::size_t colour = 0; colour < drawn.size(); ++colour) {
        frames_[colour] += drawn[colour] > 0;
        pixels_[colour] += drawn[colour];
    }
}

GifColourOrder GifColourSurvey::order() const {
    std::array<std::uint8_t, 16> by_use{};
    std::iota(by_use.begin(), by_use.end(), std::uint8_t{0});
    std::stable_sort(by_use.begin(), by_use.end(), [&](std::uint8_t a, std::uint8_t b) {
        if (frames_[a] != frames_[b]) return frames_[a] > frames_[b];
        return pixels_[a] > pixels_[b];
    });
    GifColourOrder order{};
    for (std::size_t index = 0; index < by_use.size(); ++index) order[by_use[index]] = std::uint8_t(index);
    return order;
}

GifWriter::GifWriter(ByteSink sink, const ImageStyle& style, double speed, double hold_s, const GifColourOrder& order)
    : sink_(std::move(sink)),
      style_(style),
      speed_(speed),
      hold_hundredths_(std::llround(hold_s * 100)),
      order_(order) {
    static const char signature[] = "GIF89a";
    bytes_.assign(signature, signature + 6);
    put_u16(bytes_, Surface::width * style_.scale);
    put_u16(bytes_, Surface::height * style_.scale);
    // A global table of 16 colours (size field 3), 4 bits of colour
    // resolution, background 0, square pixels.
    bytes_.insert(bytes_.end(), {0xB3, 0, 0});
    const Palette& palette = palette_of(style_.ink);
    std::array<std::uint32_t, 16> table{};
    for (std::size_t colour = 0; colour < table.size(); ++colour) table[order_[colour]] = palette[colour];
    for (const std::uint32_t rgb : table) {
        bytes_.insert(bytes_.end(), {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb)});
    }
    // Loop for ever: the NETSCAPE2.0 application block, count 0.
    static const char netscape[] = "NETSCAPE2.0";
    bytes_.insert(bytes_.end(), {0x21, 0xFF, 11});
    bytes_.insert(bytes_.end(), netscape, netscape + 11);
    bytes_.insert(bytes_.end(), {3, 1, 0, 0, 0});
    send(sink_, bytes_);
}

std::int64_t GifWriter::hundredths_at(std::int64_t tick) const {
    const double hundredths_per_tick = double(hundredths_per_day) / double(ticks_per_day);
    return std::llround(double(tick) * hundredths_per_tick / speed_);
}

void GifWriter::put_encoded(int left, int top, int width, int height, const std::vector<std::uint8_t>& data,
                            int delay_hundredths, int transparent) {
    bytes_.clear();
    // The graphics control block: disposal "do not dispose" (1), the
    // transparency flag, the delay, the transparent index.
    bytes_.insert(bytes_.end(), {0x21, 0xF9, 4, std::uint8_t(1 << 2 | (transparent != no_transparency ? 1 : 0))});
    put_u16(bytes_, delay_hundredths);
    bytes_.insert(bytes_.end(), {std::uint8_t(transparent != no_transparency ? transparent : 0), 0});
    // The image descriptor, without a local table or interlacing.
    bytes_.push_back(0x2C);
    put_u16(bytes_, left);
    put_u16(bytes_, top);
    put_u16(bytes_, width);
    put_u16(bytes_, height);
    bytes_.push_back(0);
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    send(sink_, bytes_);
    ++frames_written_;
}

void GifWriter::put_image(int left, int top, int width, int height, std::span<const std::uint8_t> pixels,
                          int delay_hundredths, int transparent) {
    const std::uint8_t highest = pixels.empty() ? 0 : *std::max_element(pixels.begin(), pixels.end());
    plain_codes_.clear();
    lzw_.encode(pixels, GifLzw::min_code_size_for(highest), plain_codes_);
    put_encoded(left, top, width, height, plain_codes_, delay_hundredths, transparent);
}

void GifWriter::keep_source(const Surface& surface, const PixelBox& box) {
    for (int y = box.top; y < box.bottom; ++y) {
        std::copy(surface.row(y) + box.left, surface.row(y) + box.right, pending_source_.row(y) + box.left);
    }
}

void GifWriter::write_pending(std::int64_t delay_hundredths) {
    int left = pending_box_.left * style_.scale;
    int top = pending_box_.top * style_.scale;
    const IndexedImage& image = pending_image_;
    const int delay = int(std::min(delay_hundredths, longest_delay));
    if (first_) {
        plain_.resize(image.pixels.size());
        std::transform(image.pixels.begin(), image.pixels.end(), plain_.begin(),
                       [&](std::uint8_t colour) { return order_[colour]; });
        put_image(left, top, image.width, image.height, plain_, delay, no_transparency);
    } else {
        // What the frames so far show there, against what this one brings.
        const IndexedImage before = render_image(shown_, pending_box_, style_);
        int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
        unsigned used = 0;  // GIF indices of the pixels that change
        for (int y = 0; y < image.height; ++y) {
            const std::uint8_t* now_row = &image.pixels[std::size_t(y) * std::size_t(image.width)];
            const std::uint8_t* before_row = &before.pixels[std::size_t(y) * std::size_t(image.width)];
            for (int x = 0; x < image.width; ++x) {
                if (now_row[x] == before_row[x]) continue;
                used |= 1u << order_[now_row[x]];
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                if (y0 > y) y0 = y;
                y1 = y;
            }
        }
        if (x1 < 0) x0 = x1 = y0 = y1 = 0;  // nothing changes: one pixel as it was carries the delay
        // The transparent index: the lowest the changing pixels leave free,
        // so that it raises the frame's highest index the least.
        int transparent = no_transparency;
        for (int index = 0; index < 16 && used != 0; ++index) {
            if ((used & (1u << index)) == 0) {
                transparent = index;
                break;
            }
        }
        const int width = x1 - x0 + 1;
        const int height = y1 - y0 + 1;
        plain_.resize(std::size_t(width) * std::size_t(height));
        marked_.resize(plain_.size());
        std::uint8_t highest_plain = 0;
        bool any_staying = false;
        long plain_runs = 1;
        std::size_t out = 0;
        for (int y = y0; y <= y1; ++y) {
            const std::uint8_t* now_row = &image.pixels[std::size_t(y) * std::size_t(image.width)];
            const std::uint8_t* before_row = &before.pixels[std::size_t(y) * std::size_t(image.width)];
            for (int x = x0; x <= x1; ++x, ++out) {
                const std::uint8_t now = order_[now_row[x]];
                const bool staying = now_row[x] == before_row[x];
                any_staying |= staying;
                plain_runs += out > 0 && plain_[out - 1] != now;
                plain_[out] = now;
                highest_plain = std::max(highest_plain, now);
                marked_[out] = staying ? std::uint8_t(now | staying_mark) : now;
            }
        }
        // Where transparency halves the runs it wins, and the plain form
        // is not encoded; otherwise both are, the smaller kept: fewer runs
        // need not mean fewer bytes, since the transparent index may widen
        // the codes.
        const long marked_runs = transparent != no_transparency && any_staying
                                     ? choose_transparent(marked_, std::uint8_t(transparent), choices_)
                                     : plain_runs;
        bool transparency_pays = false;
        if (marked_runs < plain_runs) {
            const std::uint8_t highest = std::max(highest_plain, std::uint8_t(transparent));
            marked_codes_.clear();
            lzw_.encode(marked_, GifLzw::min_code_size_for(highest), marked_codes_);
            transparency_pays = true;
        }
        if (2 * marked_runs > plain_runs) {
            plain_codes_.clear();
            lzw_.encode(plain_, GifLzw::min_code_size_for(highest_plain), plain_codes_);
            transparency_pays = transparency_pays && marked_codes_.size() < plain_codes_.size();
        }
        const std::vector<std::uint8_t>& codes = transparency_pays ? marked_codes_ : plain_codes_;
        left += x0;
        top += y0;
        put_encoded(left, top, width, height, codes, delay, transparency_pays ? transparent : no_transparency);
    }
    for (int y = pending_box_.top; y < pending_box_.bottom; ++y) {
        std::copy(pending_source_.row(y) + pending_box_.left, pending_source_.row(y) + pending_box_.right,
                  shown_.row(y) + pending_box_.left);
    }
    first_ = false;
    // A delay longer than the field holds goes on in frames of one pixel
    // that changes nothing.
    for (std::int64_t rest = delay_hundredths - longest_delay; rest > 0; rest -= longest_delay) {
        const PixelBox source{left / style_.scale, top / style_.scale, left / style_.scale + 1, top / style_.scale + 1};
        const std::uint8_t same[] = {
            order_[render_image(shown_, source, style_).at(left % style_.scale, top % style_.scale)]};
        put_image(left, top, 1, 1, same, int(std::min(rest, longest_delay)), no_transparency);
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
    bytes_.assign({0x3B});
    send(sink_, bytes_);
}

}  // namespace veludra
