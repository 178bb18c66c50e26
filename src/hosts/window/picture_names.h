// Where F12 puts a picture of the screen and what it is called, platform-free
// so that every host names its pictures alike: veludra-YYYYMMDD-HHMMSS.png in
// the pupil's pictures folder, with -2, -3 ... when that name is taken.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veludra {

// attempt 1 gives veludra-20261223-142501.png, attempt 2 veludra-20261223-142501-2.png.
std::string picture_name(const std::tm& local_time, int attempt);

struct PictureFolderSources {
    // An environment variable's value, or nullopt when it is not set.
    std::function<std::optional<std::string>(std::string_view)> environment;
    // The contents of a text file, or nullopt when it cannot be read.
    std::function<std::optional<std::string>(const std::filesystem::path&)> read_text;
    std::function<bool(const std::filesystem::path&)> is_folder;
};

// The first of these that is a folder: XDG_PICTURES_DIR; the XDG_PICTURES_DIR
// line of $XDG_CONFIG_HOME/user-dirs.dirs (else ~/.config/user-dirs.dirs),
// where "$HOME/" at the start stands for the home folder; ~/Pictures; the
// home folder; else the current folder ("").
std::filesystem::path pictures_folder(const PictureFolderSources& sources);

// The same, from this process's environment and file system.
std::filesystem::path pictures_folder();

}  // namespace veludra
