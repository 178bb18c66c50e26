// The screen scaled into a window's pixels, free of any platform: palette
// indices in, the target's own pixel values out, through the sample taps of
// window_geometry.h. A host hands it a plain destination (its surface's
// pixels, pitch and layout) and sends the rectangle that comes back.
//
// Only what changed is converted: the host keeps, beside its copy of the
// screen, for each source row the run of pixels that changed since the last render, and a target row
// is rewritten only over the target columns that read such a run. A target
// row that reads the same source row as the one above it (the whole factor's
// repeats) is a copy of that row; a blended pixel (the sharp scaling's step)
// mixes the palette's colours before the target's layout is applied.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "session/room_palette.h"
#include "hosts/interactive/update_rects.h"
#include "hosts/interactive/window_geometry.h"
#include "screen/surface.h"

namespace veludra {

// A pixel layout without a palette: each channel's top bits (8 - loss of
// them) at its shift, the alpha bits all set. This is SDL_MapRGB's rule for
// such formats.
struct PixelFormat {
    int bytes_per_pixel = 4;
    int red_shift = 16;
    int green_shift = 8;
    int blue_shift = 0;
    int red_loss = 0;
    int green_loss = 0;
    int blue_loss = 0;
    std::uint32_t alpha_mask = 0;

    // The pixel value of a 0xRRGGBB colour.
    std::uint32_t map(std::uint32_t rgb) const {
        return (rgb >> 16 & 255u) >> red_loss << red_shift | (rgb >> 8 & 255u) >> green_loss << green_shift |
               (rgb & 255u) >> blue_loss << blue_shift | alpha_mask;
    }
};

// Where the pixels go: rows of pitch bytes, size.width pixels of
// format.bytes_per_pixel bytes each (1 to 4, stored as the low bytes of the
// value in the machine's order).
struct PixelTarget {
    unsigned char* pixels = nullptr;
    int pitch = 0;
    PixelSize size;
    PixelFormat format;
};

// Each source row's run of pixels that changed and is not rendered yet.
class ChangedRuns {
public:
    // Copies into shown the pixels in which surface differs from it, looking
    // only within the spans the surface marks drawn in the box's rows, and
    // notes the runs; returns the box around them (empty when none).
    PixelBox take_changes(const Surface& surface, Surface& shown, const PixelBox& box);
    // Marks the box's pixels to render again, changed or not (what an
    // overlay covered).
    void mark(const PixelBox& box);
    // Marks the rows' runs rendered.
    void rendered(int top, int bottom);

    const RowSpan& run(int y) const { return rows_[std::size_t(y)]; }

private:
    std::array<RowSpan, Surface::height> rows_{};
};

class Scaler {
public:
    // Where the picture goes in the target, x and y negative when it is cut
    // at the edges; taps are worked out again only when it moved.
    void place(const PixelRect& picture, Scaling scaling = Scaling::sharp);
    const PixelRect& picture() const { return picture_; }
    // The colours the palette indices are shown in (the standard ones unless set).
    void set_palette(const PaletteRgb& palette) { palette_ = palette; }
    bool placed() const { return !taps_x_.empty(); }

    // The whole target: black bars around the whole picture.
    void render_all(const Surface& screen, PixelTarget target) const;
    // The target pixels that read the changed runs of the box's rows; returns
    // the target's rectangle they lie in (empty when none lie inside it) and
    // hands each target row's span it rewrote, top to bottom, to rects.
    PixelRect render_changes(const Surface& screen, const ChangedRuns& runs, const PixelBox& box,
                             PixelTarget target, UpdateRects* rects = nullptr) const;

private:
    PixelRect render(const Surface& screen, const ChangedRuns* runs, const PixelBox& box, PixelTarget target,
                     UpdateRects* rects) const;

    PixelRect picture_{};
    Scaling scaling_ = Scaling::sharp;
    PaletteRgb palette_ = palette_rgb;
    std::vector<SampleTap> taps_x_;
    std::vector<SampleTap> taps_y_;
    // How target columns read source columns: each its own (the picture at
    // its size), each one source column, or some of them two blended.
    enum class Columns { one_to_one, sampled, blended };
    Columns columns_ = Columns::blended;
    // target_span over taps_x_ for every source column, worked out once a
    // placing: the span of [first, last) is {span_begin_[first], span_end_[last]}.
    std::vector<int> span_begin_;
    std::vector<int> span_end_;
};

}  // namespace veludra
