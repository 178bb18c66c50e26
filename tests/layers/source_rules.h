// Rules that the source tree keeps, read from the files themselves: which
// folder may include which, where platform headers may appear, and which
// pairs of folders must share no code. The rules are data (a folder and what
// it may use), so a test can run them on a small tree of its own and show
// that each catches what it is for.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace veludra::source_rules {

// Path below src/ (such as "hosts/window/window_host.cpp") to its text.
using SourceTree = std::map<std::string, std::string>;

// A folder below src/ and the folders its files may include from (its own
// always). A file belongs to the longest folder that prefixes its path.
struct Layer {
    std::string folder;
    std::vector<std::string> may_include;
};

// A header of the system or a library that only some folders may include:
// a name prefix such as "SDL" or "X11/".
struct PlatformHeader {
    std::string prefix;
    std::vector<std::string> folders;
};

// Every include that breaks a rule, as "FILE includes HEADER".
std::vector<std::string> upward_includes(const SourceTree& tree, const std::vector<Layer>& layers);
std::vector<std::string> misplaced_platform_headers(const SourceTree& tree,
                                                    const std::vector<PlatformHeader>& headers);
// Every line outside the allowed folders that uses a name only they may use
// (such as "O_TMPFILE": files are written in one module), as "FILE:LINE uses NAME".
struct OwnedName {
    std::string name;
    std::vector<std::string> folders;
};
std::vector<std::string> misplaced_names(const SourceTree& tree, const std::vector<OwnedName>& names);
// The quoted includes of one file.
std::vector<std::string> quoted_includes(std::string_view text);

// Runs of `run_length` lines that stand in a file of folder a and in a file
// of folder b alike (compared without their indentation; blank lines,
// comments, includes and lines of only braces are skipped), as
// "FILE_A:LINE and FILE_B:LINE".
std::vector<std::string> shared_runs(const SourceTree& tree, std::string_view folder_a,
                                     std::string_view folder_b, int run_length = 6);

// The tree below a folder on disk: its .h, .cpp and .inc files.
// The build files (path below src/ of each CMakeLists.txt to its text) that
// compile a source of another folder: each layer's sources are compiled
// once, into its own library, and every target that needs them links it.
std::vector<std::string> sources_from_other_folders(const SourceTree& build_files);

// The sources below root (.h, .cpp, .inc), or with build_files its
// CMakeLists.txt files instead.
enum class TreeFiles { sources, build_files };
SourceTree read_tree(const std::string& root, TreeFiles files = TreeFiles::sources);

}  // namespace veludra::source_rules
