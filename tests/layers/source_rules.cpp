/*
 * Each rule check takes a source tree already in memory, as a map from path to text, and returns
 * one message per breach, so an empty result means the rule holds. read_tree alone touches the
 * disk; it builds that map with paths relative to its root, which is the form the folder tests
 * expect. The checks cut the text into lines, pick out includes, names or source files, and then
 * compare folders by path prefix. They share no state and can run in any order, and because the
 * map is sorted, messages come out in path order.
 */
#include "layers/source_rules.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

namespace veludra::source_rules {
namespace {

// The slash after the prefix keeps "screen" from claiming "screen_extra/a.h". The folder must be
// given without a trailing slash, and a path equal to the folder is not inside it.
bool in_folder(std::string_view path, std::string_view folder) {
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// The longest matching folder wins, so a nested layer takes its files from the outer one whatever
// the order of the list. The result points into `layers`, and callers compare these pointers for
// identity.
const Layer* layer_of(std::string_view path, const std::vector<Layer>& layers) {
    const Layer* found = nullptr;
    for (const Layer& layer : layers) {
        if (in_folder(path, layer.folder) && (found == nullptr || layer.folder.size() > found->folder.size())) {
            found = &layer;
        }
    }
    return found;
}

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // With <=, text that ends in a newline yields one last empty line, and empty text yields a
    // single empty line: "a\n" gives "a" and "".
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The result is a view into the caller's text. Stripping \r makes files with CRLF endings compare
// equal to those without.
std::string_view trimmed(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const std::size_t last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

// The include's name between its quotes or angle brackets, or "".
std::string included(std::string_view line, char open, char close) {
    line = trimmed(line);
    if (!line.starts_with("#include")) return {};
    const std::size_t begin = line.find(open);
    // The search starts after the opening mark because for quoted includes both marks are the same
    // character.
    const std::size_t end = begin == std::string_view::npos ? begin : line.find(close, begin + 1);
    if (end == std::string_view::npos) return {};
    return std::string(line.substr(begin + 1, end - begin - 1));
}

// Expects a line already trimmed. "});" is rejected, while "return;" counts.
bool worth_comparing(std::string_view line) {
    if (line.empty() || line.starts_with("//") || line.starts_with("#include")) return false;
    return line.find_first_not_of("{}();") != std::string_view::npos;
}

}  // namespace

std::vector<std::string> quoted_includes(std::string_view text) {
    std::vector<std::string> names;
    for (const std::string& line : lines_of(text)) {
        if (std::string name = included(line, '"', '"'); !name.empty()) names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> upward_includes(const SourceTree& tree, const std::vector<Layer>& layers) {
    std::vector<std::string> found;
    for (const auto& [path, text] : tree) {
        const Layer* layer = layer_of(path, layers);
        if (layer == nullptr) {
            // Such a file gets this one message, and its includes are not judged.
            found.push_back(path + " lies in no layer");
            continue;
        }
        for (const std::string& name : quoted_includes(text)) {
            const Layer* target = layer_of(name, layers);
            // Quoted names are matched as paths from the tree's root, so a bare "point.h" has no
            // layer and is reported. Permission is by exact folder: allowing an outer layer does
            // not allow a nested one that is a layer itself.
            const bool allowed =
                target != nullptr &&
                (target == layer || std::find(layer->may_include.begin(), layer->may_include.end(), target->folder) !=
                                        layer->may_include.end());
            if (!allowed) found.push_back(path + " includes " + name);
        }
    }
    return found;
}

std::vector<std::string> misplaced_platform_headers(const SourceTree& tree,
                                                    const std::vector<PlatformHeader>& headers) {
    std::vector<std::string> found;
    for (const auto& [path, text] : tree) {
        for (const std::string& line : lines_of(text)) {
            const std::string name = included(line, '<', '>');
            if (name.empty()) continue;
            // Every matching prefix is checked, so a header that falls under two rules must
            // satisfy both. A rule with no folders forbids its headers everywhere.
            for (const PlatformHeader& header : headers) {
                if (!name.starts_with(header.prefix)) continue;
                const bool allowed = std::any_of(header.folders.begin(), header.folders.end(),
                                                 [&](const std::string& folder) { return in_folder(path, folder); });
                if (!allowed) found.push_back(path + " includes <" + name + ">");
            }
        }
    }
    return found;
}

std::vector<std::string> misplaced_names(const SourceTree& tree, const std::vector<OwnedName>& names) {
    std::vector<std::string> found;
    for (const auto& [path, text] : tree) {
        int number = 0;
        for (const std::string& line : lines_of(text)) {
            ++number;
            // Only lines that are wholly a // comment are skipped; a name in a comment after code
            // still counts.
            if (trimmed(line).starts_with("//")) continue;
            for (const OwnedName& owned : names) {
                // This is a plain substring search, giving at most one message per name and line.
                if (line.find(owned.name) == std::string::npos) continue;
                const bool allowed = std::any_of(owned.folders.begin(), owned.folders.end(),
                                                 [&](const std::string& folder) { return in_folder(path, folder); });
                if (!allowed) found.push_back(path + ':' + std::to_string(number) + " uses " + owned.name);
            }
        }
    }
    return found;
}

std::vector<std::string> shared_runs(const SourceTree& tree, std::string_view folder_a, std::string_view folder_b,
                                     int run_length) {
    struct Place {
        std::string path;
        int line = 0;
    };
    // Each file's lines worth comparing, with their line numbers.
    const auto compared = [&](const std::string& text) {
        // The numbers are those of the original file, so a message points at the real line
        // although skipped lines are gone from the list.
        std::vector<std::pair<std::string, int>> kept;
        int number = 0;
        for (const std::string& line : lines_of(text)) {
            ++number;
            const std::string_view bare = trimmed(line);
            if (worth_comparing(bare)) kept.emplace_back(std::string(bare), number);
        }
        return kept;
    };
    const auto runs_of = [&](const std::vector<std::pair<std::string, int>>& lines, auto&& each) {
        // Adding on the left avoids unsigned wraparound when a file has fewer lines than a run.
        // Eight lines with a run length of 6 give runs at 0, 1 and 2. run_length must be at least
        // 1.
        for (std::size_t i = 0; i + std::size_t(run_length) <= lines.size(); ++i) {
            std::string run;
            for (std::size_t k = i; k < i + std::size_t(run_length); ++k) run += lines[k].first + '\n';
            each(run, lines[i].second);
        }
    };

    std::unordered_map<std::string, Place> in_a;
    for (const auto& [path, text] : tree) {
        if (!in_folder(path, folder_a)) continue;
        // try_emplace keeps the first place where a run occurs in folder a; later copies there are
        // ignored.
        runs_of(compared(text), [&](const std::string& run, int line) { in_a.try_emplace(run, Place{path, line}); });
    }
    std::vector<std::string> found;
    std::set<std::string> reported;  // one line per pair of files
    for (const auto& [path, text] : tree) {
        if (!in_folder(path, folder_b)) continue;
        runs_of(compared(text), [&](const std::string& run, int line) {
            const auto match = in_a.find(run);
            // The pair is recorded only after a match. Ten equal lines in a row hold five matching
            // runs of 6, but only the first is reported.
            if (match == in_a.end() || !reported.insert(match->second.path + '|' + path).second) return;
            found.push_back(match->second.path + ':' + std::to_string(match->second.line) + " and " + path + ':' +
                            std::to_string(line));
        });
    }
    return found;
}

std::vector<std::string> sources_from_other_folders(const SourceTree& build_files) {
    std::vector<std::string> found;
    for (const auto& [path, text] : build_files) {
        std::size_t start = 0;
        int line = 1;
        while (start < text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            const std::string_view row = std::string_view(text).substr(start, end - start);
            // A source named with a folder, or through a variable, is
            // another folder's.
            std::size_t at = 0;
            while ((at = row.find(".cpp", at)) != std::string_view::npos) {
                // When no separator precedes the name, npos + 1 wraps to 0, the start of the row.
                // In "  a/b.cpp", `at` is 5 and `word` is 2, so the name is the 7 characters
                // "a/b.cpp".
                const std::size_t word = row.find_last_of(" \t(", at) + 1;
                const std::string_view name = row.substr(word, at + 4 - word);
                if (name.find('/') != std::string_view::npos || name.find('$') != std::string_view::npos) {
                    found.push_back(path + ':' + std::to_string(line) + " compiles " + std::string(name));
                }
                // Stepping past this ".cpp" lets the loop find further sources on the same row.
                at += 4;
            }
            start = end + 1;
            ++line;
        }
    }
    return found;
}

SourceTree read_tree(const std::string& root, TreeFiles files) {
    namespace fs = std::filesystem;
    SourceTree tree;
    // Throws filesystem_error if root cannot be opened, so a wrong path does not pass as an empty
    // tree.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file()) continue;
        const bool wanted = files == TreeFiles::build_files
                                ? entry.path().filename() == "CMakeLists.txt"
                                : extension == ".h" || extension == ".cpp" || extension == ".inc";
        if (!wanted) continue;
        std::ifstream file(entry.path());
        std::ostringstream text;
        // An empty file inserts nothing and sets the stream's failbit; str() still gives "", and
        // each file has a fresh stream.
        text << file.rdbuf();
        // generic_string writes '/' on every platform, which in_folder relies on.
        tree[fs::relative(entry.path(), root).generic_string()] = text.str();
    }
    return tree;
}

}  // namespace veludra::source_rules
