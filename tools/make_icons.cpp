// make_icons OUTDIR APP_ID: writes the program's icons in the freedesktop
// hicolor layout, OUTDIR/hicolor/<n>x<n>/apps/APP_ID.png for each installed
// size (RGBA PNG) and OUTDIR/hicolor/scalable/apps/APP_ID.svg, all from
// draw_icon and icon_svg. Run by the build; never installed.
#include <png.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "hosts/common/icon.h"

namespace {

constexpr std::array<int, 6> icon_sizes_px{16, 32, 48, 64, 128, 256};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng reports a failure by longjmp to this function's setjmp; its locals
// past that point are plain data, so the jump skips no destructor.
bool write_rgba_png(std::FILE* file, int size_px, const std::vector<png_byte>& rgba) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size_px), static_cast<png_uint_32>(size_px), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size_px; ++y) {
        png_write_row(png, &rgba[static_cast<std::size_t>(y) * size_px * 4]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

void write_png_icon(const std::filesystem::path& path, int size_px) {
    const std::vector<std::uint32_t> argb = veludra::draw_icon(size_px);
    std::vector<png_byte> rgba;
    rgba.reserve(argb.size() * 4);
    for (const std::uint32_t pixel : argb) {
        rgba.push_back(static_cast<png_byte>(pixel >> 16));
        rgba.push_back(static_cast<png_byte>(pixel >> 8));
        rgba.push_back(static_cast<png_byte>(pixel));
        rgba.push_back(static_cast<png_byte>(pixel >> 24));
    }
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
    if (!write_rgba_png(file.get(), size_px, rgba) || std::fflush(file.get()) != 0) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_icons OUTDIR APP_ID\n";
        return 2;
    }
    const std::filesystem::path hicolor = std::filesystem::path(argv[1]) / "hicolor";
    const std::string app_id = argv[2];
    try {
        for (const int size_px : icon_sizes_px) {
            const std::string size_name = std::to_string(size_px) + "x" + std::to_string(size_px);
            const std::filesystem::path folder = hicolor / size_name / "apps";
            std::filesystem::create_directories(folder);
            write_png_icon(folder / (app_id + ".png"), size_px);
        }
        const std::filesystem::path scalable = hicolor / "scalable" / "apps";
        std::filesystem::create_directories(scalable);
        write_text(scalable / (app_id + ".svg"), veludra::icon_svg());
    } catch (const std::exception& error) {
        std::cerr << "make_icons: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
