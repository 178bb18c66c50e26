// The source tree's shape, checked on the files themselves: each layer
// includes only what lies below it, platform headers stay in the one folder
// that owns the platform, and what two hosts share is written once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layers/source_rules.h"

namespace veludra::source_rules {
namespace {

// Lowest first. A folder may include its own headers and those named here.
const std::vector<Layer> layers = {
    {"screen", {}},
    {"geometry", {"screen"}},
    {"shell", {"screen", "geometry"}},
    {"lessons", {"screen", "geometry", "shell"}},
    {"centres", {"screen", "geometry", "shell"}},
    {"session", {"screen"}},
    {"formats", {"screen", "session"}},
    {"output", {"screen", "session", "formats"}},
    {"hosts/interactive", {"screen", "session"}},
    {"hosts/headless", {"screen", "session", "formats", "output"}},
    {"hosts/window", {"screen", "session", "formats", "output", "hosts/interactive"}},
    {"hosts/page", {"screen", "session", "hosts/interactive"}},
    {"app",
     {"screen", "geometry", "shell", "lessons", "centres", "session", "formats", "output", "hosts/interactive",
      "hosts/headless", "hosts/window", "hosts/page"}},
};

const std::vector<PlatformHeader> platform_headers = {
    {"SDL", {"hosts/window"}},
    {"X11/", {"hosts/window"}},
    {"emscripten", {"hosts/page"}},
    {"png.h", {"formats"}},
    {"gif_lib.h", {"formats"}},
    // Only the window's loader opens a module (hosts/window/window_module.cpp),
    // and the PNG formats libpng (formats/png_library.cpp).
    {"dlfcn.h", {"hosts/window", "formats"}},
};

const SourceTree& source_tree() {
    static const SourceTree tree = read_tree(VELUDRA_SOURCE_DIR "/src");
    return tree;
}

std::string listed(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\n  " + line;
    return text;
}

TEST(SourceTree, EveryLayerIncludesOnlyWhatLiesBelowIt) {
    ASSERT_GT(source_tree().size(), 50u) << "the sources were not found";
    const std::vector<std::string> found = upward_includes(source_tree(), layers);
    EXPECT_TRUE(found.empty()) << listed(found);
}

TEST(SourceTree, PlatformHeadersStayWithTheirHost) {
    const std::vector<std::string> found = misplaced_platform_headers(source_tree(), platform_headers);
    EXPECT_TRUE(found.empty()) << listed(found);
}

// The command line is parsed in every build, the page's and one without a
// window too, so it must not depend on any host.
TEST(SourceTree, TheCommandLineHeaderIncludesNoHost) {
    const auto header = source_tree().find("app/command_line.h");
    ASSERT_NE(header, source_tree().end());
    for (const std::string& name : quoted_includes(header->second)) {
        EXPECT_FALSE(name.starts_with("hosts/window/") || name.starts_with("hosts/headless/") ||
                     name.starts_with("hosts/page/"))
            << name;
    }
}

// The program links none of the window but its module's loader
// (hosts/window/window_module.h and .cpp), so that a headless run loads no
// library of the window: the program includes no other header of
// hosts/window, and the loader no header of SDL or X.
TEST(SourceTree, TheProgramSeesTheWindowOnlyThroughItsModule) {
    for (const auto& [path, text] : source_tree()) {
        if (!path.starts_with("app/")) continue;
        for (const std::string& name : quoted_includes(text)) {
            if (name.starts_with("hosts/window/")) {
                EXPECT_EQ(name, "hosts/window/window_module.h") << path;
            }
        }
    }
    SourceTree loader;
    for (const char* path : {"hosts/window/window_module.h", "hosts/window/window_module.cpp"}) {
        const auto file = source_tree().find(path);
        ASSERT_NE(file, source_tree().end()) << path;
        loader.insert(*file);
    }
    const std::vector<std::string> found = misplaced_platform_headers(loader, {{"SDL", {}}, {"X11/", {}}});
    EXPECT_TRUE(found.empty()) << listed(found);
    for (const auto& [path, text] : loader) {
        for (const std::string& name : quoted_includes(text)) {
            EXPECT_TRUE(name == "hosts/window/window_module.h" || !name.starts_with("hosts/window/")) << path << ": " << name;
        }
    }
}

// What the window and the page both do lives once in hosts/interactive, and
// files are written only through src/output.
TEST(SourceTree, NoCodeIsWrittenTwiceBetweenHostsOrBesideTheFileWriters) {
    const std::pair<const char*, const char*> pairs[] = {
        {"hosts/window", "hosts/page"}, {"output", "hosts/window"}, {"output", "hosts/page"}, {"output", "hosts/headless"}};
    for (const auto& [a, b] : pairs) {
        const std::vector<std::string> found = shared_runs(source_tree(), a, b);
        EXPECT_TRUE(found.empty()) << a << " and " << b << ":" << listed(found);
    }
}

// A file is created, replaced or linked into place only by src/output, so
// every writer keeps the same promises (whole or not at all, never
// replacing what must stay).
TEST(SourceTree, FilesAreWrittenOnlyThroughTheOutputLayer) {
    const std::vector<OwnedName> writing = {
        {"O_TMPFILE", {"output"}}, {"O_CREAT", {"output"}}, {"linkat(", {"output"}}, {"renameat", {"output"}},
        {"fsync(", {"output"}},    {"ofstream", {"output"}}, {"fopen(", {"output"}},
    };
    const std::vector<std::string> found = misplaced_names(source_tree(), writing);
    EXPECT_TRUE(found.empty()) << listed(found);
}

// Each layer is compiled once, into its own library: no target compiles a
// source of another folder (the page once compiled the key scripts itself).
TEST(SourceTree, NoLayerIsCompiledIntoAnotherTarget) {
    const SourceTree build_files = read_tree(VELUDRA_SOURCE_DIR "/src", TreeFiles::build_files);
    ASSERT_GT(build_files.size(), 10u) << "the build files were not found";
    const std::vector<std::string> found = sources_from_other_folders(build_files);
    EXPECT_TRUE(found.empty()) << listed(found);
}

// The checks themselves, on a small tree: each finds what it is for and
// nothing else.
TEST(SourceRules, FindAnUpwardIncludeAndAFileOutsideTheLayers) {
    const SourceTree tree = {
        {"screen/a.h", "#include \"screen/b.h\"\n"},
        {"hosts/window/w.cpp", "#include \"hosts/window/w.h\"\n#include \"screen/a.h\"\n  #include \"hosts/headless/h.h\"\n"},
        {"hosts/headless/h.h", "#include \"app/program.h\"\n"},
        {"stray/x.cpp", ""},
    };
    const std::vector<Layer> small = {
        {"screen", {}}, {"hosts/window", {"screen"}}, {"hosts/headless", {"screen"}}, {"app", {"screen"}}};
    EXPECT_EQ(upward_includes(tree, small),
              (std::vector<std::string>{"hosts/headless/h.h includes app/program.h",
                                        "hosts/window/w.cpp includes hosts/headless/h.h", "stray/x.cpp lies in no layer"}));
}

TEST(SourceRules, FindAPlatformHeaderOutsideItsFolder) {
    const SourceTree tree = {
        {"hosts/window/w.cpp", "#include <SDL.h>\n#include <png.h>\n"},
        {"lessons/l.cpp", "#include <SDL_keyboard.h>\n#include <vector>\n"},
    };
    EXPECT_EQ(misplaced_platform_headers(tree, {{"SDL", {"hosts/window"}}, {"png.h", {"formats"}}}),
              (std::vector<std::string>{"hosts/window/w.cpp includes <png.h>", "lessons/l.cpp includes <SDL_keyboard.h>"}));
}

TEST(SourceRules, FindASourceOfAnotherFolderInABuildFile) {
    const SourceTree build_files = {
        {"hosts/page/CMakeLists.txt",
         "add_library(a STATIC page_rules.cpp\n  ${PROJECT_SOURCE_DIR}/src/session/key_script.cpp ../output/quoting.cpp)\n"},
        {"session/CMakeLists.txt", "add_library(s STATIC key_script.cpp)\n"},
    };
    EXPECT_EQ(sources_from_other_folders(build_files),
              (std::vector<std::string>{"hosts/page/CMakeLists.txt:2 compiles ${PROJECT_SOURCE_DIR}/src/session/key_script.cpp",
                                        "hosts/page/CMakeLists.txt:2 compiles ../output/quoting.cpp"}));
}

TEST(SourceRules, FindANameUsedOutsideItsFolderButNotInAComment) {
    const SourceTree tree = {
        {"files/o.cpp", "int fd = open(name, O_CREAT);\n"},
        {"hosts/window/n.cpp", "// no O_CREAT here\nint x;\nint fd = open(name, O_CREAT | O_EXCL);\n"},
    };
    EXPECT_EQ(misplaced_names(tree, {{"O_CREAT", {"files"}}}),
              (std::vector<std::string>{"hosts/window/n.cpp:3 uses O_CREAT"}));
}

TEST(SourceRules, FindSixLinesWrittenTwiceWhateverTheirIndentation) {
    const std::string six = "int a = 1;\nint b = 2;\nint c = 3;\nint d = 4;\nint e = 5;\nint f = 6;\n";
    std::string indented;
    for (std::size_t start = 0; start < six.size();) {
        const std::size_t end = six.find('\n', start);
        indented += "    " + six.substr(start, end - start + 1) + "\n// a comment between\n";
        start = end + 1;
    }
    const std::string five = six.substr(0, six.rfind("int f"));
    const SourceTree tree = {
        {"hosts/window/a.cpp", "void f() {\n" + six + "}\n"},
        {"hosts/page/b.cpp", indented},
        {"hosts/page/c.cpp", five + "int g = 7;\n"},
    };
    EXPECT_EQ(shared_runs(tree, "hosts/window", "hosts/page"),
              (std::vector<std::string>{"hosts/window/a.cpp:2 and hosts/page/b.cpp:1"}));
}

}  // namespace
}  // namespace veludra::source_rules
