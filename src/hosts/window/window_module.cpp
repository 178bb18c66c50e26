// Opens the window's module (window_module.h): the file beside the running
// executable, linked whole at once (RTLD_NOW, so that a library missing
// under SDL is this one error rather than a failure halfway through a
// lesson) and kept to itself (RTLD_LOCAL: its copies of the program's own
// code, and SDL's symbols, stay inside it).
#include "hosts/window/window_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "output/quoting.h"

namespace veludra {
namespace {

#define VELUDRA_SPELT(name) #name
#define VELUDRA_NAME_OF(name) VELUDRA_SPELT(name)

using WindowEntry = decltype(&VELUDRA_WINDOW_ENTRY);

[[noreturn]] void not_loaded(const std::filesystem::path& module, std::string reason) {
    // The loader's reasons start with the file's name, which the message
    // has already given.
    const std::string named = module.string() + ": ";
    if (reason.starts_with(named)) reason.erase(0, named.size());
    throw HostError("the window's module " + in_quotes(module.string()) + " cannot be loaded: " + reason);
}

std::string loader_error(std::string_view otherwise) {
    const char* error = ::dlerror();
    return error != nullptr ? std::string(error) : std::string(otherwise);
}

std::filesystem::path module_path() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        not_loaded(window_module_name, "the running program's folder is unknown (/proc/self/exe: " +
                                           error.message() + ")");
    }
    return executable.parent_path() / window_module_name;
}

WindowEntry open_window_module() {
    const std::filesystem::path module = module_path();
    void* const handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) not_loaded(module, loader_error("it is not a loadable module"));
    void* const entry = ::dlsym(handle, VELUDRA_NAME_OF(VELUDRA_WINDOW_ENTRY));
    if (entry == nullptr) {
        const std::string reason = loader_error("its entry point is empty");
        ::dlclose(handle);
        not_loaded(module, reason);
    }
    return reinterpret_cast<WindowEntry>(entry);
}

}  // namespace

int run_in_window_module(const WindowOptions& options, const std::function<int(Host&)>& program) {
    return open_window_module()(&options, &program);
}

}  // namespace veludra
