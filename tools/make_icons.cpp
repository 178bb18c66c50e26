// make_icons OUTDIR APP_ID: writes the program's icons in the freedesktop
// hicolor layout, OUTDIR/hicolor/<n>x<n>/apps/APP_ID.png for each installed
// size (RGBA PNG) and OUTDIR/hicolor/scalable/apps/APP_ID.svg, all from
// draw_icon and icon_svg, through the output set: every icon is written, or
// none is changed. Run by the build; never installed.
#include <array>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <iostream>
#include <span>
#include <string>

#include "output/output_files.h"
#include "formats/png_writer.h"
#include "hosts/interactive/icon.h"

namespace {

constexpr std::array<int, 6> icon_sizes_px{16, 32, 48, 64, 128, 256};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_icons OUTDIR APP_ID\n";
        return 2;
    }
    const std::filesystem::path hicolor = std::filesystem::path(argv[1]) / "hicolor";
    const std::string app_id = argv[2];
    try {
        veludra::OutputFiles outputs;
        for (const int size_px : icon_sizes_px) {
            const std::string size_name = std::to_string(size_px) + "x" + std::to_string(size_px);
            const std::filesystem::path folder = hicolor / size_name / "apps";
            std::filesystem::create_directories(folder);
            veludra::OutputFile& file = outputs.add(folder / (app_id + ".png"));
            veludra::encode_argb_png(size_px, size_px, veludra::draw_icon(size_px),
                                     [&file](std::span<const std::byte> bytes) { file.write(bytes); });
        }
        const std::filesystem::path scalable = hicolor / "scalable" / "apps";
        std::filesystem::create_directories(scalable);
        outputs.add(scalable / (app_id + ".svg")).write(veludra::icon_svg());
        outputs.commit();
    } catch (const std::exception& error) {
        std::cerr << "make_icons: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
