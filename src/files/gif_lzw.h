// GIF's variant of LZW, the compression of a frame's pixels: variable-width
// codes of 3 to 12 bits, packed from the least significant bit, in
// sub-blocks of at most 255 bytes, with a clear code when the table of 4096
// strings is full.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace veludra {

class GifLzw {
public:
    // The widest pixel an encoder takes: the 16 colours' indices.
    static constexpr int max_code_size = 4;

    GifLzw();

    // Appends an image's data as the file holds it after the image
    // descriptor: the minimum code size, the sub-blocks, the terminator.
    // Every pixel must lie below 1 << min_code_size; 2 <= min_code_size <=
    // max_code_size (a decoder's codes start at min_code_size + 1 bits, so
    // a frame of few colours costs fewer bits).
    void encode(std::span<const std::uint8_t> pixels, int min_code_size, std::vector<std::uint8_t>& out);

    // The fewest bits a minimum code size can be for pixels up to `highest`.
    static int min_code_size_for(std::uint8_t highest);

private:
    // children_[code * 16 + pixel]: the code of that string followed by the
    // pixel, 0 for none (no string's code is 0: it is a root's). Only the
    // rows of codes handed out since the last clear are ever non-zero.
    std::vector<std::uint16_t> children_;
};

}  // namespace veludra
