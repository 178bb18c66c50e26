// The animated GIF of a headless run (--gif): the frames the host hands over
// (see frame_sink.h), each encoded as it comes, against the screen the
// frames so far show, and written when the next one tells its delay, so
// that memory stays at one frame whatever the run's length.
//
// The file: a logical screen of 640 x 480 times the scale, the 16 colours
// of the style's room palette as its global palette in the order a GifColourOrder
// gives, a NETSCAPE2.0 block that loops it for ever, then one image per
// frame drawn over the frame before (disposal "do not dispose"), and the
// trailer. A frame holds only the pixels that differ from the picture the
// frame before left: the box the screen says changed (grown where paper's
// thick lines reach, see affected_box) is cut down to the pixels whose
// colour did change. (The screen's box grows with every drawing, also one
// that leaves a pixel as it was, such as a line drawn again over itself.)
// Within that box the frame is written in the smaller of two forms: as it
// is, or with pixels that stay as they were in one colour the frame's new
// pixels do not use, made transparent for the frame; each staying pixel is
// its own colour or transparent, whichever gives the fewest runs along the
// rows. Transparency wins where the staying pixels are of many colours (a
// figure redrawn in a large box) and can lose where they are background
// that the changing ones also paint (an erased piece): both forms are
// encoded, unless transparency halves the runs, where it always wins.
//
// Each frame's codes start at the fewest bits its highest palette index
// needs (3 bits for indices up to 3, 4 up to 7, 5 beyond), so a frame that
// uses only the palette's first colours costs less: the order puts the
// colours that most frames draw first (GifColourSurvey finds them in a run
// of the same keys before).
//
// Delays: a frame's delay is the shown time until the next frame, in the
// GIF's hundredths of a second, divided by the speed. Each frame's start is
// rounded on the run's running total, never one delay alone, so the delays
// add up to the run's duration to within a hundredth however many frames
// there are. The last frame gets the time to the end plus the hold, or at
// most a cap where one is set (a recording's last frame, whatever the class
// waited there, cap_last_frame). Frames
// less than 2 hundredths apart (at high speeds) are merged into one, since
// browsers stretch such short delays to a tenth of a second and would slow
// the animation down: the later one is encoded again over both boxes, in
// place of the one that waits.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "formats/byte_sink.h"
#include "formats/frame_sink.h"
#include "formats/gif_lzw.h"
#include "formats/indexed_image.h"

namespace veludra {

// The GIF's palette index of each of the screen's 16 colours (a permutation).
using GifColourOrder = std::array<std::uint8_t, 16>;
inline constexpr GifColourOrder screen_colour_order{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Counts the colours a run's frames draw, as a GifWriter would cut the
// frames (the pixels that change, at the screen's own size): the order that
// gives the colours drawn in the most frames the lowest indices, with the
// most pixels and then the lower screen index breaking ties.
class GifColourSurvey final : public FrameSink {
public:
    void frame(const Surface& surface, const PixelBox& changed, std::int64_t tick) override;
    void end(std::int64_t /*tick*/) override {}
    GifColourOrder order() const;

private:
    Surface shown_;
    bool first_ = true;
    std::array<std::int64_t, 16> frames_{};
    std::array<std::int64_t, 16> pixels_{};
};

// A run of pixels of one GIF index that all change, or all stay as the
// frame before left them: what a GifWriter chooses transparency for.
struct GifStretch {
    std::uint32_t length = 0;
    std::uint8_t pixel = 0;
    bool staying = false;
};

class GifWriter final : public FrameSink {
public:
    // The sink receives the file's bytes; what it throws comes out of the
    // constructor, frame or end call that wrote them, and the file is then
    // unfinished.
    // speed: 0.25 to 8, the pace of the shown time; hold_s: 0 to 600.
    GifWriter(ByteSink sink, const ImageStyle& style, double speed, double hold_s,
              const GifColourOrder& order = screen_colour_order);
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // The last frame's delay is at most this long (0 to 600 seconds).
    void cap_last_frame(double seconds) { last_frame_cap_hundredths_ = std::llround(seconds * 100); }

    void frame(const Surface& surface, const PixelBox& changed, std::int64_t tick) override;
    // Writes the last frame and the trailer: the file is complete.
    void end(std::int64_t tick) override;

    // The shown time of a tick in the GIF's hundredths, rounded.
    std::int64_t hundredths_at(std::int64_t tick) const;

    int frames_written() const { return frames_written_; }

private:
    static constexpr int no_transparency = -1;
    // Encodes the screen over pending_box_ as the pending frame's image and
    // shows it (see show).
    void encode_pending(const Surface& surface);
    // shown_ takes the surface over pending_box_; unshow puts back what was
    // there, for a frame that comes too soon and joins the pending one.
    void show(const Surface& surface);
    void unshow();
    // Writes the pending image with its delay.
    void write_pending(std::int64_t delay_hundredths);
    // One image of these runs (in GIF palette indices): its graphics control
    // block, descriptor and data, handed to the sink.
    void put_image(int left, int top, int width, int height, std::span<const PixelRun> runs,
                   int delay_hundredths, int transparent);
    void put_encoded(int left, int top, int width, int height, const std::vector<std::uint8_t>& data,
                     int delay_hundredths, int transparent);

    ByteSink sink_;
    ImageStyle style_;
    double speed_;
    std::int64_t hold_hundredths_;
    std::optional<std::int64_t> last_frame_cap_hundredths_;
    GifColourOrder order_;

    // A frame is encoded when it comes and written when the next one tells
    // its delay.
    bool pending_ = false;
    PixelBox pending_box_;  // in source pixels
    std::int64_t pending_tick_ = 0;
    struct Image {
        int left = 0, top = 0, width = 0, height = 0;  // in output pixels
        int transparent = no_transparency;
    };
    Image image_;                             // the pending frame's
    std::vector<std::uint8_t> image_codes_;   // and its data
    Surface shown_;  // the screen the frames so far show, the pending one too
    std::vector<std::uint8_t> shown_before_;  // shown_ over pending_box_ before it
    bool first_ = true;                       // no frame written yet
    int frames_written_ = 0;

    GifLzw lzw_;
    // Reused from frame to frame: the rendered boxes, the frame's stretches
    // and the choice of transparency for each, the runs of the two forms
    // and the transparent one's codes, and the bytes of the image handed
    // to the sink.
    IndexedImage now_image_, before_image_;
    std::vector<GifStretch> stretches_;
    std::vector<std::uint8_t> choices_;
    std::vector<PixelRun> plain_, marked_;
    std::vector<std::uint8_t> marked_codes_, plain_codes_, bytes_;
};

}  // namespace veludra
