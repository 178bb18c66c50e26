// Prints veludra's table of options for tests/install/man_page_test.sh, one
// row a line: the manual page's subsection for its run, the option, its
// placeholder and its help as --help prints it, tab-separated, the help's
// lines joined by blanks. With --choices (for manual_test.sh), only the
// options that take one of a list of words: the option and its words.
#include <iostream>
#include <string>
#include <string_view>

#include "app/command_line.h"

namespace {

const char* subsection(veludra::RunMode mode) {
    switch (mode) {
        case veludra::RunMode::window:
            return "The window";
        case veludra::RunMode::headless:
            return "The headless run";
        case veludra::RunMode::help:
        case veludra::RunMode::version:
            break;
    }
    return "Both";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--choices") {
        for (const veludra::Option& option : veludra::program_options()) {
            if (option.choices.empty()) continue;
            std::cout << option.name;
            for (const std::string_view choice : option.choices) std::cout << '\t' << choice;
            std::cout << '\n';
        }
        return std::cout ? 0 : 1;
    }
    for (const veludra::Option& option : veludra::program_options()) {
        std::string help = veludra::option_help(option);
        for (char& c : help) {
            if (c == '\n') c = ' ';
        }
        std::cout << subsection(option.mode) << '\t' << option.name << '\t' << option.placeholder << '\t' << help
                  << '\n';
    }
    return std::cout ? 0 : 1;
}
