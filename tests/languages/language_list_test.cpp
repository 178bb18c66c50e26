// The places outside the C++ that name the languages, against its one list
// (VELUDRA_LANGUAGES in screen/translation.h): the translators' catalogues
// in po/ and the browser page, whose first script picks a language before
// the program runs and whose chooser offers them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "screen/translation.h"

namespace veludra {
namespace {

namespace fs = std::filesystem;

const fs::path source = VELUDRA_SOURCE_DIR;

std::vector<std::string> codes() { return {language_codes.begin(), language_codes.end()}; }

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every first group of `pattern` in `text`, in order.
std::vector<std::string> matches(const std::string& text, const std::string& pattern) {
    const std::regex expression(pattern);
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), expression); it != std::sregex_iterator(); ++it) {
        found.push_back((*it)[1]);
    }
    return found;
}

TEST(LanguageList, HasACatalogueForEachLanguageAndNoOther) {
    std::set<std::string> catalogues;
    for (const fs::directory_entry& entry : fs::directory_iterator(source / "po")) {
        if (entry.path().extension() == ".po") catalogues.insert(entry.path().stem().string());
    }
    const std::vector<std::string> listed = codes();
    EXPECT_EQ(catalogues, std::set<std::string>(listed.begin(), listed.end()));
}

TEST(LanguageList, IsThePagesInTheSameOrder) {
    const std::string page = contents(source / "src/hosts/page/site/index.html");
    ASSERT_FALSE(page.empty());
    const std::vector<std::string> scripts = matches(page, R"(const languages = \[([^\]]*)\];)");
    ASSERT_EQ(scripts.size(), 1u) << "index.html's first script lists the languages once";
    EXPECT_EQ(matches(scripts[0], R"('([a-z]+)')"), codes());
    EXPECT_EQ(matches(page, R"re(<option value="([a-z]+)" lang=")re"), codes());
}

TEST(LanguageList, WritesItsChoiceAsTheCodesJoined) {
    std::string joined;
    for (const std::string& code : codes()) joined += (joined.empty() ? "" : "|") + code;
    EXPECT_EQ(language_code_choice, joined);
    EXPECT_EQ(language_codes.front(), "it") << "Italian, the source of the screen's texts, comes first";
}

}  // namespace
}  // namespace veludra
