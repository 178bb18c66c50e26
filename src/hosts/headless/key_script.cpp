/*
 * Cuts a script at its blanks and turns each token into a key string, giving up at the first
 * unknown name.
 */
#include "hosts/headless/key_script.h"

#include "screen/keys.h"

namespace veludra {

std::vector<std::string> parse_key_script(std::string_view script) {
    constexpr std::string_view blanks = " \t";
    std::vector<std::string> keys;
    std::size_t start = script.find_first_not_of(blanks);
    while (start != std::string_view::npos) {
        std::size_t end = script.find_first_of(blanks, start);
        // The last token may have no blank after it; the search from the script's end then finds
        // nothing and the loop stops.
        if (end == std::string_view::npos) end = script.size();
        const std::string_view token = script.substr(start, end - start);
        std::optional<std::string> key = key_from_name(token);
        if (!key) throw UnknownKeyToken(std::string(token));
        keys.push_back(std::move(*key));
        start = script.find_first_not_of(blanks, end);
    }
    return keys;
}

}  // namespace veludra
