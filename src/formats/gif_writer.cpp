#include "formats/gif_writer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>

#include "session/tick_clock.h"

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

// Output pixels in screen colours: `height` rows of `width`, each `stride`
// after the one before.
struct PixelRows {
    const std::uint8_t* first = nullptr;
    std::size_t stride = 0;
    int width = 0;
    int height = 0;
    const std::uint8_t* row(int y) const { return first + std::size_t(y) * stride; }
};

// The output pixels of `box` of `surface`: the surface's own at scale 1
// (which renders every pixel as it is), else rendered into `image`.
PixelRows rows_of(const Surface& surface, const PixelBox& box, const ImageStyle& style, IndexedImage& image) {
    if (style.scale == 1) return {surface.row(box.top) + box.left, Surface::width, box.width(), box.height()};
    render_image(surface, box, style, image);
    return {image.pixels.data(), std::size_t(image.width), image.width, image.height};
}

// Eight pixels at once, to skip the long stretches that do not matter. A
// word's first byte is its lowest, as on the machines the program runs on.
static_assert(std::endian::native == std::endian::little);
std::uint64_t eight_at(const std::uint8_t* pixels) {
    std::uint64_t word;
    std::memcpy(&word, pixels, sizeof word);
    return word;
}
constexpr std::uint64_t eight_of(std::uint8_t value) { return 0x0101010101010101u * value; }
// The high bit of each byte of the word that is not zero.
constexpr std::uint64_t nonzero_bytes(std::uint64_t word) {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Fu;
    return (((word & low7) + low7) | word) & ~low7;
}
constexpr std::uint64_t zero_bytes(std::uint64_t word) { return ~nonzero_bytes(word) & 0x8080808080808080u; }
// The pixels before the first byte marked in `ends` (at most 8).
int before_first(std::uint64_t ends) { return ends == 0 ? 8 : std::countr_zero(ends) / 8; }

// The first x in [from, to) where rows a and b differ, else to. Most rows
// of a box are as they were, which memcmp tells fastest.
int first_difference(const std::uint8_t* a, const std::uint8_t* b, int from, int to) {
    if (from >= to || std::memcmp(a + from, b + from, std::size_t(to - from)) == 0) return to;
    int x = from;
    for (; x + 8 <= to; x += 8) {
        if (const std::uint64_t differ = eight_at(a + x) ^ eight_at(b + x); differ != 0) {
            return x + std::countr_zero(differ) / 8;
        }
    }
    while (x < to && a[x] == b[x]) ++x;
    return x;
}

// The last x in [from, to) where rows a and b differ, else from - 1.
int last_difference(const std::uint8_t* a, const std::uint8_t* b, int from, int to) {
    int x = to;
    for (; x - 8 >= from; x -= 8) {
        if (const std::uint64_t differ = eight_at(a + x - 8) ^ eight_at(b + x - 8); differ != 0) {
            return x - 1 - std::countl_zero(differ) / 8;
        }
    }
    while (x > from && a[x - 1] == b[x - 1]) --x;
    return x - 1;
}

// The box of the pixels of `now` that differ from `before`, empty when
// none does.
PixelBox changes_between(const PixelRows& now, const PixelRows& before) {
    PixelBox changes{now.width, now.height, 0, 0};
    for (int y = 0; y < now.height; ++y) {
        const std::uint8_t* a = now.row(y);
        const std::uint8_t* b = before.row(y);
        const int first = first_difference(a, b, 0, now.width);
        if (first == now.width) continue;
        changes.left = std::min(changes.left, first);
        changes.right = std::max(changes.right, last_difference(a, b, first, now.width) + 1);
        changes.top = std::min(changes.top, y);
        changes.bottom = y + 1;
    }
    return changes;
}

// The box's pixels, row after row, as stretches (in GIF indices): a
// stretch goes on while the pixel has its colour and changes or stays as
// it does.
void stretches_of(const PixelRows& now, const PixelRows& before, const PixelBox& box, const GifColourOrder& order,
                  std::vector<GifStretch>& stretches) {
    stretches.clear();
    Colour colour = 0;
    bool staying = false;
    std::uint32_t length = 0;
    for (int y = box.top; y < box.bottom; ++y) {
        const std::uint8_t* a = now.row(y);
        const std::uint8_t* b = before.row(y);
        int x = box.left;
        while (x < box.right) {
            if (length > 0) {
                // As long as the stretch goes on, eight pixels at a time:
                // it ends at a pixel of another colour, or one that stays
                // where it changed (or changes where it stayed).
                const std::uint64_t same = eight_of(colour);
                const int start = x;
                for (int goes_on = 8; goes_on == 8 && x + 8 <= box.right; x += goes_on) {
                    const std::uint64_t other = eight_at(a + x) ^ same;
                    const std::uint64_t was_other = eight_at(b + x) ^ same;
                    goes_on = before_first(staying ? nonzero_bytes(other | was_other)
                                                   : nonzero_bytes(other) | zero_bytes(was_other));
                }
                while (x < box.right && a[x] == colour && (b[x] == colour) == staying) ++x;
                length += std::uint32_t(x - start);
                if (x == box.right) break;
                stretches.push_back({length, order[colour], staying});
            }
            colour = a[x];
            staying = b[x] == colour;
            length = 1;
            ++x;
        }
    }
    if (length > 0) stretches.push_back({length, order[colour], staying});
}

// The runs of the stretches' pixels, each as its colour or, where
// `transparent[i]`, as the transparent index.
template <typename Transparent>
void runs_of(const std::vector<GifStretch>& stretches, std::uint8_t transparent_index, Transparent transparent,
             std::vector<PixelRun>& runs) {
    runs.clear();
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        const std::uint8_t pixel = transparent(i) ? transparent_index : stretches[i].pixel;
        if (!runs.empty() && runs.back().pixel == pixel) {
            runs.back().length += stretches[i].length;
        } else {
            runs.push_back({stretches[i].length, pixel});
        }
    }
}

// Makes each staying stretch its colour or transparent (choices[i] = 1),
// whichever gives the fewest changes of value along the rows: fewer,
// longer runs are what LZW codes in fewest bits. Making every staying
// pixel transparent cuts the runs of background that an erased or redrawn
// figure leaves in two; keeping every one is the plain frame. Dynamic
// programming over the stretches (inside one, a change of choice only
// adds changes), with two states, the value the stretch before was given;
// ties keep the colour. Returns the runs of the result.
long choose_transparent(const std::vector<GifStretch>& stretches, std::uint8_t transparent,
                        std::vector<std::uint8_t>& choices) {
    if (stretches.empty()) return 0;
    // choices[i]: bit s set when stretch i in state s follows stretch i - 1
    // in state 1 (state 0 is the own colour, state 1 transparent, where
    // the value is always `transparent`).
    choices.resize(stretches.size());
    constexpr long never = 1L << 40;
    long cost0 = 0;
    long cost1 = stretches[0].staying ? 0 : never;
    std::uint8_t value0 = stretches[0].pixel;
    choices[0] = 0;
    for (std::size_t i = 1; i < stretches.size(); ++i) {
        const std::uint8_t own = stretches[i].pixel;
        const long own_from0 = cost0 + (value0 != own);
        const long own_from1 = cost1 + (transparent != own);
        const long clear_from0 = cost0 + (value0 != transparent);
        const bool own_after1 = own_from1 < own_from0;
        const bool clear_after1 = cost1 < clear_from0;
        cost0 = own_after1 ? own_from1 : own_from0;
        cost1 = stretches[i].staying ? (clear_after1 ? cost1 : clear_from0) : never;
        choices[i] = std::uint8_t(own_after1 | (stretches[i].staying && clear_after1) << 1);
        value0 = own;
    }
    int state = cost1 < cost0 ? 1 : 0;
    const long runs = std::min(cost0, cost1) + 1;
    for (std::size_t i = stretches.size(); i-- > 0;) {
        const int before = (choices[i] >> state) & 1;
        choices[i] = std::uint8_t(state);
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
        const int first = first_difference(now, was, box.left, box.right);
        if (first == box.right) continue;
        const int last = last_difference(now, was, first, box.right);
        for (int x = first; x <= last; ++x) {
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
    const PaletteRgb& palette = palette_rgb_of(style_.palette);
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

void GifWriter::put_image(int left, int top, int width, int height, std::span<const PixelRun> runs,
                          int delay_hundredths, int transparent) {
    std::uint8_t highest = 0;
    for (const PixelRun& run : runs) highest = std::max(highest, run.pixel);
    plain_codes_.clear();
    lzw_.encode(runs, GifLzw::min_code_size_for(highest), plain_codes_);
    put_encoded(left, top, width, height, plain_codes_, delay_hundredths, transparent);
}

namespace {

std::uint8_t highest_of(const std::vector<PixelRun>& runs) {
    std::uint8_t highest = 0;
    for (const PixelRun& run : runs) highest = std::max(highest, run.pixel);
    return highest;
}

}  // namespace

// The first frame is the whole box as it is; each later one only the
// pixels that change, cut to their box, in the smaller of its two forms.
void GifWriter::encode_pending(const Surface& surface) {
    const int left = pending_box_.left * style_.scale;
    const int top = pending_box_.top * style_.scale;
    const PixelRows now = rows_of(surface, pending_box_, style_, now_image_);
    if (first_) {
        plain_.clear();
        for (int y = 0; y < now.height; ++y) append_runs({now.row(y), std::size_t(now.width)}, plain_);
        for (PixelRun& run : plain_) run.pixel = order_[run.pixel];
        image_ = {left, top, now.width, now.height, no_transparency};
        image_codes_.clear();
        lzw_.encode(plain_, GifLzw::min_code_size_for(highest_of(plain_)), image_codes_);
        show(surface);
        return;
    }
    const PixelRows before = rows_of(shown_, pending_box_, style_, before_image_);
    PixelBox box = changes_between(now, before);
    // Nothing changes: one pixel as it was carries the delay.
    if (box.empty()) box = {0, 0, 1, 1};
    stretches_of(now, before, box, order_, stretches_);
    // The transparent index: the lowest the changing pixels leave free,
    // so that it raises the frame's highest index the least.
    unsigned used = 0;
    bool any_staying = false;
    for (const GifStretch& stretch : stretches_) {
        if (stretch.staying) {
            any_staying = true;
        } else {
            used |= 1u << stretch.pixel;
        }
    }
    int transparent = no_transparency;
    for (int index = 0; index < 16 && used != 0; ++index) {
        if ((used & (1u << index)) == 0) {
            transparent = index;
            break;
        }
    }
    runs_of(stretches_, 0, [](std::size_t) { return false; }, plain_);
    const long plain_runs = long(plain_.size());
    const long marked_runs = transparent != no_transparency && any_staying
                                 ? choose_transparent(stretches_, std::uint8_t(transparent), choices_)
                                 : plain_runs;
    // Where transparency halves the runs it wins, and the plain form is not
    // encoded; otherwise both are, the smaller kept: fewer runs need not
    // mean fewer bytes, since the transparent index may widen the codes.
    bool transparency_pays = false;
    if (marked_runs < plain_runs) {
        runs_of(stretches_, std::uint8_t(transparent), [&](std::size_t i) { return choices_[i] != 0; }, marked_);
        marked_codes_.clear();
        lzw_.encode(marked_, GifLzw::min_code_size_for(highest_of(marked_)), marked_codes_);
        transparency_pays = true;
    }
    if (2 * marked_runs > plain_runs) {
        image_codes_.clear();
        lzw_.encode(plain_, GifLzw::min_code_size_for(highest_of(plain_)), image_codes_);
        transparency_pays = transparency_pays && marked_codes_.size() < image_codes_.size();
    }
    if (transparency_pays) std::swap(image_codes_, marked_codes_);
    image_ = {left + box.left, top + box.top, box.width(), box.height(),
              transparency_pays ? transparent : no_transparency};
    show(surface);
}

void GifWriter::show(const Surface& surface) {
    const PixelBox& box = pending_box_;
    if (!first_) {
        shown_before_.resize(std::size_t(box.width()) * std::size_t(box.height()));
        for (int y = box.top; y < box.bottom; ++y) {
            std::copy(shown_.row(y) + box.left, shown_.row(y) + box.right,
                      shown_before_.begin() + std::ptrdiff_t(y - box.top) * box.width());
        }
    }
    for (int y = box.top; y < box.bottom; ++y) {
        std::copy(surface.row(y) + box.left, surface.row(y) + box.right, shown_.row(y) + box.left);
    }
}

void GifWriter::unshow() {
    if (first_) return;
    const PixelBox& box = pending_box_;
    for (int y = box.top; y < box.bottom; ++y) {
        const auto row = shown_before_.begin() + std::ptrdiff_t(y - box.top) * box.width();
        std::copy(row, row + box.width(), shown_.row(y) + box.left);
    }
}

void GifWriter::write_pending(std::int64_t delay_hundredths) {
    put_encoded(image_.left, image_.top, image_.width, image_.height, image_codes_,
                int(std::min(delay_hundredths, longest_delay)), image_.transparent);
    first_ = false;
    // A delay longer than the field holds goes on in frames of one pixel
    // that changes nothing.
    for (std::int64_t rest = delay_hundredths - longest_delay; rest > 0; rest -= longest_delay) {
        const int x = image_.left, y = image_.top;
        const PixelBox source{x / style_.scale, y / style_.scale, x / style_.scale + 1, y / style_.scale + 1};
        const PixelRun same[] = {
            {1, order_[render_image(shown_, source, style_).at(x % style_.scale, y % style_.scale)]}};
        put_image(x, y, 1, 1, same, int(std::min(rest, longest_delay)), no_transparency);
    }
    pending_ = false;
}

void GifWriter::frame(const Surface& surface, const PixelBox& changed, std::int64_t tick) {
    const PixelBox box = affected_box(changed, style_);
    if (box.empty()) return;
    if (pending_ && hundredths_at(tick) - hundredths_at(pending_tick_) < shortest_delay) {
        // Too soon after the pending frame: it shows this screen instead, so
        // the pending frame's start and the total stay as they were.
        unshow();
        pending_box_ = pending_box_.united(box);
        encode_pending(surface);
        return;
    }
    if (pending_) write_pending(hundredths_at(tick) - hundredths_at(pending_tick_));
    pending_ = true;
    pending_box_ = box;
    pending_tick_ = tick;
    encode_pending(surface);
}

void GifWriter::end(std::int64_t tick) {
    if (pending_) {
        const std::int64_t delay = hundredths_at(tick) - hundredths_at(pending_tick_) + hold_hundredths_;
        write_pending(std::min(delay, last_frame_cap_hundredths_.value_or(delay)));
    }
    bytes_.assign({0x3B});
    send(sink_, bytes_);
}

}  // namespace veludra
