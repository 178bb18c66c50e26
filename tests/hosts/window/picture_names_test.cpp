/*
 * Checks how a saved picture gets its name and its folder. The name is made from a broken-down
 * time and an attempt number. The folder is chosen by pictures_folder, which asks about the
 * environment, files and folders only through three functions passed to it, so Machine can answer
 * from its own maps and the tests do not depend on the disk.
 */
#include "hosts/window/picture_names.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace veludra {
namespace {

namespace fs = std::filesystem;

TEST(PictureName, IsTheLocalTimeWithASuffixFromTheSecondAttempt) {
    std::tm t{};
    // The struct counts years from 1900 and months from 0, so 126 and 0 must come out as 202601,
    // and single digits are padded with a zero.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;  // January
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 7;
    t.tm_sec = 3;
    EXPECT_EQ(picture_name(t, 1), "veludra-20260105-090703.png");
    EXPECT_EQ(picture_name(t, 2), "veludra-20260105-090703-2.png");
    EXPECT_EQ(picture_name(t, 13), "veludra-20260105-090703-13.png");
}

// A pretend machine: environment variables, files and folders.
struct Machine {
    std::map<std::string, std::string> environment;
    std::map<fs::path, std::string> files;
    // Only paths listed here count as folders; listing "/home/ada/Pictures" does not make
    // "/home/ada" one.
    std::set<fs::path> folders;

    fs::path pictures() const {
        return pictures_folder({
            [this](std::string_view name) -> std::optional<std::string> {
                // The map has no transparent comparison, so the view is copied into a string for
                // the lookup.
                const auto found = environment.find(std::string(name));
                if (found == environment.end()) return std::nullopt;
                return found->second;
            },
            [this](const fs::path& path) -> std::optional<std::string> {
                const auto found = files.find(path);
                if (found == files.end()) return std::nullopt;
                return found->second;
            },
            [this](const fs::path& path) { return folders.count(path) > 0; },
        });
    }
};

TEST(PicturesFolder, PrefersXdgPicturesDirWhenItIsAFolder) {
    Machine machine{{{"HOME", "/home/ada"}, {"XDG_PICTURES_DIR", "/srv/pictures"}},
                    {},
                    {"/srv/pictures", "/home/ada/Pictures"}};
    EXPECT_EQ(machine.pictures(), "/srv/pictures");
    machine.folders.erase("/srv/pictures");
    EXPECT_EQ(machine.pictures(), "/home/ada/Pictures");
}

TEST(PicturesFolder, ReadsTheUserDirsFileWithHomeExpanded) {
    Machine machine{{{"HOME", "/home/ada"}},
                    {{"/home/ada/.config/user-dirs.dirs",
                      "# written by xdg-user-dirs-update\n"
                      "XDG_DESKTOP_DIR=\"$HOME/Scrivania\"\n"
                      "XDG_PICTURES_DIR=\"$HOME/Immagini\"\n"}},
                    {"/home/ada/Immagini", "/home/ada/Pictures"}};
    EXPECT_EQ(machine.pictures(), "/home/ada/Immagini");

    // The first file and its folder stay in place, so the new answer shows that XDG_CONFIG_HOME
    // replaces the default .config folder.
    machine.environment["XDG_CONFIG_HOME"] = "/etc/ada";
    machine.files["/etc/ada/user-dirs.dirs"] = "XDG_PICTURES_DIR=\"/media/foto\"\n";
    machine.folders.insert("/media/foto");
    EXPECT_EQ(machine.pictures(), "/media/foto");
}

// xdg-user-dirs sets an entry to the home folder itself to say "none".
TEST(PicturesFolder, SkipsAnEntryThatIsTheHomeFolder) {
    // The home folder is listed as existing, so the entry is passed over for what it is and not
    // because it is missing. The slash at its end must not hide that.
    Machine machine{{{"HOME", "/home/ada"}},
                    {{"/home/ada/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/\"\n"}},
                    {"/home/ada", "/home/ada/Pictures"}};
    EXPECT_EQ(machine.pictures(), "/home/ada/Pictures");
}

TEST(PicturesFolder, FallsBackToTheHomeFolderThenTheCurrentFolder) {
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((Machine{{{"HOME", "/home/ada"}}, {}, {"/home/ada"}}.pictures()), "/home/ada");
    EXPECT_EQ((Machine{{{"HOME", "/home/gone"}}, {}, {}}.pictures()), fs::path());
    EXPECT_EQ((Machine{{}, {}, {}}.pictures()), fs::path());
    // A set but missing XDG_PICTURES_DIR is passed over.
    EXPECT_EQ((Machine{{{"XDG_PICTURES_DIR", "/nowhere"}}, {}, {}}.pictures()), fs::path());
}

}  // namespace
}  // namespace veludra
