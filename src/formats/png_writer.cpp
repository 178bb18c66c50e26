// libpng reports errors by longjmp to the setjmp of the caller. The setjmp
// lives in encode_into, whose locals are all plain data, so the jump skips no
// destructor; the sink's exception, and the rows an RGBA image is converted
// into, belong to its callers. The write callback lets an exception of the
// sink go no further than itself: it keeps it, and only then jumps. libpng
// is called through png_library(), which opens it for the first picture.
#include "formats/png_writer.h"

#include <array>
#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

#include "formats/png_library.h"
#include "screen/host.h"

namespace veludra {
namespace {

struct SinkState {
    const ByteSink* sink = nullptr;
    std::exception_ptr error;
};

void write_to_sink(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<SinkState*>(png_library().get_io_ptr(png));
    try {
        (*state->sink)(std::as_bytes(std::span(data, length)));
    } catch (...) {
        state->error = std::current_exception();
    }
    if (state->error) png_library().error(png, "the sink failed");
}

void flush_nothing(png_structp) {}

// The failure is reported by what the encoder throws; libpng's own line on
// the standard error would only repeat it. With no jump set, png_longjmp
// aborts, as this does after it.
[[noreturn]] void jump_back(png_structp png, png_const_charp) {
    png_library().longjmp(png, 1);
    std::abort();
}

// What one file holds: its header, its palette if any, and its rows.
struct Layout {
    int width = 0;
    int height = 0;
    int colour_type = 0;
    const PaletteRgb* palette = nullptr;  // for PNG_COLOR_TYPE_PALETTE
    const unsigned char* pixels = nullptr;
    std::size_t row_bytes = 0;
};

bool encode_into(const PngLibrary& lib, png_structp png, png_infop info, const Layout& layout, SinkState* state) {
    // png_jmpbuf(png), spelt out through the table.
    if (setjmp(*lib.set_longjmp_fn(png, std::longjmp, sizeof(std::jmp_buf)))) return false;

    lib.set_write_fn(png, state, write_to_sink, flush_nothing);
    lib.set_IHDR(png, info, png_uint_32(layout.width), png_uint_32(layout.height), 8, layout.colour_type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.palette) {
        std::array<png_color, std::tuple_size_v<PaletteRgb>> palette{};
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const std::uint32_t rgb = (*layout.palette)[i];
            palette[i].red = static_cast<png_byte>(rgb >> 16);
            palette[i].green = static_cast<png_byte>(rgb >> 8);
            palette[i].blue = static_cast<png_byte>(rgb);
        }
        lib.set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        // Filters do not help palette images.
        lib.set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    lib.write_info(png, info);
    for (int y = 0; y < layout.height; ++y) lib.write_row(png, layout.pixels + std::size_t(y) * layout.row_bytes);
    lib.write_end(png, nullptr);
    return true;
}

void encode(const Layout& layout, const ByteSink& sink, const char* failure) {
    const PngLibrary& lib = png_library();
    png_structp png = lib.create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jump_back, nullptr);
    png_infop info = png ? lib.create_info_struct(png) : nullptr;
    SinkState state{&sink, {}};
    const bool encoded = info && encode_into(lib, png, info, layout, &state);
    lib.destroy_write_struct(&png, &info);
    if (state.error) std::rethrow_exception(state.error);
    if (!encoded) throw HostError(failure);
}

}  // namespace

void encode_png(const IndexedImage& image, const PaletteRgb& palette, const ByteSink& sink) {
    encode({image.width, image.height, PNG_COLOR_TYPE_PALETTE, &palette, image.pixels.data(),
            std::size_t(image.width)},
           sink, "cannot encode the screenshot as PNG");
}

void encode_png(const Surface& surface, const ImageStyle& style, const ByteSink& sink) {
    encode_png(render_image(surface, style), palette_rgb_of(style.palette), sink);
}

std::vector<unsigned char> encode_png(const Surface& surface, const ImageStyle& style) {
    std::vector<unsigned char> bytes;
    encode_png(surface, style, [&bytes](std::span<const std::byte> data) {
        const auto* first = reinterpret_cast<const unsigned char*>(data.data());
        bytes.insert(bytes.end(), first, first + data.size());
    });
    return bytes;
}

void encode_argb_png(int width, int height, std::span<const std::uint32_t> pixels, const ByteSink& sink) {
    if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * std::size_t(height)) {
        throw std::invalid_argument("an RGBA image of " + std::to_string(width) + " x " + std::to_string(height) +
                                    " pixels given " + std::to_string(pixels.size()));
    }
    std::vector<unsigned char> rgba;
    rgba.reserve(pixels.size() * 4);
    for (const std::uint32_t pixel : pixels) {
        rgba.push_back(static_cast<unsigned char>(pixel >> 16));
        rgba.push_back(static_cast<unsigned char>(pixel >> 8));
        rgba.push_back(static_cast<unsigned char>(pixel));
        rgba.push_back(static_cast<unsigned char>(pixel >> 24));
    }
    encode({width, height, PNG_COLOR_TYPE_RGBA, nullptr, rgba.data(), std::size_t(width) * 4}, sink,
           "cannot encode the image as PNG");
}

}  // namespace veludra
