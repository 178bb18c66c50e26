// libpng's simplified API: no setjmp of ours, and every failure is a return
// value; a libpng that cannot be opened is a file that cannot be read.
#include "formats/png_reader.h"

#include <bit>
#include <cstddef>

#include "formats/png_library.h"
#include "screen/host.h"

namespace veludra {

std::optional<std::vector<std::uint32_t>> read_argb_png(const std::filesystem::path& path, int size_px) {
    const PngLibrary* lib = nullptr;
    try {
        lib = &png_library();
    } catch (const HostError&) {
        return std::nullopt;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (lib->image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
    if (size_px <= 0 || image.width != png_uint_32(size_px) || image.height != png_uint_32(size_px)) {
        lib->image_free(&image);
        return std::nullopt;
    }
    // BGRA bytes are 0xAARRGGBB words on a little-endian machine; ask libpng
    // for the order that gives those words anywhere.
    image.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    std::vector<std::uint32_t> pixels(std::size_t(size_px) * std::size_t(size_px));
    const bool read = lib->image_finish_read(&image, nullptr, pixels.data(), size_px * 4, nullptr) != 0;
    lib->image_free(&image);  // finish_read has freed it already; harmless then
    if (!read) return std::nullopt;
    return pixels;
}

}  // namespace veludra
