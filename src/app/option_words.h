// Words the parser and --help both write about options.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace veludra {

// The words one after the other, `between` between them.
std::string joined(std::span<const std::string_view> words, std::string_view between);
// A number as the command line writes it: 0.25, 8, 600.
std::string number_text(double value);

}  // namespace veludra
