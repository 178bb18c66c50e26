// Opens the window's module (window_module.h): the file beside the running
// executable, linked whole at once (RTLD_NOW, so that a library missing
// under SDL is this one error rather than a failure halfway through a
// lesson) and kept to itself (RTLD_LOCAL: its copies of the program's own
// code, and SDL's symbols, stay inside it). Before that, the folder and the
// file are looked at as the dynamic loader looks at the libraries of a
// program that runs with more rights than its user: each must belong to
// root or to the program's own owner and be writable by nobody else, and
// the module must be a regular file, not a link, a FIFO (which would block
// the start) or a device. So a veludra copied into a folder that others
// may write (/tmp) never runs a module another user put beside it, and,
// since no one else can change the folder, the file looked at is the file
// the loader then opens.
#include "hosts/window/window_module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

// Who may own what the program loads: root, and whoever owns the program.
bool trusted_owner(uid_t owner) {
    struct stat program {};
    return owner == 0 || (::stat("/proc/self/exe", &program) == 0 && owner == program.st_uid);
}

bool others_may_write(const struct stat& status) { return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

// Closes a descriptor when the look is over.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

void check_module_file(const std::filesystem::path& module) {
    const Descriptor folder{::open(module.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    struct stat status {};
    if (folder.fd < 0 || ::fstat(folder.fd, &status) != 0) {
        not_loaded(module, "its folder cannot be opened: " + std::string(std::strerror(errno)));
    }
    if (!trusted_owner(status.st_uid)) not_loaded(module, "its folder belongs to another user");
    if (others_may_write(status)) not_loaded(module, "its folder may be written by others");
    // Without blocking, so that a FIFO in its place is seen, not waited on.
    const Descriptor file{
        ::openat(folder.fd, module.filename().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0 && errno == ELOOP) not_loaded(module, "it is not a regular file");
    if (file.fd < 0 || ::fstat(file.fd, &status) != 0) {
        // In the loader's words, as for any library that is not there.
        not_loaded(module, "cannot open shared object file: " + std::string(std::strerror(errno)));
    }
    if (!S_ISREG(status.st_mode)) not_loaded(module, "it is not a regular file");
    if (!trusted_owner(status.st_uid)) not_loaded(module, "it belongs to another user");
    if (others_may_write(status)) not_loaded(module, "it may be written by others");
}

WindowEntry open_window_module() {
    const std::filesystem::path module = module_path();
    check_module_file(module);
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
