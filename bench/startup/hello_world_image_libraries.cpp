// The hello world of hello_world.cpp with the libraries a headless run of
// veludra links for its pictures (libpng, and zlib under it, and giflib),
// one function of each called so that the linker keeps them: what the start
// of a program that needs them costs before it does anything.
#include <gif_lib.h>
#include <png.h>

#include <iostream>

int main() {
    std::cout << "hello, world\n";
    return png_access_version_number() != 0 && GifErrorString(D_GIF_ERR_OPEN_FAILED) != nullptr ? 0 : 1;
}
