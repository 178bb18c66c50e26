// Names for the cases of value-parameterised tests, as CTest lists them:
// letters, digits and underscores only.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace veludra::testing {

// A case's own `name` field.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return std::string(info.param.name);
    }
};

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
