// --help in every language: each line within 80 columns, the usage lines the
// same in all, and every option's help in the catalogues.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/command_line.h"
#include "screen/translation.h"

namespace veludra {
namespace {

// Gives the text up to, but without, the newline that ends line number count, or the whole text if
// it has fewer. The loop must stop at npos, because npos + 1 wraps to 0 and the search would start
// over.
std::string first_lines(const std::string& text, int count) {
    std::size_t end = 0;
    for (int i = 0; i < count && end != std::string::npos; ++i) end = text.find('\n', end + 1);
    return text.substr(0, end);
}

TEST(HelpLanguages, EveryLineFitsAndTheUsageIsTheSame) {
    const std::string english = usage_text();
    for (std::size_t i = 0; i < language_codes.size(); ++i) {
        // The index serves as the Language value, so language_codes must keep the order of the
        // enum.
        const auto language = static_cast<Language>(i);
        SCOPED_TRACE(std::string(language_code(language)));
        const std::string help = usage_text(program_options(), language);
        EXPECT_EQ(first_lines(help, 3), first_lines(english, 3));
        std::string_view rest = help;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            EXPECT_LE(column_count(rest.substr(0, end)), 80) << rest.substr(0, end);
            // A last line without a newline is measured too, then the empty view ends the loop.
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        }
        // The usage lines are equal by rule, so this shows that something below them was
        // translated.
        if (language != Language::en) {
            EXPECT_NE(help, english);
        }
    }
    EXPECT_EQ(usage_text(program_options(), Language::en), english);
}

TEST(HelpLanguages, EveryOptionsHelpIsInTheCatalogues) {
    for (const Option& option : program_options()) {
        // English is left out because its help is the text looked up. A new language has to be
        // added here by hand, unlike in the test above.
        for (const Language language : {Language::it, Language::fr, Language::es, Language::de}) {
            EXPECT_NE(translated(language, option.help, text_place::help), option.help)
                << option.name << " has no " << language_code(language) << " help in po/";
        }
    }
}

TEST(HelpLanguages, TheRangeIsWrittenInTheLanguage) {
    for (const Option& option : program_options()) {
        if (option.name != "--speed") continue;
        // Only the word between the numbers changes: German keeps the decimal point in 0.25.
        EXPECT_NE(option_help(option, Language::de).find("0.25 bis 8"), std::string::npos);
        EXPECT_NE(option_help(option, Language::en).find("0.25 to 8"), std::string::npos);
    }
}

}  // namespace
}  // namespace veludra
