#include "files/gif_lzw.h"

#include <algorithm>
#include <cassert>

namespace veludra {
namespace {

constexpr int table_size = 4096;
constexpr int alphabet = 1 << GifLzw::max_code_size;

// Codes into the bytes of sub-blocks: each block's length byte is written
// as a placeholder and filled in when the block is full or ends.
class CodeWriter {
public:
    explicit CodeWriter(std::vector<std::uint8_t>& out) : out_(out) { start_block(); }

    void put(unsigned code, int width) {
        bits_ |= std::uint64_t{code} << count_;
        count_ += width;
        while (count_ >= 8) {
            put_byte(std::uint8_t(bits_));
            bits_ >>= 8;
            count_ -= 8;
        }
    }

    // The last bits, the last block's length and the terminator.
    void finish() {
        if (count_ > 0) put_byte(std::uint8_t(bits_));
        if (out_.size() - block_ == 1) {
            out_.back() = 0;  // an empty block is the terminator itself
            return;
        }
        out_[block_] = std::uint8_t(out_.size() - block_ - 1);
        out_.push_back(0);
    }

private:
    void start_block() {
        block_ = out_.size();
        out_.push_back(0);
    }
    void put_byte(std::uint8_t byte) {
        out_.push_back(byte);
        if (out_.size() - block_ == 256) {
            out_[block_] = 255;
            start_block();
        }
    }

    std::vector<std::uint8_t>& out_;
    std::size_t block_ = 0;  // where the current block's length byte is
    std::uint64_t bits_ = 0;
    int count_ = 0;
};

}  // namespace

GifLzw::GifLzw() : children_(std::size_t(table_size) * alphabet, 0) {}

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
void GifLzw::encode(std::span<const std::uint8_t> pixels, int min_code_size, std::vector<std::uint8_t>& out) {
    assert(min_code_size >= 2 && min_code_size <= max_code_size);
    out.push_back(std::uint8_t(min_code_size));
    CodeWriter codes(out);
    const unsigned clear = 1u << min_code_size;
    const unsigned end = clear + 1;
    int width = min_code_size + 1;
    unsigned next = clear + 2;
    codes.put(clear, width);
    const auto forget = [&] { std::fill(children_.begin(), children_.begin() + std::ptrdiff_t(next) * alphabet, 0); };
    if (!pixels.empty()) {
        unsigned prefix = pixels[0];
        for (std::size_t i = 1; i < pixels.size(); ++i) {
            const std::uint8_t pixel = pixels[i];
            assert(pixel < clear);
            std::uint16_t& child = children_[std::size_t(prefix) * alphabet + pixel];
            if (child != 0) {
                prefix = child;
                continue;
            }
            codes.put(prefix, width);
            child = std::uint16_t(next);
            if (next >= (1u << width)) ++width;
            if (++next == table_size) {
                codes.put(clear, width);
                forget();
                width = min_code_size + 1;
                next = clear + 2;
            }
            prefix = pixel;
        }
        codes.put(prefix, width);
        if (next >= (1u << width) && width < 12) ++width;
    }
    codes.put(end, width);
    codes.finish();
    forget();
}

}  // namespace veludra
