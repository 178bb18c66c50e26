#include "formats/gif_lzw.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace veludra {
namespace {

// Codes into the bytes of sub-blocks: a block is gathered whole, then
// appended with its length byte.
class CodeWriter {
public:
    explicit CodeWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void put(unsigned code, int width) {
        bits_ |= std::uint64_t{code} << count_;
        count_ += width;
        while (count_ >= 8) {
            block_[size_++] = std::uint8_t(bits_);
            bits_ >>= 8;
            count_ -= 8;
            if (size_ == block_.size()) put_block();
        }
    }

    // The last bits, the last block and the terminator.
    void finish() {
        if (count_ > 0) block_[size_++] = std::uint8_t(bits_);
        if (size_ > 0) put_block();
        out_.push_back(0);
    }

private:
    void put_block() {
        out_.push_back(std::uint8_t(size_));
        out_.insert(out_.end(), block_.begin(), block_.begin() + std::ptrdiff_t(size_));
        size_ = 0;
    }

    std::vector<std::uint8_t>& out_;
    std::array<std::uint8_t, 255> block_;
    std::size_t size_ = 0;
    std::uint64_t bits_ = 0;
    int count_ = 0;
};

}  // namespace

void append_runs(std::span<const std::uint8_t> pixels, std::vector<PixelRun>& runs) {
    std::size_t i = 0;
    while (i < pixels.size()) {
        const std::uint8_t value = pixels[i];
        const std::uint64_t repeated = 0x0101010101010101u * value;
        std::size_t j = i + 1;
        for (std::uint64_t word; j + 8 <= pixels.size(); j += 8) {
            std::memcpy(&word, &pixels[j], 8);
            if (word != repeated) break;
        }
        while (j < pixels.size() && pixels[j] == value) ++j;
        if (!runs.empty() && runs.back().pixel == value) {
            runs.back().length += std::uint32_t(j - i);
        } else {
            runs.push_back({std::uint32_t(j - i), value});
        }
        i = j;
    }
}

// Neither table needs clearing beforehand: a code's row of children is
// cleared when the code is handed out, a repeat is read only below its
// pixel's longest.
GifLzw::GifLzw()
    : children_(std::make_unique_for_overwrite<std::uint16_t[]>(std::size_t(table_size) * alphabet)),
      repeats_(std::make_unique_for_overwrite<std::uint16_t[]>(std::size_t(alphabet) * table_size)) {}

int GifLzw::min_code_size_for(std::uint8_t highest) {
    int bits = 2;
    while ((1u << bits) <= highest) ++bits;
    return bits;
}

// The codes' widths keep in step with the decoder's table, which lags one
// string behind the encoder's: after the encoder adds code c, the next code
// may be c itself, so it takes as many bits as c needs. At the end the
// decoder has counted one string more than the encoder added, which the
// end code's width allows for.
//
// Inside a run of pixel p, once a code has been written the string starts
// again at p alone, and the longest match is p repeated as often as the
// table holds (at most the run's rest): such strings are looked up in
// repeats_ at once instead of a pixel at a time, and the codes come out as
// the pixel-by-pixel encoder writes them. Until that first code in the run,
// the string began before the run and is followed a pixel at a time.
void GifLzw::encode(std::span<const PixelRun> runs, int min_code_size, std::vector<std::uint8_t>& out) {
    assert(min_code_size >= 2 && min_code_size <= max_code_size);
    out.push_back(std::uint8_t(min_code_size));
    CodeWriter codes(out);
    const unsigned clear = 1u << min_code_size;
    const unsigned end = clear + 1;
    int width = min_code_size + 1;
    unsigned next = clear + 2;
    std::uint16_t* const children = children_.get();
    const auto row_of = [children](unsigned code) { return children + std::size_t(code) * alphabet; };
    const auto repeats_of = [this](unsigned pixel) { return repeats_.get() + std::size_t(pixel) * table_size; };
    // The table of the roots alone.
    const auto start_table = [&] {
        std::fill(row_of(0), row_of(clear), 0);
        for (unsigned pixel = 0; pixel < clear; ++pixel) {
            repeats_of(pixel)[0] = std::uint16_t(pixel);
            longest_repeat_[pixel] = 1;
        }
    };
    start_table();
    codes.put(clear, width);
    // Writes `prefix` and adds its string followed by `pixel`; the code
    // added, or 0 when the table was full and has been cleared.
    const auto put_and_add = [&](unsigned prefix, unsigned pixel) -> unsigned {
        codes.put(prefix, width);
        const unsigned added = next;
        row_of(prefix)[pixel] = std::uint16_t(added);
        std::fill(row_of(added), row_of(added + 1), 0);
        if (next >= (1u << width)) ++width;
        if (++next < table_size) return added;
        codes.put(clear, width);
        start_table();
        width = min_code_size + 1;
        next = clear + 2;
        return 0;
    };

    bool started = false;
    unsigned prefix = 0;
    // While the string is one pixel repeated: how many times, else 0.
    unsigned repeat = 0;
    unsigned repeated = 0;
    for (const PixelRun& run : runs) {
        if (run.length == 0) continue;
        const unsigned pixel = run.pixel;
        assert(pixel < clear);
        std::uint32_t left = run.length;
        if (!started) {
            started = true;
            prefix = pixel;
            repeat = 1;
            --left;
        } else if (repeated != pixel) {
            repeat = 0;
        }
        repeated = pixel;
        while (left > 0 && repeat == 0) {
            --left;
            const std::uint16_t child = row_of(prefix)[pixel];
            if (child != 0) {
                prefix = child;
                continue;
            }
            put_and_add(prefix, pixel);
            prefix = pixel;
            repeat = 1;
        }
        std::uint16_t* const repeats = repeats_of(pixel);
        while (left > 0) {
            const unsigned longest = longest_repeat_[pixel];
            if (repeat + left <= longest) {
                repeat += left;
                prefix = repeats[repeat - 1];
                break;
            }
            left -= longest - repeat;
            const unsigned added = put_and_add(repeats[longest - 1], pixel);
            if (added != 0) {
                repeats[longest] = std::uint16_t(added);
                longest_repeat_[pixel] = std::uint16_t(longest + 1);
            }
            prefix = pixel;
            repeat = 1;
            --left;
        }
    }
    if (started) {
        codes.put(prefix, width);
        if (next >= (1u << width) && width < 12) ++width;
    }
    codes.put(end, width);
    codes.finish();
}

}  // namespace veludra
