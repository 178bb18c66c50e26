// libpng reports errors by longjmp to the setjmp of the caller. The setjmp
// lives in encode_into, whose locals are all plain data, so the jump skips no
// destructor; the vector that collects the bytes belongs to encode_png.
#include "files/png_writer.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstddef>
#include <span>

#include "files/output_files.h"
#include "screen/host.h"

namespace veludra {
namespace {

// libpng calls this for each piece of the file in turn; the pointer it gets back is the vector
// that encode_into registered.
void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    try {
        bytes->insert(bytes->end(), data, data + length);
    } catch (...) {
        // An exception must not unwind through libpng's C frames, so it becomes a libpng error,
        // which makes encode_into return false.
        png_error(png, "out of memory");
    }
}

// Passed because with a null flush libpng would fall back on its own, which takes the io pointer
// for a FILE*.
void flush_nothing(png_structp) {}

bool encode_into(png_structp png, png_infop info, const IndexedImage& image, const Palette& colours,
                 std::vector<unsigned char>* bytes) {
    // Zero on the first pass; a later libpng error returns here with a nonzero value, so this
    // precedes the calls that can fail.
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_write_fn(png, bytes, append_bytes, flush_nothing);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::array<png_color, std::tuple_size_v<Palette>> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Colours are 0xRRGGBB and the casts keep the low byte: 0xAA5500 gives 0xAA, 0x55, 0x00.
        palette[i].red = static_cast<png_byte>(colours[i] >> 16);
        palette[i].green = static_cast<png_byte>(colours[i] >> 8);
        palette[i].blue = static_cast<png_byte>(colours[i]);
    }
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // Filters do not help palette images.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        // One byte per pixel, rows without gaps: at width 640, row 2 starts at index 1280.
        png_write_row(png, &image.pixels[std::size_t(y) * std::size_t(image.width)]);
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::vector<unsigned char> encode_png(const IndexedImage& image, const Palette& palette) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<unsigned char> bytes;
    const bool encoded = info && encode_into(png, info, image, palette, &bytes);
    // Runs before the throw, so success and failure both free the structs.
    png_destroy_write_struct(&png, &info);
    if (!encoded) throw HostError("cannot encode the screenshot as PNG");
    return bytes;
}

std::vector<unsigned char> encode_png(const Surface& surface, const ImageStyle& style) {
    return encode_png(render_image(surface, style), palette_of(style.ink));
}

void write_png(const std::filesystem::path& target, const Surface& surface) {
    const std::vector<unsigned char> bytes = encode_png(surface);
    // Encoding is complete by now, so its failure leaves the target untouched.
    write_file_atomically(target, std::as_bytes(std::span(bytes)));
}

}  // namespace veludra
