#include "hosts/common/window_geometry.h"

#include <algorithm>

#include "screen/surface.h"

namespace veludra {

int choose_scale(PixelSize usable_desktop) {
    const int across = (usable_desktop.width - desktop_margin_px) / Surface::width;
    const int down = (usable_desktop.height - desktop_margin_px) / Surface::height;
    return std::max(1, std::min(across, down));
}

PixelRect letterbox(PixelSize window) {
    const int scale = std::min(window.width / Surface::width, window.height / Surface::height);
    PixelSize shown{Surface::width * scale, Surface::height * scale};
    if (scale < 1) {
        // Too small for 640 x 480: fit the side that runs out first and scale
        // the other to keep the 4:3 shape (rounded down, so it still fits).
        if (window.width * Surface::height <= window.height * Surface::width) {
            shown = {window.width, window.width * Surface::height / Surface::width};
        } else {
            shown = {window.height * Surface::width / Surface::height, window.height};
        }
        shown = {std::max(shown.width, 0), std::max(shown.height, 0)};
    }
    return {(window.width - shown.width) / 2, (window.height - shown.height) / 2, shown.width,
            shown.height};
}

}  // namespace veludra
