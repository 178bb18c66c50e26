// A key script as --keys takes it: key names separated by blanks.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veludra {

struct UnknownKeyToken : std::invalid_argument {
    explicit UnknownKeyToken(std::string token_)
        : std::invalid_argument("unknown key \"" + token_ + "\""), token(std::move(token_)) {}
    std::string token;
};

// The key strings of a script such as "down down enter a esc", in order.
// Tokens are separated by spaces or tabs; an empty script gives no keys.
// Throws UnknownKeyToken for the first token that names no key.
std::vector<std::string> parse_key_script(std::string_view script);

}  // namespace veludra
