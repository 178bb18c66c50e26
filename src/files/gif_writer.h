// The animated GIF of a headless run (--gif): the frames the host hands over
// (see frame_sink.h), encoded with giflib as they come, so that memory stays
// at one frame whatever the run's length.
//
// The file: a logical screen of 640 x 480 times the scale, the 16 colours
// of the style's ink as its global palette, a NETSCAPE2.0 block that loops
// it for ever, then one image per frame drawn over the frame before
// (disposal "do not dispose"), and the trailer. A frame holds only the
// pixels that differ from the picture the frame before left: the box the
// screen says changed (grown where paper's thick lines reach, see
// affected_box) is cut down to the pixels whose colour did change, and
// within it a pixel that stays as it was is written in a colour the frame's
// new pixels do not use, made transparent for the frame, so that long runs
// of it cost giflib's compression almost nothing. (The screen's box grows
// with every drawing, also one that leaves a pixel as it was, such as a
// line drawn again over itself.)
//
// Delays: a frame's delay is the shown time until the next frame, in the
// GIF's hundredths of a second, divided by the speed. Each frame's start is
// rounded on the run's running total, never one delay alone, so the delays
// add up to the run's duration to within a hundredth however many frames
// there are. The last frame gets the time to the end plus the hold. Frames
// less than 2 hundredths apart (at high speeds) are merged into one, since
// browsers stretch such short delays to a tenth of a second and would slow
// the animation down.
#pragma once

#include <cstdint>
#include <exception>

#include "files/byte_sink.h"
#include "files/frame_sink.h"
#include "files/indexed_image.h"

struct GifFileType;

namespace veludra {

class GifWriter final : public FrameSink {
public:
    // The sink receives the file's bytes; what it throws comes out of the
    // frame or end call that wrote them.
    // speed: 0.25 to 8, the pace of the shown time; hold_s: 0 to 600.
    // Throws HostError if giflib cannot start.
    GifWriter(ByteSink sink, const ImageStyle& style, double speed, double hold_s);
    ~GifWriter() override;
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    void frame(const Surface& surface, const PixelBox& changed, std::int64_t tick) override;
    // Writes the last frame and the trailer: the file is complete.
    void end(std::int64_t tick) override;

    // The shown time of a tick in the GIF's hundredths, rounded.
    std::int64_t hundredths_at(std::int64_t tick) const;

    int frames_written() const { return frames_written_; }

private:
    static int write_bytes(GifFileType* gif, const unsigned char* bytes, int length);
    void check(int result);
    void write_pending(std::int64_t delay_hundredths);
    void put_image(int left, int top, IndexedImage& image, int delay_hundredths, int transparent);
    void keep_source(const Surface& surface, const PixelBox& box);

    ByteSink sink_;
    ImageStyle style_;
    double speed_;
    std::int64_t hold_hundredths_;
    GifFileType* gif_ = nullptr;
    std::exception_ptr sink_error_;
    bool failed_ = false;

    bool pending_ = false;  // a frame waits for its delay
    PixelBox pending_box_;  // in source pixels
    IndexedImage pending_image_;  // pending_box_ rendered
    Surface pending_source_;      // the screen over pending_box_
    Surface shown_;               // the screen the frames written so far show
    bool first_ = true;           // no frame written yet
    std::int64_t pending_tick_ = 0;
    int frames_written_ = 0;
};

}  // namespace veludra
