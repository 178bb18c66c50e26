// Names for the cases of value-parameterised tests, as CTest lists them:
// letters, digits and underscores only.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace veludra::testing {

// Any text as a name: letters and digits kept, every run of other
// characters one underscore ("keypad 8, Num Lock on" is keypad_8_Num_Lock_on).
inline std::string identifier(std::string_view text) {
    std::string name;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name.empty() ? "blank" : name;
}

// A case's own `name` field.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return identifier(info.param.name);
    }
};

// A width and height as a name: 1280x1024.
inline std::string size_name(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// A key script as a name: its tokens joined by underscores, "-" spelt
// "minus"; "no_keys" for an empty script.
inline std::string keys_name(std::string_view keys) {
    std::string name;
    std::string token;
    const auto end_token = [&] {
        if (token.empty()) return;
        if (!name.empty()) name += '_';
        name += token == "-" ? "minus" : token;
        token.clear();
    };
    for (const char c : keys) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            end_token();
        } else {
            token += c;
        }
    }
    end_token();
    return name.empty() ? "no_keys" : name;
}

// A case's key script (its `keys` field) as its name.
struct KeysName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return keys_name(info.param.keys);
    }
};

}  // namespace veludra::testing
