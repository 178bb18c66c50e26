/*
 * Opens libpng at run time and fills the table of function pointers the encoder and the reader
 * call it through. The first png_library call opens the library and looks up each function; later
 * calls return the same table, also those the write callbacks make in the middle of an encode. A
 * failed open or lookup throws before a table is handed out.
 */
#include "formats/png_library.h"

#include <dlfcn.h>

#include <string>

#include "screen/host.h"

namespace veludra {
namespace {

// The soname the build's header belongs to, found the way the loader would
// find a library the program linked.
std::string library_name() {
    return "libpng" + std::to_string(PNG_LIBPNG_VER_DLLNUM) + ".so." + std::to_string(PNG_LIBPNG_VER_SONUM);
}

// Function is deduced from the table's field, so the cast yields the type the header declares.
// Only the first name not found is kept.
template <class Function>
void resolve(void* handle, const char* name, Function& function, std::string& missing) {
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    if (function == nullptr && missing.empty()) missing = name;
}

PngLibrary open_library() {
    const std::string name = library_name();
    // RTLD_NOW makes an unresolved function fail here and not at a call in the middle of a
    // picture.
    void* const handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* const why = ::dlerror();
        throw HostError("cannot load libpng: " + std::string(why ? why : name));
    }
    PngLibrary png{};
    std::string missing;
    // A field with no line here would stay null, and the check below would not notice.
    resolve(handle, "png_create_write_struct", png.create_write_struct, missing);
    resolve(handle, "png_create_info_struct", png.create_info_struct, missing);
    resolve(handle, "png_destroy_write_struct", png.destroy_write_struct, missing);
    resolve(handle, "png_set_longjmp_fn", png.set_longjmp_fn, missing);
    resolve(handle, "png_longjmp", png.longjmp, missing);
    resolve(handle, "png_error", png.error, missing);
    resolve(handle, "png_set_write_fn", png.set_write_fn, missing);
    resolve(handle, "png_get_io_ptr", png.get_io_ptr, missing);
    resolve(handle, "png_set_IHDR", png.set_IHDR, missing);
    resolve(handle, "png_set_PLTE", png.set_PLTE, missing);
    resolve(handle, "png_set_filter", png.set_filter, missing);
    resolve(handle, "png_write_info", png.write_info, missing);
    resolve(handle, "png_write_row", png.write_row, missing);
    resolve(handle, "png_write_end", png.write_end, missing);
    resolve(handle, "png_image_begin_read_from_file", png.image_begin_read_from_file, missing);
    resolve(handle, "png_image_finish_read", png.image_finish_read, missing);
    resolve(handle, "png_image_free", png.image_free, missing);
    if (!missing.empty()) {
        ::dlclose(handle);
        throw HostError("cannot load libpng: " + name + " has no " + missing);
    }
    // The handle stays open, since the table's pointers lead into the library.
    return png;
}

}  // namespace

const PngLibrary& png_library() {
    // A failure is not kept: the next picture tries again and says why.
    static const PngLibrary library = open_library();
    return library;
}

}  // namespace veludra
