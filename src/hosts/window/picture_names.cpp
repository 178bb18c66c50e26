/*
 * Names a picture after a moment and an attempt number, and chooses the folder for it. The search
 * reaches the environment, files and folders only through the three functions it is handed, so its
 * order can be followed without a real file system; the overload without arguments supplies the
 * real ones. Nothing is created here, and whether a name is taken is for the caller to find out
 * before raising attempt.
 */
#include "hosts/window/picture_names.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace veludra {

std::string picture_name(const std::tm& t, int attempt) {
    char stamp[32];
    // tm counts years from 1900 and months from 0, so 126 and 11 give 202612. The remainders limit
    // each field's digits, so the stamp fits its buffer whatever t holds.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", (t.tm_year + 1900) % 10000,
                  (t.tm_mon + 1) % 100, t.tm_mday % 100, t.tm_hour % 100, t.tm_min % 100, t.tm_sec % 100);
    std::string name = std::string("veludra-") + stamp;
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return name + ".png";
}

namespace {

// The value of a user-dirs.dirs line NAME="VALUE", with $HOME expanded; the
// file is written by xdg-user-dirs-update in exactly this shape.
std::optional<std::filesystem::path> user_dirs_entry(const std::string& text, std::string_view name,
                                                     const std::optional<std::string>& home) {
    std::istringstream lines(text);
    std::string line;
    std::optional<std::filesystem::path> found;
    while (std::getline(lines, line)) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        // The order matters: only once the whole name has matched is start + name.size() sure to
        // lie within the line, and compare throws beyond its end.
        if (line.compare(start, name.size(), name) != 0 || line.compare(start + name.size(), 2, "=\"") != 0) {
            continue;
        }
        const std::size_t open = start + name.size() + 2;
        const std::size_t close = line.rfind('"');
        // With only the opening quote on the line, close is open - 1 and the line is skipped.
        if (close == std::string::npos || close < open) continue;
        std::string value = line.substr(open, close - open);
        if (value.rfind("$HOME", 0) == 0) {
            if (!home) continue;
            // Replaces the five characters of $HOME: with home /home/pupil, "$HOME/Foto" becomes
            // /home/pupil/Foto.
            value = *home + value.substr(5);
        } else if (value.empty() || value[0] != '/') {
            continue;
        }
        found = value;  // the last line wins, as in a shell
    }
    return found;
}

}  // namespace

std::filesystem::path pictures_folder(const PictureFolderSources& sources) {
    const std::optional<std::string> home = sources.environment("HOME");
    if (const auto value = sources.environment("XDG_PICTURES_DIR"); value && !value->empty()) {
        // A value that is no folder is passed over, and the search goes on.
        if (sources.is_folder(*value)) return *value;
    }
    std::optional<std::filesystem::path> config;
    if (const auto value = sources.environment("XDG_CONFIG_HOME"); value && !value->empty()) {
        config = *value;
    } else if (home && !home->empty()) {
        config = std::filesystem::path(*home) / ".config";
    }
    if (config) {
        if (const auto text = sources.read_text(*config / "user-dirs.dirs")) {
            if (const auto entry = user_dirs_entry(*text, "XDG_PICTURES_DIR", home)) {
                // An entry naming the home folder itself means "none" to xdg-user-dirs.
                if (!(home && entry->lexically_normal() == std::filesystem::path(*home).lexically_normal()) &&
                    sources.is_folder(*entry)) {
                    return *entry;
                }
            }
        }
    }
    if (home && !home->empty()) {
        const std::filesystem::path pictures = std::filesystem::path(*home) / "Pictures";
        if (sources.is_folder(pictures)) return pictures;
        // The pupil's own folder rather than wherever the program was started
        // (a source checkout, a system folder), where a picture would be lost.
        if (sources.is_folder(*home)) return *home;
    }
    // An empty path joined with a file name leaves the bare name, which is relative to the current
    // folder.
    return {};
}

std::filesystem::path pictures_folder() {
    return pictures_folder({
        [](std::string_view name) -> std::optional<std::string> {
            // getenv needs a terminated string, which a string_view does not promise.
            const char* value = std::getenv(std::string(name).c_str());
            if (value == nullptr) return std::nullopt;
            return std::string(value);
        },
        [](const std::filesystem::path& path) -> std::optional<std::string> {
            std::ifstream file(path);
            if (!file) return std::nullopt;
            return std::string(std::istreambuf_iterator<char>(file), {});
        },
        [](const std::filesystem::path& path) {
            std::error_code error;
            // With an error code, a path that is missing or cannot be examined gives false instead
            // of an exception.
            return std::filesystem::is_directory(path, error);
        },
    });
}

}  // namespace veludra
