// Prints veludra's table of options for tests/install/man_page_test.sh, one
// row a line: the manual page's subsection for its run, the option, its
// placeholder and its help as --help prints it, tab-separated, the help's
// lines joined by blanks.
#include <iostream>
#include <string>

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

int main() {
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
