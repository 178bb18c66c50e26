// An SDL surface as the scaler's plain destination.
#pragma once

#include <SDL.h>

#include "hosts/interactive/scaler.h"

namespace veludra {

// The layout of a format without a palette (every window surface's), for
// which PixelFormat::map gives what SDL_MapRGB gives.
inline PixelFormat pixel_format_of(const SDL_PixelFormat& format) {
    return {format.BytesPerPixel, format.Rshift, format.Gshift, format.Bshift, format.Rloss,
            format.Gloss,         format.Bloss,  format.Amask};
}

// The surface's pixels; a surface that must be locked is locked first.
inline PixelTarget target_of(SDL_Surface& surface) {
    return {static_cast<unsigned char*>(surface.pixels), surface.pitch, {surface.w, surface.h},
            pixel_format_of(*surface.format)};
}

}  // namespace veludra
