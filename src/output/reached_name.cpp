#include "output/reached_name.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "output/file_calls.h"
#include "output/standard_descriptors.h"

namespace veludra {
namespace {

namespace fs = std::filesystem;

// As many links as the kernel follows in one name before it gives ELOOP.
constexpr int max_links = 40;

// A link inside /proc (/proc/self/fd/1, which /dev/stdout reaches) names an
// open descriptor; its text ("pipe:[1234]") is no path to follow.
bool in_proc(const fs::path& folder) {
    struct statfs info {};
    return ::statfs(folder.c_str(), &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

// The number N when the link is /proc/self/fd/N (or this process's own
// /proc/PID/fd/N, which /dev/fd/N reaches), else -1.
int own_descriptor(const fs::path& link) {
    std::error_code error;
    const fs::path folder = fs::canonical(folder_of(link), error);
    if (error || folder != fs::path("/proc") / std::to_string(::getpid()) / "fd") return -1;
    const std::string number = link.filename().string();
    if (number.empty() || number.size() > 9 ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    return std::stoi(number);
}

}  // namespace

ReachedName reach(const fs::path& name) {
    if (name.empty()) fail_output(name, ENOENT);
    ReachedName reached;
    fs::path path = name;
    for (int links = 0; links <= max_links; ++links) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno != ENOENT) fail_output(name, errno);
            const fs::path folder = folder_of(path);
            struct stat folder_status {};
            if (::stat(folder.c_str(), &folder_status) != 0) fail_output(name, errno);
            if (!S_ISDIR(folder_status.st_mode)) fail_output(name, ENOTDIR);
            const fs::path file = path.filename();
            if (file.empty() || file == "." || file == "..") fail_output(name, EISDIR);
            reached.target = path;
            reached.identity = {folder_status.st_dev, folder_status.st_ino, file.string()};
            return reached;
        }
        if (S_ISLNK(status.st_mode)) {
            if (in_proc(folder_of(path))) {
                // Only the kernel can follow it: the file it names is whatever
                // stat finds, written to directly.
                if (::stat(path.c_str(), &status) != 0) fail_output(name, errno);
                if (S_ISDIR(status.st_mode)) fail_output(name, EISDIR);
                reached.own_descriptor = own_descriptor(path);
                // A standard descriptor the program was started without holds
                // /dev/null only so that nothing else takes its number.
                if (standard_descriptor_was_closed(reached.own_descriptor)) fail_output(name, ENOENT);
                reached.kind = OutputKind::direct;
                reached.is_fifo = S_ISFIFO(status.st_mode);
                reached.target = path;
                reached.identity = {status.st_dev, status.st_ino, {}};
                return reached;
            }
            std::error_code error;
            const fs::path to = fs::read_symlink(path, error);
            if (error) fail_output(name, error.value());
            path = to.is_absolute() ? to : folder_of(path) / to;
            continue;
        }
        if (S_ISDIR(status.st_mode)) fail_output(name, EISDIR);
        reached.target = path;
        reached.identity = {status.st_dev, status.st_ino, {}};
        reached.exists = true;
        if (S_ISREG(status.st_mode)) {
            // A file its owner made read-only is not replaced behind its
            // back, not even by root, whom access() lets write anything.
            if (::access(path.c_str(), W_OK) != 0) fail_output(name, errno);
            if ((status.st_mode & S_IWUSR) == 0) fail_output(name, EACCES);
        } else {
            reached.kind = OutputKind::direct;
            reached.is_fifo = S_ISFIFO(status.st_mode);
        }
        return reached;
    }
    fail_output(name, ELOOP);
}

std::optional<FileIdentity> identity_of_input(const fs::path& name) {
    struct stat status {};
    if (::stat(name.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino, {}};
}

std::optional<FileIdentity> identity_of_standard_input() {
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) != 0) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino, {}};
}

}  // namespace veludra
