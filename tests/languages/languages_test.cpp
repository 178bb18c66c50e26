// The lessons in every language: each screen of each lesson, rendered in
// Italian and in each translation, must show the same figure outside the
// text cells, and no translated text may run into the figure, into another
// text, or past the columns its catalogue entry allows. Also: the language's
// lookup and its fall-back to Italian, and the choice of a language from
// --lang's code or the locale.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen/text_codec.h"
#include "screen/translation.h"
#include "support/scenario.h"
#include "support/trace_reading.h"

namespace veludra::testing {
namespace {

constexpr int cell_width_px = 8;
constexpr int cell_height_px = 16;

// Every language the screen's texts are translated into: all but Italian.
std::vector<Language> translations() {
    std::vector<Language> languages;
    for (std::size_t i = 0; i < language_codes.size(); ++i) {
        if (Language(i) != source_language(text_place::screen)) languages.push_back(Language(i));
    }
    return languages;
}

// Every screen the scenario tests stop at: the menu with each item
// highlighted, and each lesson's passes, phases and steps.
constexpr std::string_view screens[] = {
    "",
    "down",
    "down down",
    "down down down",
    "down down down down",
    "down down down down down",
    "down down down down down down",
    // three sides
    "enter",
    "enter x",
    "enter x x",
    // two sides and the included angle
    "down enter",
    "down enter x",
    "down enter x x",
    // one side and the adjacent angles
    "down down enter",
    "down down enter x",
    "down down enter x x",
    // three angles: data, the angles meeting, the first and further triangles, back
    "down down down enter",
    "down down down enter x",
    "down down down enter x x",
    "down down down enter x x x",
    "down down down enter x x x x",
    "down down down enter x x esc",
    // centroid and orthocentre: the first steps, a turn
    "down down down down enter",
    "down down down down enter x",
    "down down down down enter x x - x",
    "down down down down down enter",
    "down down down down down enter x",
    "down down down down down enter x - x x",
};

struct PlacedText {
    int row;
    int column;
    std::string text;  // UTF-8, as the trace wrote it
    bool number;       // print_number's

    std::u32string cells() const;
    int length() const { return static_cast<int>(cells().size()); }
};

std::u32string PlacedText::cells() const {
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto code_point = next_code_point(text, i);
        out += code_point.value_or(U'?');
        if (!code_point) ++i;
    }
    return out;
}

// The texts written since the screen was last cleared, in order.
std::vector<PlacedText> shown_texts(const std::vector<std::string>& trace) {
    std::vector<PlacedText> texts;
    for (const std::string& line : trace) {
        const Operation op = parse_operation(line);
        if (op.name == "clear_screen") texts.clear();
        if (op.name != "print_text" && op.name != "print_number") continue;
        texts.push_back({int(op.numbers.at(0)), int(op.numbers.at(1)), op.text, op.name == "print_number"});
    }
    return texts;
}

using Cell = std::pair<int, int>;  // row, column

// The cells where some text has a character other than a blank.
std::set<Cell> inked_cells(const std::vector<PlacedText>& texts) {
    std::set<Cell> cells;
    for (const PlacedText& text : texts) {
        const std::u32string characters = text.cells();
        for (std::size_t i = 0; i < characters.size(); ++i) {
            if (characters[i] != U' ') cells.insert({text.row, text.column + int(i)});
        }
    }
    return cells;
}

std::set<Cell> covered_cells(const std::vector<PlacedText>& texts) {
    std::set<Cell> cells;
    for (const PlacedText& text : texts) {
        for (int i = 0; i < text.length(); ++i) cells.insert({text.row, text.column + i});
    }
    return cells;
}

bool cell_is_blank(const Surface& surface, Cell cell) {
    for (int y = 0; y < cell_height_px; ++y) {
        for (int x = 0; x < cell_width_px; ++x) {
            const int x_px = (cell.second - 1) * cell_width_px + x;
            const int y_px = (cell.first - 1) * cell_height_px + y;
            if (surface.at(x_px, y_px) != 0) return false;
        }
    }
    return true;
}

struct ItalianScreen {
    Surface surface;
    std::vector<PlacedText> texts;
    std::set<Cell> inked;

    // A cell a text may take beyond its own: no figure's pixel in it and no
    // other text's character.
    bool free(Cell cell) const {
        return cell.second <= 80 && !inked.contains(cell) && cell_is_blank(surface, cell);
    }
};

ItalianScreen italian_screen(std::string_view keys) {
    ScenarioResult run = run_scenario(keys);
    std::vector<PlacedText> texts = shown_texts(run.trace);
    std::set<Cell> inked = inked_cells(texts);
    return {std::move(run.surface), std::move(texts), std::move(inked)};
}

const TranslationEntry* entry_of(std::string_view source) {
    for (const TranslationEntry& entry : translation_table()) {
        if (entry.context == text_place::screen && entry.source == source) return &entry;
    }
    return nullptr;
}

class EveryScreen : public ::testing::TestWithParam<std::string_view> {};

// The catalogue's "at most N columns" holds on the Italian screen: from the
// text's first column, N cells are the text's own or free.
TEST_P(EveryScreen, DeclaredColumnsAreFreeOnTheItalianScreen) {
    const ItalianScreen italian = italian_screen(GetParam());
    for (const PlacedText& text : italian.texts) {
        const TranslationEntry* entry = entry_of(text.text);
        if (entry == nullptr || entry->columns == 0) continue;
        for (int i = text.length(); i < entry->columns; ++i) {
            const Cell cell{text.row, text.column + i};
            EXPECT_TRUE(italian.free(cell)) << "\"" << text.text << "\" is said to take " << entry->columns
                                            << " columns, but column " << cell.second << " of row "
                                            << text.row << " is not free";
        }
    }
}

// Every text the program writes on these screens, but for the key marker,
// the blanks that clear, the numbers and the program's name, has an entry.
TEST_P(EveryScreen, EveryTextHasAnEntry) {
    const ScenarioResult run = run_scenario(GetParam());
    for (const std::string& line : run.trace) {
        const Operation op = parse_operation(line);
        if (op.name != "print_text" || op.text == "■" || op.text == "Veludra") continue;
        if (op.text.find_first_not_of(' ') == std::string::npos) continue;
        EXPECT_NE(entry_of(op.text), nullptr) << "no catalogue entry for \"" << op.text << "\"";
    }
}

TEST_P(EveryScreen, TranslationsKeepTheFigureAndTheirPlaces) {
    const ItalianScreen italian = italian_screen(GetParam());
    const std::set<Cell> italian_cells = covered_cells(italian.texts);
    for (const Language language : translations()) {
        SCOPED_TRACE(std::string(language_code(language)));
        const ScenarioResult run = run_scenario(GetParam(), language);
        const std::vector<PlacedText> texts = shown_texts(run.trace);
        ASSERT_EQ(texts.size(), italian.texts.size());

        // Each text starts where the Italian one does and takes no cell
        // that is the figure's or another text's.
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const PlacedText& text = texts[i];
            const PlacedText& source = italian.texts[i];
            ASSERT_EQ(std::pair(text.row, text.column), std::pair(source.row, source.column)) << text.text;
            // Numbers keep the screen's number format.
            ASSERT_EQ(text.number, source.number) << text.text;
            if (text.number) {
                EXPECT_EQ(text.text, source.text);
            }
            EXPECT_LE(text.column + text.length() - 1, 80) << "\"" << text.text << "\" runs past column 80";
            for (int k = source.length(); k < text.length(); ++k) {
                const Cell cell{text.row, text.column + k};
                EXPECT_TRUE(italian.free(cell)) << "\"" << text.text << "\" runs into column " << cell.second
                                                << ", which the Italian screen fills";
            }
            // A later text (the key marker) writes only where this one, as
            // the Italian one, has a blank, or writes the same character
            // again (the menu's item as the highlight moves); a line of
            // blanks clears what it covers in any language.
            const std::u32string characters = text.cells();
            const std::u32string source_characters = source.cells();
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                const bool clears = texts[j].text.find_first_not_of(' ') == std::string::npos && texts[j].length() > 1;
                if (texts[j].row != text.row || clears) continue;
                for (int column = texts[j].column; column < texts[j].column + texts[j].length(); ++column) {
                    const int k = column - text.column;
                    if (k < 0 || k >= text.length() || characters[k] == U' ') continue;
                    if (texts[j].cells()[column - texts[j].column] == characters[k]) continue;
                    const bool italian_too = k < source.length() && source_characters[k] != U' ';
                    EXPECT_TRUE(italian_too) << "\"" << texts[j].text << "\" at column " << column
                                             << " covers a character of \"" << text.text << "\"";
                }
            }
        }

        // Outside the cells of either language's texts, not a pixel differs.
        const std::set<Cell> cells = [&] {
            std::set<Cell> both = covered_cells(texts);
            both.insert(italian_cells.begin(), italian_cells.end());
            return both;
        }();
        int differing = 0;
        for (int y = 0; y < Surface::height; ++y) {
            for (int x = 0; x < Surface::width; ++x) {
                if (cells.contains({y / cell_height_px + 1, x / cell_width_px + 1})) continue;
                if (run.surface.at(x, y) != italian.surface.at(x, y)) ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << "pixels of the figure differ from the Italian screen's";
    }
}

// The characters on the screen's text rows as the texts left them, each
// text writing over what was there (a blank clears a cell).
std::map<Cell, char32_t> text_cells(const std::vector<PlacedText>& texts) {
    std::map<Cell, char32_t> cells;
    for (const PlacedText& text : texts) {
        const std::u32string characters = text.cells();
        for (std::size_t i = 0; i < characters.size(); ++i) cells[{text.row, text.column + int(i)}] = characters[i];
    }
    return cells;
}

// The blank cells beside the key marker, on its left and on its right, up to
// the next character or the edge of the row.
std::pair<int, int> blanks_beside(const std::map<Cell, char32_t>& cells, Cell marker) {
    const auto blank = [&](int column) {
        const auto found = cells.find({marker.first, column});
        return found == cells.end() || found->second == U' ';
    };
    int left = 0;
    while (marker.second - left - 1 >= 1 && blank(marker.second - left - 1)) ++left;
    int right = 0;
    while (marker.second + right + 1 <= 80 && blank(marker.second + right + 1)) ++right;
    return {left, right};
}

// The marker blinks in a gap of the prompt; a translation keeps the gap as
// wide as the Italian's on both sides, so that the marker never reads as a
// letter glued to the word before it or to the Esc that follows.
TEST_P(EveryScreen, TheKeyMarkerKeepsTheItalianGapAroundIt) {
    const std::vector<PlacedText> italian_texts = shown_texts(run_scenario(GetParam()).trace);
    const std::map<Cell, char32_t> italian = text_cells(italian_texts);
    std::vector<Cell> markers;
    for (const auto& [cell, character] : italian) {
        if (character == U'■') markers.push_back(cell);
    }
    for (const Language language : translations()) {
        SCOPED_TRACE(std::string(language_code(language)));
        const std::map<Cell, char32_t> translated = text_cells(shown_texts(run_scenario(GetParam(), language).trace));
        for (const Cell& marker : markers) {
            ASSERT_EQ(translated.at(marker), U'■');
            const auto [italian_left, italian_right] = blanks_beside(italian, marker);
            const auto [left, right] = blanks_beside(translated, marker);
            EXPECT_GE(left, italian_left) << "the marker at row " << marker.first << ", column " << marker.second
                                          << " has " << left << " blank cells on its left, the Italian "
                                          << italian_left;
            EXPECT_GE(right, italian_right) << "the marker at row " << marker.first << ", column " << marker.second
                                            << " has " << right << " blank cells on its right, the Italian "
                                            << italian_right;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lessons, EveryScreen, ::testing::ValuesIn(screens),
                         [](const ::testing::TestParamInfo<std::string_view>& info) {
                             std::string name = "keys";
                             for (const char c : info.param) {
                                 name += c == ' ' ? '_' : c == '-' ? 'M' : c;
                             }
                             return name + "_" + std::to_string(info.index);
                         });

TEST(Translations, TheShippedTableTranslatesEveryEntryIntoEveryLanguage) {
    for (const TranslationEntry& entry : translation_table()) {
        for (std::size_t i = 0; i < entry.texts.size(); ++i) {
            EXPECT_FALSE(entry.texts[i].empty())
                << language_codes[i] << " lacks \"" << entry.source << "\" (" << entry.context << ")";
        }
    }
}

TEST(Translations, ScreenTextsAreInCodePage437AndFitTheirColumns) {
    for (const TranslationEntry& entry : translation_table()) {
        if (entry.context != text_place::screen) continue;
        EXPECT_GT(entry.columns, 0) << "\"" << entry.source << "\" declares no columns";
        EXPECT_LE(column_count(entry.source), entry.columns) << entry.source;
        for (const std::string_view text : entry.texts) {
            EXPECT_TRUE(in_code_page_437(text)) << text;
            EXPECT_EQ(cp437_to_utf8(utf8_to_cp437(text)), text);
            EXPECT_LE(column_count(text), entry.columns) << text;
        }
    }
}

// A table in which French lacks one text and has the other: the missing one
// is written in Italian, that text alone.
TEST(Translations, AMissingTranslationFallsBackToItalianForThatTextAlone) {
    constexpr TranslationEntry table[] = {
        {"", "che fare ?", 10, {"che fare ?", "what now ?", "", "¿qué hago?", "was nun ?"}},
        {"", "altro => continua", 17, {"", "other => go on", "autre => suite", "", ""}},
        {"title", "che fare ?", 0, {"", "what next", "que faire", "qué", "was"}},
        {"help", "show this text", 0, {"mostra questo testo", "", "", "", ""}},
    };
    EXPECT_EQ(translated(table, Language::fr, "che fare ?"), "che fare ?");
    EXPECT_EQ(translated(table, Language::fr, "altro => continua"), "autre => suite");
    EXPECT_EQ(translated(table, Language::en, "che fare ?"), "what now ?");
    EXPECT_EQ(translated(table, Language::de, "altro => continua"), "altro => continua");
    EXPECT_EQ(translated(table, Language::en, "che fare ?", text_place::title), "what next");
    EXPECT_EQ(translated(table, Language::en, "non nel catalogo"), "non nel catalogo");
    EXPECT_EQ(translated(table, Language::it, "altro => continua"), "altro => continua");
    // --help is written in English, and translated into Italian too.
    EXPECT_EQ(translated(table, Language::it, "show this text", text_place::help), "mostra questo testo");
    EXPECT_EQ(translated(table, Language::en, "show this text", text_place::help), "show this text");
    EXPECT_EQ(translated(table, Language::fr, "show this text", text_place::help), "show this text");
}

TEST(Translations, ChecksCountCellsAndRefuseWhatCodePage437Lacks) {
    struct Case {
        std::string_view text;
        int columns;
        bool in_cp437;
    };
    const Case cases[] = {
        {"", 0, true},          {"abc", 3, true},        {"côté", 4, true},
        {"¿qué?", 5, true},     {"Höhe ß", 6, true},     {"■ 180°", 6, true},
        {"œuvre", 5, false},    {"€", 1, false},         {"Łódź", 4, false},
        {"\xff" "a", 2, false}, {"\xc3", 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(column_count(c.text), c.columns) << c.text;
        EXPECT_EQ(in_code_page_437(c.text), c.in_cp437) << c.text;
    }
}

TEST(Languages, CodesAndLocaleNamesPickTheirLanguage) {
    const std::pair<std::string_view, std::optional<Language>> cases[] = {
        {"it", Language::it},      {"en", Language::en},          {"fr_FR.UTF-8", Language::fr},
        {"es_ES@euro", Language::es}, {"de-AT", Language::de},    {"de_CH", Language::de},
        {"en_GB.utf8", Language::en}, {"C", std::nullopt},        {"POSIX", std::nullopt},
        {"", std::nullopt},        {"pt_BR.UTF-8", std::nullopt}, {"english", std::nullopt},
        {"C.UTF-8", std::nullopt},
    };
    for (const auto& [name, language] : cases) EXPECT_EQ(language_named(name), language) << name;
}

TEST(Languages, TheLocaleIsReadInGettextsOrder) {
    struct Case {
        LocaleVariables locale;
        std::optional<Language> language;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{.lang = "fr_FR.UTF-8"}, Language::fr},
        {{.lc_messages = "es_ES.UTF-8", .lang = "fr_FR.UTF-8"}, Language::es},
        {{.lc_all = "de_DE.UTF-8", .lc_messages = "es_ES", .lang = "fr_FR"}, Language::de},
        {{.language = "en", .lc_all = "de_DE.UTF-8"}, Language::en},
        {{.language = "pt_BR:es:en", .lang = "de_DE"}, Language::es},
        {{.language = "pt_BR:nl", .lang = "it_IT.UTF-8"}, Language::it},
        {{.lc_all = "C", .lang = "de_DE"}, Language::de},
        {{.language = "", .lc_all = "", .lc_messages = "", .lang = "C.UTF-8"}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(language_of_locale(c.locale), c.language)
            << c.locale.language << "|" << c.locale.lc_all << "|" << c.locale.lc_messages << "|" << c.locale.lang;
    }
}

}  // namespace
}  // namespace veludra::testing
