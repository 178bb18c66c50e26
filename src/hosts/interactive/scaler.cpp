/*
 * Turns a 640 x 480 picture of palette indices into a target's pixels, rewriting only what
 * changed. For each change, take_changes brings the shown copy up to date and notes a run per
 * source row, render_changes rewrites the target columns that read those runs, and rendered then
 * forgets them. The geometry is worked out beforehand in place, as sample taps and two lookup
 * tables; until it has run, render draws nothing and render_all gives plain black. Full and
 * partial drawing share render, which differs only in whether it is handed runs.
 */
#include "hosts/interactive/scaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace veludra {

PixelBox ChangedRuns::take_changes(const Surface& surface, Surface& shown, const PixelBox& box) {
    PixelBox changed;
    // Each row's drawn span, less its ends that hold what was shown already
    // (a line drawn again where it was, the part of a turning side that
    // stayed): a line across the box changes a few pixels of each row, and
    // only those are compared and converted.
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, Surface::height); ++y) {
        const RowSpan drawn = surface.changed_span(y);
        int left = std::max(drawn.left, box.left);
        int right = std::min(drawn.right, box.right);
        if (left >= right) continue;
        const Colour* from = surface.row(y);
        Colour* to = shown.row(y);
        while (left < right && from[left] == to[left]) ++left;
        while (right > left && from[right - 1] == to[right - 1]) --right;
        // Both trims met, so the row was drawn again with the same pixels and gets no run.
        if (left == right) continue;
        // Once copied, these pixels no longer differ, so a later call won't find them: the run
        // noted below is the only record that they still need rendering.
        std::copy(from + left, from + right, to + left);
        RowSpan& run = rows_[std::size_t(y)];
        // Joined with what is already waiting, since several changes may come before a render. A
        // row holds one span, so [10, 20) and [50, 60) become [10, 60).
        run = run.united({left, right});
        changed = changed.united({left, y, right, y + 1});
    }
    return changed;
}

// Leaves the shown copy alone and only widens the runs, clamped to the surface so that a box
// reaching past its edges can't index outside rows_.
void ChangedRuns::mark(const PixelBox& box) {
    const RowSpan columns{std::max(box.left, 0), std::min(box.right, Surface::width)};
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, Surface::height); ++y) {
        RowSpan& run = rows_[std::size_t(y)];
        run = run.united(columns);
    }
}

// Unlike mark, this does not clamp: top and bottom must lie within 0 to Surface::height. Call it
// after rendering, or the changes are lost to the target.
void ChangedRuns::rendered(int top, int bottom) {
    for (int y = top; y < bottom; ++y) rows_[std::size_t(y)] = {};
}

void Scaler::place(const PixelRect& picture, Scaling scaling) {
    // The placed() test matters for a picture equal to the initial empty one, which would
    // otherwise pass as already worked out.
    if (picture == picture_ && scaling == scaling_ && placed()) return;
    picture_ = picture;
    scaling_ = scaling;
    if (scaling == Scaling::area) {
        taps_x_ = area_taps(Surface::width, picture.width);
        taps_y_ = area_taps(Surface::height, picture.height);
    } else {
        // The sharp scaling goes through a whole enlargement first. At 1600 x 1200 the factor is
        // 2, so 1600 columns sample 1280: target column 1 reads source 0 alone, while column 2
        // blends sources 0 and 1 at weight 128 of 256.
        const int factor = whole_factor({picture.width, picture.height});
        taps_x_ = sample_taps(Surface::width, factor, picture.width);
        taps_y_ = sample_taps(Surface::height, factor, picture.height);
    }
    // One blended column settles the kind for the whole picture, hence the break; a single column
    // off its own index is enough to rule out one_to_one.
    columns_ = Columns::one_to_one;
    for (std::size_t x = 0; x < taps_x_.size(); ++x) {
        if (taps_x_[x].second_weight != 0) {
            columns_ = Columns::blended;
            break;
        }
        if (taps_x_[x].first != int(x)) columns_ = Columns::sampled;
    }
    // One entry more than there are columns, because a run's right end may be Surface::width
    // itself. At twice the size, the run [10, 12) gives span_begin_[10] = 20 and span_end_[12] =
    // 24.
    span_begin_.assign(Surface::width + 1, 0);
    span_end_.assign(Surface::width + 1, 0);
    for (int x = 0; x <= Surface::width; ++x) {
        const TargetSpan from = target_span(taps_x_, x, Surface::width);
        const TargetSpan to = target_span(taps_x_, 0, x);
        // An empty span begins at 0, as it does for x = Surface::width; the size is stored
        // instead, so that the begin lies past the last target column.
        span_begin_[std::size_t(x)] = from.begin < from.end ? from.begin : int(taps_x_.size());
        span_end_[std::size_t(x)] = to.end;
    }
}

void Scaler::render_all(const Surface& screen, PixelTarget target) const {
    // Black only where the picture does not reach: the bars, or the whole
    // target before the picture is placed.
    const std::uint32_t black = target.format.map(0);
    const int bytes = target.format.bytes_per_pixel;
    // Before placing, left is the full width and right is 0, so the test in the row loop paints
    // every row black. Clamping keeps the bars inside the target when the picture is cut.
    const int picture_left = placed() ? std::clamp(picture_.x, 0, target.size.width) : target.size.width;
    const int picture_right = placed() ? std::clamp(picture_.x + picture_.width, 0, target.size.width) : 0;
    const int picture_top = placed() ? std::clamp(picture_.y, 0, target.size.height) : 0;
    const int picture_bottom = placed() ? std::clamp(picture_.y + picture_.height, 0, target.size.height) : 0;
    const auto fill_black = [&](unsigned char* out, int from, int to) {
        if (bytes == 4) {
            std::fill(reinterpret_cast<std::uint32_t*>(out) + from, reinterpret_cast<std::uint32_t*>(out) + to, black);
            return;
        }
        for (int x = from; x < to; ++x) std::memcpy(out + std::ptrdiff_t(x) * bytes, &black, std::size_t(bytes));
    };
    for (int y = 0; y < target.size.height; ++y) {
        unsigned char* out = target.pixels + std::ptrdiff_t(y) * target.pitch;
        if (y < picture_top || y >= picture_bottom || picture_left >= picture_right) {
            fill_black(out, 0, target.size.width);
            continue;
        }
        fill_black(out, 0, picture_left);
        fill_black(out, picture_right, target.size.width);
    }
    render(screen, nullptr, {0, 0, Surface::width, Surface::height}, target, nullptr);
}

// The runs are only read here and stay marked until the caller clears them with
// ChangedRuns::rendered.
PixelRect Scaler::render_changes(const Surface& screen, const ChangedRuns& runs, const PixelBox& box,
                                 PixelTarget target, UpdateRects* rects) const {
    return render(screen, &runs, box, target, rects);
}

// runs: null for the whole picture, else the rows' changed runs.
PixelRect Scaler::render(const Surface& screen, const ChangedRuns* runs, const PixelBox& box, PixelTarget target,
                         UpdateRects* rects) const {
    if (!placed()) return {};
    const PixelFormat& format = target.format;
    const int bytes = format.bytes_per_pixel;
    std::uint32_t palette[16];
    // Two palettes are in use: this one holds finished target values for unblended pixels, while
    // palette_ keeps the 0xRRGGBB colours that blending needs before format.map.
    for (int i = 0; i < 16; ++i) palette[i] = format.map(palette_[std::size_t(i)]);
    const auto blend = [](std::uint32_t a, std::uint32_t b, int w) {
        return std::uint32_t(blend_channel(int(a >> 16 & 255), int(b >> 16 & 255), w)) << 16 |
               std::uint32_t(blend_channel(int(a >> 8 & 255), int(b >> 8 & 255), w)) << 8 |
               std::uint32_t(blend_channel(int(a & 255), int(b & 255), w));
    };

    // These spans count from the picture's corner, not the target's; picture_.x and picture_.y are
    // added only on output.
    const TargetSpan across = target_span(taps_x_, box.left, box.right);
    const TargetSpan down = target_span(taps_y_, box.top, box.bottom);
    // Only what lies inside the target (the picture is cut when the window
    // is smaller than 640 x 480).
    const int left = std::max(across.begin, -picture_.x);
    // A 640 wide picture in a 600 wide target sits at x = -20, so only its columns 20 to 619 are
    // written.
    const int right = std::min(across.end, target.size.width - picture_.x);
    const int top = std::max(down.begin, -picture_.y);
    const int bottom = std::min(down.end, target.size.height - picture_.y);
    // Points at the picture's column 0, which lies before the target's row when the picture is cut
    // on the left; columns below left must not be touched through it.
    const auto out_row = [&](int ty) {
        return target.pixels + std::ptrdiff_t(picture_.y + ty) * target.pitch + std::ptrdiff_t(picture_.x) * bytes;
    };
    // The target columns of each source row's changed run.
    const auto columns = [&](int source_row) -> TargetSpan {
        if (runs == nullptr) return {left, right};
        const RowSpan& run = runs->run(source_row);
        if (run.left == run.right) return {};
        return {std::max(span_begin_[std::size_t(run.left)], left), std::min(span_end_[std::size_t(run.right)], right)};
    };
    for (int ty = top; ty < bottom; ++ty) {
        const SampleTap& row = taps_y_[std::size_t(ty)];
        unsigned char* out = out_row(ty);
        TargetSpan span = columns(row.first);
        // A blended row must be redone when either of its source rows changed. The joined span may
        // take in unchanged pixels, which is harmless since each is worked out afresh from screen.
        if (row.second_weight != 0) {
            const TargetSpan also = columns(row.second);
            if (also.begin < also.end) {
                span = span.begin < span.end ? TargetSpan{std::min(span.begin, also.begin), std::max(span.end, also.end)}
                                             : also;
            }
        }
        if (span.begin >= span.end) continue;
        if (rects != nullptr) rects->add_row(picture_.y + ty, picture_.x + span.begin, picture_.x + span.end);
        // A row that reads the same source row as the one above it (the
        // whole factor's repeats) is a copy of it.
        if (ty > top && row.second_weight == 0 && taps_y_[std::size_t(ty - 1)] == row) {
            std::memcpy(out + std::ptrdiff_t(span.begin) * bytes, out_row(ty - 1) + std::ptrdiff_t(span.begin) * bytes,
                        std::size_t(span.end - span.begin) * std::size_t(bytes));
            continue;
        }
        const Colour* upper = screen.row(row.first);
        const Colour* lower = screen.row(row.second);
        if (bytes == 4 && row.second_weight == 0) {
            auto* pixels = reinterpret_cast<std::uint32_t*>(out);
            // A line across the screen changes a few pixels of each row: what
            // each of them costs is most of the frame.
            if (columns_ == Columns::one_to_one) {
                for (int tx = span.begin; tx < span.end; ++tx) pixels[tx] = palette[upper[tx] & 15u];
                continue;
            }
            if (columns_ == Columns::sampled) {
                for (int tx = span.begin; tx < span.end; ++tx) {
                    pixels[tx] = palette[upper[taps_x_[std::size_t(tx)].first] & 15u];
                }
                continue;
            }
            // Mixed columns: those reading one source pixel still take the ready value, and only
            // the others pay for blending and mapping.
            for (int tx = span.begin; tx < span.end; ++tx) {
                const SampleTap& column = taps_x_[std::size_t(tx)];
                if (column.second_weight == 0) {
                    pixels[tx] = palette[upper[column.first] & 15u];
                } else {
                    pixels[tx] = format.map(blend(palette_[upper[column.first] & 15u],
                                                  palette_[upper[column.second] & 15u], column.second_weight));
                }
            }
            continue;
        }
        // The general path, for blended rows and for pixels of other than four bytes: mix across
        // within each source row, then mix the two results down.
        for (int tx = span.begin; tx < span.end; ++tx) {
            const SampleTap& column = taps_x_[std::size_t(tx)];
            std::uint32_t pixel = 0;
            if (row.second_weight == 0 && column.second_weight == 0) {
                pixel = palette[upper[column.first] & 15u];
            } else {
                const std::uint32_t top_mix = blend(palette_[upper[column.first] & 15u],
                                                    palette_[upper[column.second] & 15u], column.second_weight);
                const std::uint32_t bottom_mix = blend(palette_[lower[column.first] & 15u],
                                                       palette_[lower[column.second] & 15u], column.second_weight);
                pixel = format.map(blend(top_mix, bottom_mix, row.second_weight));
            }
            std::memcpy(out + std::ptrdiff_t(tx) * bytes, &pixel, std::size_t(bytes));
        }
    }
    // The box's reach within the target, worked out without the runs: it can be wider than what
    // was rewritten, and not empty even when no row was. The exact spans go to rects.
    if (left >= right || top >= bottom) return {};
    return {picture_.x + left, picture_.y + top, right - left, bottom - top};
}

}  // namespace veludra
