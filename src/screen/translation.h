// The languages the program speaks and its texts in each. Italian is the
// source: the lessons, the menu and the hosts write their Italian texts, and
// the screen (or the host, for a window's title) looks each one up here in
// the language of the run. The table is made at build time from the
// translators' catalogues in po/ (cmake/po_table.cmake); a text it lacks, or
// whose translation is missing, is written in Italian.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "screen/code_page_437.h"

namespace veludra {

// The languages, each once by its code, Italian first. The enum, the codes
// of --lang and ?lang=, the catalogues the build reads (po/CODE.po: CMake
// takes the codes from this line, src/screen/CMakeLists.txt) and the
// columns of the table of texts all come from this list.
#define VELUDRA_LANGUAGES(X) X(it) X(en) X(fr) X(es) X(de)

enum class Language {
#define VELUDRA_ENUMERATOR(code) code,
    VELUDRA_LANGUAGES(VELUDRA_ENUMERATOR)
#undef VELUDRA_ENUMERATOR
};

// The codes, in the order of Language.
inline constexpr std::array language_codes{
#define VELUDRA_CODE(code) std::string_view(#code),
    VELUDRA_LANGUAGES(VELUDRA_CODE)
#undef VELUDRA_CODE
};
// The codes one after the other, '|' between them ("it|en|..."), as --help
// writes the choice.
#define VELUDRA_PIPED(code) "|" #code
inline constexpr std::string_view language_code_choice = std::string_view(VELUDRA_LANGUAGES(VELUDRA_PIPED)).substr(1);
#undef VELUDRA_PIPED

std::string_view language_code(Language language);

// Where a text is written, as the catalogues' msgctxt names it.
namespace text_place {
inline constexpr std::string_view screen = "";        // a cell on the screen
inline constexpr std::string_view title = "title";    // the window's title
inline constexpr std::string_view page = "page";      // the browser page's own words
inline constexpr std::string_view host = "host";      // the hosts' key bar and notices, window and page
inline constexpr std::string_view help = "help";      // --help, written in English
}  // namespace text_place

// The language a place's texts are written in: English for --help, Italian
// for the rest.
constexpr Language source_language(std::string_view context) {
    return context == text_place::help ? Language::en : Language::it;
}

struct TranslationEntry {
    std::string_view context;  // text_place
    std::string_view source;   // the text as the program writes it, in source_language(context)
    int columns;               // the columns each line may take; 0: no limit
    // The translations in the order of Language; "" for none.
    std::array<std::string_view, language_codes.size()> texts;
};

// The program's table, from the catalogues.
std::span<const TranslationEntry> translation_table();

// The text in `language`, or `source` itself when the table lacks a
// translation for it (or the language is the source's).
std::string_view translated(std::span<const TranslationEntry> table, Language language,
                            std::string_view source, std::string_view context = text_place::screen);
std::string_view translated(Language language, std::string_view source,
                            std::string_view context = text_place::screen);

// "fr", "fr_FR.UTF-8", "de-AT", "es_ES@euro": the language they name, if it
// is one of ours. "C", "POSIX" and "" name none.
std::optional<Language> language_named(std::string_view name);

// The locale's language, as gettext would choose it among ours: the first of
// LANGUAGE (a colon-separated list), LC_ALL, LC_MESSAGES and LANG that names
// one of them (each "" where unset).
struct LocaleVariables {
    std::string_view language = {};
    std::string_view lc_all = {};
    std::string_view lc_messages = {};
    std::string_view lang = {};
};
std::optional<Language> language_of_locale(const LocaleVariables& locale);

// The checks the build makes on every translation of a screen text
// (the table's static_asserts): each character is one of code page 437's,
// and no line of a text takes more columns than its place allows.
constexpr std::optional<char32_t> next_code_point(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                                 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return std::nullopt;
    char32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code_point = (code_point << 6) | (next & 0x3F);
    }
    i += length;
    return code_point;
}

constexpr bool in_code_page_437(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::optional<char32_t> code_point = next_code_point(text, i);
        if (!code_point || *code_point == 0) return false;
        bool found = *code_point >= 0x20 && *code_point < 0x7F;
        for (const char32_t cell : cp437_code_points) found = found || cell == *code_point;
        if (!found) return false;
    }
    return true;
}

constexpr int column_count(std::string_view text) {
    int columns = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!next_code_point(text, i)) ++i;  // a malformed byte is one '?' cell
        ++columns;
    }
    return columns;
}

// The columns of the longest line ('\n' between lines).
constexpr int widest_line(std::string_view text) {
    int widest = 0;
    while (true) {
        const std::size_t end = text.find('\n');
        const int columns = column_count(text.substr(0, end));
        widest = columns > widest ? columns : widest;
        if (end == std::string_view::npos) return widest;
        text = text.substr(end + 1);
    }
}

}  // namespace veludra
