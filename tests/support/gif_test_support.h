// Reads a GIF back with giflib and composites its frames, for the tests of
// the animation.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace veludra::testing {

struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int delay = -1;     // hundredths; -1 without a graphics control block
    int disposal = -1;
    int transparent = -1;  // the frame's transparent index, -1 for none
    bool local_palette = false;
    std::vector<std::uint8_t> pixels;  // width * height, row after row
};

struct DecodedGif {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> palette;  // the global one, 0xRRGGBB
    bool loops_for_ever = false;         // a NETSCAPE2.0 block with count 0
    std::vector<GifFrame> frames;

    int total_delay() const {
        int total = 0;
        for (const GifFrame& frame : frames) total += frame.delay;
        return total;
    }
};

namespace detail {

struct GifMemory {
    const unsigned char* data;
    std::size_t size;
    std::size_t offset;
};

inline int read_gif_bytes(GifFileType* gif, GifByteType* out, int length) {
    auto* memory = static_cast<GifMemory*>(gif->UserData);
    const std::size_t left = memory->size - memory->offset;
    const std::size_t count = std::min<std::size_t>(left, std::size_t(length));
    std::memcpy(out, memory->data + memory->offset, count);
    memory->offset += count;
    return int(count);
}

}  // namespace detail

inline std::optional<DecodedGif> decode_gif(const std::vector<unsigned char>& bytes) {
    detail::GifMemory memory{bytes.data(), bytes.size(), 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&memory, detail::read_gif_bytes, &error);
    if (gif == nullptr) return std::nullopt;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &error);
        return std::nullopt;
    }
    DecodedGif decoded;
    decoded.width = gif->SWidth;
    decoded.height = gif->SHeight;
    if (gif->SColorMap != nullptr) {
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType c = gif->SColorMap->Colors[i];
            decoded.palette.push_back(std::uint32_t(c.Red) << 16 | std::uint32_t(c.Green) << 8 | c.Blue);
        }
    }
    // giflib keeps the blocks before an image with that image, a block's
    // sub-blocks as blocks of their own.
    const auto find_loop = [&](const ExtensionBlock* blocks, int count) {
        for (int e = 0; e + 1 < count; ++e) {
            const ExtensionBlock& name = blocks[e];
            const ExtensionBlock& data = blocks[e + 1];
            if (name.Function == APPLICATION_EXT_FUNC_CODE && name.ByteCount == 11 &&
                std::memcmp(name.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3 && data.Bytes[0] == 1) {
                decoded.loops_for_ever = data.Bytes[1] == 0 && data.Bytes[2] == 0;
            }
        }
    };
    find_loop(gif->ExtensionBlocks, gif->ExtensionBlockCount);
    if (gif->ImageCount > 0) find_loop(gif->SavedImages[0].ExtensionBlocks, gif->SavedImages[0].ExtensionBlockCount);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        GifFrame frame;
        frame.left = image.ImageDesc.Left;
        frame.top = image.ImageDesc.Top;
        frame.width = image.ImageDesc.Width;
        frame.height = image.ImageDesc.Height;
        frame.local_palette = image.ImageDesc.ColorMap != nullptr;
        GraphicsControlBlock control;
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
            frame.delay = control.DelayTime;
            frame.disposal = control.DisposalMode;
            frame.transparent = control.TransparentColor;
        }
        frame.pixels.assign(image.RasterBits, image.RasterBits + std::size_t(frame.width) * std::size_t(frame.height));
        decoded.frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &error);
    return decoded;
}

// The picture after each frame, drawn over the one before ("do not
// dispose"; a transparent pixel leaves what was there), starting from a
// screen of colour 0.
class GifCompositor {
public:
    explicit GifCompositor(const DecodedGif& gif)
        : width_(gif.width), height_(gif.height), pixels_(std::size_t(gif.width) * std::size_t(gif.height), 0) {}

    // False when the frame does not lie inside the logical screen.
    bool draw(const GifFrame& frame) {
        if (frame.left < 0 || frame.top < 0 || frame.left + frame.width > width_ ||
            frame.top + frame.height > height_) {
            return false;
        }
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const std::uint8_t index = frame.pixels[std::size_t(y) * std::size_t(frame.width) + std::size_t(x)];
                if (index == frame.transparent) continue;
                pixels_[std::size_t(frame.top + y) * std::size_t(width_) + std::size_t(frame.left + x)] = index;
            }
        }
        return true;
    }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace veludra::testing
