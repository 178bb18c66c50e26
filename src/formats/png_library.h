// libpng, opened the first time a picture is encoded or read rather than
// when the program starts. Most runs write no PNG (the window until a
// screenshot, a headless run without --screenshot, --help), and loading
// libpng and zlib with the program was most of what its start cost beyond
// a C++ hello world's. The functions are called through this table, which
// holds the few the encoder and the reader use; the program links neither
// library.
#pragma once

#include <png.h>

namespace veludra {

struct PngLibrary {
    decltype(&png_create_write_struct) create_write_struct;
    decltype(&png_create_info_struct) create_info_struct;
    decltype(&png_destroy_write_struct) destroy_write_struct;
    decltype(&png_set_longjmp_fn) set_longjmp_fn;
    decltype(&png_longjmp) longjmp;
    decltype(&png_error) error;
    decltype(&png_set_write_fn) set_write_fn;
    decltype(&png_get_io_ptr) get_io_ptr;
    decltype(&png_set_IHDR) set_IHDR;
    decltype(&png_set_PLTE) set_PLTE;
    decltype(&png_set_filter) set_filter;
    decltype(&png_write_info) write_info;
    decltype(&png_write_row) write_row;
    decltype(&png_write_end) write_end;
    decltype(&png_image_begin_read_from_file) image_begin_read_from_file;
    decltype(&png_image_finish_read) image_finish_read;
    decltype(&png_image_free) image_free;
};

// The library of the version whose header the program was built with
// (libpng16.so.16), opened once; throws HostError ("cannot load libpng:
// REASON") if it cannot be opened or lacks one of the functions.
const PngLibrary& png_library();

}  // namespace veludra
