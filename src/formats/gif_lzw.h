// GIF's variant of LZW, the compression of a frame's pixels: variable-width
// codes of 3 to 12 bits, packed from the least significant bit, in
// sub-blocks of at most 255 bytes, with a clear code when the table of 4096
// strings is full.
//
// The encoder takes the pixels as runs of one value, since a frame of lines
// on a plain background is a few thousand runs for a hundred thousand
// pixels, and inside a run it needs no look-up per pixel (see encode).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace veludra {

// `length` pixels of one value, in the order the image's rows hold them.
struct PixelRun {
    std::uint32_t length = 0;
    std::uint8_t pixel = 0;
    friend bool operator==(const PixelRun&, const PixelRun&) = default;
};

// Appends the runs of `pixels` to `runs` (joined to the last run there when
// it has the first pixel's value).
void append_runs(std::span<const std::uint8_t> pixels, std::vector<PixelRun>& runs);

class GifLzw {
public:
    // The widest pixel an encoder takes: the 16 colours' indices.
    static constexpr int max_code_size = 4;

    GifLzw();

    // Appends an image's data as the file holds it after the image
    // descriptor: the minimum code size, the sub-blocks, the terminator.
    // Every pixel must lie below 1 << min_code_size; 2 <= min_code_size <=
    // max_code_size (a decoder's codes start at min_code_size + 1 bits, so
    // a frame of few colours costs fewer bits). Runs may be empty or follow
    // one of the same value; the codes are those of the pixels one by one.
    void encode(std::span<const PixelRun> runs, int min_code_size, std::vector<std::uint8_t>& out);

    // The fewest bits a minimum code size can be for pixels up to `highest`.
    static int min_code_size_for(std::uint8_t highest);

private:
    static constexpr int table_size = 4096;
    static constexpr int alphabet = 1 << max_code_size;

    // children_[code * alphabet + pixel]: the code of that string followed
    // by the pixel, 0 for none (no string's code is 0: it is a root's);
    // only the rows of the roots and of the codes handed out since the
    // last clear are read.
    std::unique_ptr<std::uint16_t[]> children_;
    // The strings of one pixel repeated: repeats_[pixel * table_size + n]
    // is the code of n + 1 of them, for n < longest_repeat_[pixel]
    // (prefixes of such a string are in the table whenever it is).
    std::unique_ptr<std::uint16_t[]> repeats_;
    std::array<std::uint16_t, alphabet> longest_repeat_{};
};

}  // namespace veludra
